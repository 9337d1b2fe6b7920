/*
 * Checks the conversion between Windows-1252 bytes and QString in both directions.
 */
#include "common/Cp1252.h"

#include <gtest/gtest.h>

namespace korvalen {
namespace {

TEST(Cp1252, EveryByteSurvivesARoundTrip)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const QString text = FromCp1252(all);
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(ToCp1252(text), all);
}

TEST(Cp1252, MapsTheCodePagesOwnCharacters)
{
    // The literal is split because "\xB0C" would be read as one longer hex escape.
    EXPECT_EQ(ToCp1252(QStringLiteral("25\u00B0C")), QByteArray("25\xB0"
                                                                "C"));
    EXPECT_EQ(FromCp1252(QByteArray("\xB0")), QStringLiteral("\u00B0"));
    EXPECT_EQ(FromCp1252(QByteArray("\x80\x9F\xFC")), QStringLiteral("\u20AC\u0178\u00FC"));
    EXPECT_EQ(ToCp1252(QStringLiteral("\u2013\u201C")), QByteArray("\x96\x93"));
    // Characters that the code page lacks become "?", one for one.
    EXPECT_EQ(ToCp1252(QStringLiteral("\u4E2D\u0100")), QByteArray("??"));
}

} // namespace
} // namespace korvalen

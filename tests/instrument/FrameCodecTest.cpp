#include "instrument/FrameCodec.h"

#include <gtest/gtest.h>

namespace korvalen {
namespace {

TEST(DecodeFrameByte, MapsEveryKindOfByte)
{
    const struct
    {
        uint8_t byte;
        const char *text;
    } cases[] = {
        {0x2B, "+"},     {0x2D, "-"},     {0x30, "0"},     {0x39, "9"},     {0x09, "\t"},
        {0x04, "[EOT]"}, {0x2E, "Error"}, {0x3A, "Error"}, {0x00, "Error"}, {0xFF, "Error"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DecodeFrameByte(c.byte), QString::fromLatin1(c.text)) << int(c.byte);
}

// A frame of eight copies of one value field, with separators of the given byte.
QByteArray FrameOf(const QByteArray &field, char separator = '\t')
{
    QByteArray frame;
    for (int k = 0; k < FrameValueCount; ++k)
        frame += field + separator;
    frame[FrameEndIndex] = FrameEndByte;
    return frame;
}

struct ValueCase
{
    const char *field; // sign byte and four digit bytes
    float expected;
};

class DecodeValue : public testing::TestWithParam<ValueCase>
{
};

TEST_P(DecodeValue, ReadsTheFieldAsTheInstrumentDoes)
{
    SlotValues raw{};
    ASSERT_TRUE(DecodeFrame(FrameOf(QByteArray(GetParam().field, 5)), raw));
    for (int k = 0; k < FrameValueCount; ++k)
        EXPECT_FLOAT_EQ(raw[k], GetParam().expected) << "value " << k;
}

INSTANTIATE_TEST_SUITE_P(
    Fields, DecodeValue,
    testing::Values(ValueCase{"-0125", -12.5f}, ValueCase{"+9999", 999.9f},
                    ValueCase{"-9999", -999.9f}, ValueCase{"+0000", 0.0f},
                    // A tab as sign reads as positive, a letter as 0, a digit leads.
                    ValueCase{"\t0125", 12.5f}, ValueCase{"X0125", 0.0f},
                    ValueCase{"\x04"
                              "0125",
                              0.0f},
                    ValueCase{"50125", 5012.5f},
                    // A bad digit ends the number there; a tab among digits is skipped.
                    ValueCase{"+12X4", 1.2f}, ValueCase{"+1\t24", 12.4f}, ValueCase{"+X123", 0.0f},
                    // A sign among the digits signs the formatted digits, and a second sign
                    // before it makes the whole text no number.
                    ValueCase{"+-125", 0.0f}, ValueCase{"\t-125", -12.5f}));

TEST(DecodeFrame, IgnoresSeparatorsAndFillsOnlyTheFramePositions)
{
    QByteArray frame;
    const char separators[] = {'\0', '\xFF', 'A', '-', '5', '\x04', '\x02'};
    const char *fields[] = {"+0011", "-0022", "+0033", "-0044", "+0055", "-0066", "+0077", "-0088"};
    for (int k = 0; k < FrameValueCount; ++k) {
        frame += QByteArray(fields[k], 5);
        if (k < FrameValueCount - 1)
            frame += separators[k];
    }
    frame += FrameEndByte;
    ASSERT_EQ(frame.size(), FrameLength);
    ASSERT_TRUE(IsCompleteFrame(frame));

    SlotValues raw;
    raw.fill(42.0f);
    ASSERT_TRUE(DecodeFrame(frame, raw));
    const float expected[] = {1.1f, -2.2f, 3.3f, -4.4f, 5.5f, -6.6f, 7.7f, -8.8f};
    for (int k = 0; k < FrameValueCount; ++k)
        EXPECT_FLOAT_EQ(raw[k], expected[k]) << "value " << k;
    for (int slot = FrameValueCount; slot < SlotCount; ++slot)
        EXPECT_EQ(raw[slot], 42.0f) << "position " << slot << " is not the frame's";
}

TEST(DecodeFrame, RefusesATruncatedFrameWithoutTouchingTheValues)
{
    SlotValues raw;
    raw.fill(7.0f);
    const QByteArray frame = FrameOf("+0125");
    EXPECT_FALSE(DecodeFrame(frame.left(FrameLength - 1), raw));
    EXPECT_FALSE(IsCompleteFrame(frame.left(FrameLength - 1)));
    for (float v : raw)
        EXPECT_EQ(v, 7.0f);

    QByteArray badEnd = frame;
    badEnd[FrameEndIndex] = '\n';
    EXPECT_FALSE(IsCompleteFrame(badEnd));
}

} // namespace
} // namespace korvalen

// The shared value labels: what a screen reader hears of them.
#include "app/common/WindowHelpers.h"
#include "support/Heard.h"

#include <QAccessible>
#include <QLabel>

#include <gtest/gtest.h>

namespace korvalen {
namespace {

using test::HeardOf;

class ValueLabelTest : public ::testing::Test
{
protected:
    void SetUp() override { QAccessible::setActive(true); }
    void TearDown() override { QAccessible::setActive(false); }

    QLabel label{QStringLiteral("0")};
};

TEST_F(ValueLabelTest, TheCaptionIsTheNameAndTheShownValueTheDescription)
{
    MakeValueLabel(&label, QStringLiteral("Stored Records"));
    EXPECT_EQ(HeardOf(&label).Name, QStringLiteral("Stored Records"));
    EXPECT_EQ(HeardOf(&label).Description, QStringLiteral("0"));

    SetValueText(&label, QStringLiteral("12"));
    EXPECT_EQ(label.text(), QStringLiteral("12"));
    EXPECT_EQ(HeardOf(&label).Name, QStringLiteral("Stored Records"));
    EXPECT_EQ(HeardOf(&label).Description, QStringLiteral("12"));

    // Values are shown as typed, never read as markup.
    SetValueText(&label, QStringLiteral("<b>7</b>"));
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(HeardOf(&label).Description, QStringLiteral("<b>7</b>"));

    // A value shortened to fit is heard whole.
    SetValueText(&label, QStringLiteral("COM3: /dev/\u2026/usb-1"),
                 QStringLiteral("COM3: /dev/serial/by-id/usb-1"));
    EXPECT_EQ(label.text(), QStringLiteral("COM3: /dev/\u2026/usb-1"));
    EXPECT_EQ(HeardOf(&label).Description, QStringLiteral("COM3: /dev/serial/by-id/usb-1"));
}

} // namespace
} // namespace korvalen

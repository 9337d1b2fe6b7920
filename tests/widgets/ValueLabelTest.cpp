// The shared accessibility pieces: what a screen reader hears of a value label and a drop-down
// list, how the keyboard reaches a group of values, and the contrast rule for fixed colours.
#include "support/Heard.h"
#include "widgets/AccessibleCombo.h"
#include "widgets/KeyboardReach.h"
#include "widgets/WindowHelpers.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace korvalen {
namespace {

using test::Heard;
using test::HeardOf;

class ValueLabelTest : public ::testing::Test
{
protected:
    void SetUp() override { QAccessible::setActive(true); }
    void TearDown() override { QAccessible::setActive(false); }

    QLabel label{QStringLiteral("0")};
};

// Regression: the value stood in the description, which a screen reader never speaks.
TEST_F(ValueLabelTest, TheNameIsTheCaptionAndTheShownValue)
{
    MakeValueLabel(&label, QStringLiteral("Stored Records"));
    EXPECT_EQ(HeardOf(&label), (Heard{"Stored Records: 0", ""}));

    const struct
    {
        const char *shown;
        const char *whole;
        const char *name;
    } cases[] = {
        {"12", "", "Stored Records: 12"},
        {"<b>7</b>", "", "Stored Records: <b>7</b>"}, // shown as typed, never as markup
        {"COM3: /dev/\u2026/usb-1", "COM3: /dev/serial/by-id/usb-1",
         "Stored Records: COM3: /dev/serial/by-id/usb-1"}, // shortened to fit, heard whole
        {"", "", "Stored Records"},
    };
    for (const auto &c : cases) {
        SetValueText(&label, QString::fromUtf8(c.shown), QString::fromUtf8(c.whole));
        EXPECT_EQ(label.text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(label.textFormat(), Qt::PlainText);
        EXPECT_EQ(HeardOf(&label), (Heard{QString::fromUtf8(c.name), ""}));
    }
}

TEST_F(ValueLabelTest, AnAnnouncementIsANotificationOfTheActiveWindowAndLeavesTheFocus)
{
    QWidget window;
    auto *box = new QComboBox(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    Announce(box, QStringLiteral("Stored Records: 2"));
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(AnnouncerOf(&window));
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Notification);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Stored Records: 2"));
    EXPECT_FALSE(AnnouncerOf(&window)->isVisible()); // nothing stays on the window
    EXPECT_EQ(QApplication::focusWidget(), box);
}

TEST(AccessibleComboBox, IsHeardWithWhatItChoosesAndTheEntryChosen)
{
    QAccessible::setActive(true);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *caption = new QLabel(QStringLiteral("&Primary Electrode Details"), &window);
    auto *named = new QComboBox(&window);
    named->addItems({QStringLiteral("None"), QStringLiteral("H (pH)")});
    named->setCurrentIndex(1);
    named->setAccessibleName(QStringLiteral("Type channel 1"));
    caption->setBuddy(named);
    auto *portCaption = new QLabel(QStringLiteral("Port &Setting:"), &window);
    auto *port = new QComboBox(&window);
    port->addItem(QStringLiteral("Communications Port (COM1)"));
    portCaption->setBuddy(port);
    for (QWidget *w : {static_cast<QWidget *>(caption), static_cast<QWidget *>(named),
                       static_cast<QWidget *>(portCaption), static_cast<QWidget *>(port)})
        layout->addWidget(w);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(named);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::ComboBox);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Type channel 1"));
    EXPECT_EQ(face->text(QAccessible::Value), QStringLiteral("H (pH)"));
    ASSERT_NE(face->textInterface(), nullptr);
    EXPECT_EQ(face->textInterface()->text(0, -1), QStringLiteral("H (pH)"));
    // Its own name wins over the heading that is its buddy for the access key.
    EXPECT_TRUE(face->relations(QAccessible::Label).isEmpty());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(port)->text(QAccessible::Name),
              QStringLiteral("Port Setting"));

    // A closed list changed with the arrow keys tells the new entry.
    named->setFocus();
    QTest::keyClick(named, Qt::Key_Up);
    EXPECT_EQ(face->text(QAccessible::Value), QStringLiteral("None"));
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Type channel 1"));
    QAccessible::setActive(false);
}

TEST(ValueGrid, ArrowsMoveBetweenTheShownCellsAndTabReachesOneOfThem)
{
    QWidget window;
    std::array<QLabel *, 6> cells{};
    for (size_t i = 0; i < cells.size(); ++i) {
        cells[i] = new QLabel(QString::number(i), &window);
        cells[i]->move(40 * static_cast<int>(i % 3), 20 * static_cast<int>(i / 3));
    }
    cells[4]->hide(); // a column out of use
    auto *grid =
        new ValueGrid(&window, {{cells[0], cells[1], cells[2]}, {cells[3], cells[4], cells[5]}});
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    grid->Reset();
    EXPECT_EQ(grid->EntryCell(), cells[0]);
    EXPECT_EQ(cells[0]->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(cells[5]->focusPolicy(), Qt::NoFocus);

    cells[0]->setFocus();
    const struct
    {
        Qt::Key key;
        size_t expected;
    } steps[] = {
        {Qt::Key_Right, 1}, {Qt::Key_Down, 1}, // the hidden cell below is skipped: none further
        {Qt::Key_End, 2},   {Qt::Key_Down, 5}, {Qt::Key_Left, 3}, // over the hidden cell
        {Qt::Key_Left, 3},  {Qt::Key_Up, 0},   {Qt::Key_Home, 0},
    };
    for (const auto &s : steps) {
        QTest::keyClick(QApplication::focusWidget(), s.key);
        EXPECT_EQ(QApplication::focusWidget(), cells[s.expected]) << s.key;
    }
    // The cell last visited is the group's one Tab stop.
    QTest::keyClick(cells[0], Qt::Key_Down);
    EXPECT_EQ(grid->EntryCell(), cells[3]);
    EXPECT_EQ(cells[3]->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(cells[0]->focusPolicy(), Qt::NoFocus);
}

TEST(Contrast, AFixedColourIsKeptWhereItReadsAndAdjustedWhereItDoesNot)
{
    EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(ContrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
    const QColor lightGrey(0xEF, 0xEF, 0xEF);
    const QColor darkGrey(0x31, 0x36, 0x3B); // a dark theme's window
    const struct
    {
        QColor wanted;
        QColor background;
        bool kept;
    } cases[] = {
        {QColor(0, 0, 192), lightGrey, true},  {QColor(192, 0, 0), lightGrey, true},
        {QColor(255, 0, 0), lightGrey, false}, // plain red on light grey: 3.5:1
        {QColor(0, 0, 192), darkGrey, false},  {QColor(0, 0, 0), darkGrey, false},
        {QColor(255, 0, 0), darkGrey, false}, // 3.1:1: a lighter red
    };
    for (const auto &c : cases) {
        const QColor shown = ReadableOn(c.wanted, c.background);
        EXPECT_EQ(shown == c.wanted, c.kept) << c.wanted.name().toStdString();
        EXPECT_GE(ContrastRatio(shown, c.background), 4.5) << c.wanted.name().toStdString();
    }
}

} // namespace
} // namespace korvalen

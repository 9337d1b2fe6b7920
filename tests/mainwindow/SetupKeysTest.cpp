// The keyboard on the set-up page and the window's fixed size.
#include "SetupFixture.h"

namespace korvalen::test {
namespace {

using SetupKeys = SetupWindowTest;

// Sends key presses to the set-up page and checks the texts, the focus and the stored averaging
// numbers that result, then tries to change the window's size. The tests that follow the focus
// call Show first, because focus and shortcuts act only in an active window. Each test makes its
// own window through the fixture.
TEST_F(SetupKeys, FirstKeyClearsOnlyThePlaceholders)
{
    Make(); // no settings file: the project boxes hold their default texts
    Show();
    // A text with "<" anywhere in it is cleared in boxes 2 and 3, and "None" in box 12 only as the
    // whole text: "Nonex" is kept there, and so is "None" in box 4.
    struct Case
    {
        int box;
        const char *before;
        const char *after;
    } cases[] = {{2, "< Please type the name of this project >", "x"},
                 {3, "Ann < Please", "x"},
                 {12, "None", "x"},
                 {12, "Nonex", "Nonexx"},
                 {4, "None", "Nonex"},
                 {2, "Soil run", "Soil runx"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.box << " " << c.before);
        QLineEdit *box = window->txtEntry(c.box);
        // setText leaves the cursor at the end, so a kept text gains the x behind it: "Soil run"
        // becomes "Soil runx".
        box->setText(QString::fromLatin1(c.before));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Shift); // a modifier alone types nothing
        EXPECT_EQ(box->text(), QString::fromLatin1(c.before));
        QTest::keyClick(box, Qt::Key_X);
        EXPECT_EQ(box->text(), QString::fromLatin1(c.after));
    }
}

TEST_F(SetupKeys, EnterMovesAlongThePageAndChecksTheAveragingNumbers)
{
    WriteMeasurableSettings();
    Make();
    Show();
    window->cboEntry(16)->setFocus();
    // Runs from the port list through the project and averaging boxes, then through channel 1 to
    // its sensor list 8, and on to list 1, the type of channel 2.
    const std::vector<QWidget *> chain = {
        window->txtEntry(2), window->txtEntry(3), window->txtEntry(0),  window->txtEntry(1),
        window->cboEntry(0), window->txtEntry(4), window->txtEntry(12), window->txtEntry(20),
        window->cboEntry(8), window->cboEntry(1)};
    for (QWidget *next : chain) {
        // The key goes to whatever holds the focus, so each step starts where the last one ended.
        // A wrong step ends the test, as the rest would say nothing.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
    EXPECT_EQ(window->txtEntry(2)->text(), QStringLiteral("Soil run")) << "Enter is swallowed";

    // The last channel in use hands over to "&Measure >".
    window->cboEntry(11)->setFocus();
    // Sensor lists start at 8, so list 11 belongs to channel 4, the last of the four that Make
    // sets up. This is the keypad's Enter, where the chain used Return.
    QTest::keyClick(window->cboEntry(11), Qt::Key_Enter);
    EXPECT_EQ(QApplication::focusWidget(), window->cmdPage(0));

    // Zero, a text and a negative number are each refused with one message. The focus stays in the
    // box and the stored number stays at 2.
    for (const char *wrong : {"0", "abc", "-2"}) {
        SCOPED_TRACE(wrong);
        messages.Clear();
        window->txtEntry(0)->setText(QString::fromLatin1(wrong));
        window->txtEntry(0)->setFocus();
        QTest::keyClick(window->txtEntry(0), Qt::Key_Return);
        ASSERT_EQ(messages.Shown.size(), 1);
        EXPECT_EQ(messages.Shown[0].Prompt, QStringLiteral("Input not correct."));
        EXPECT_EQ(messages.Shown[0].Codes, mb::Exclamation);
        EXPECT_EQ(QApplication::focusWidget(), window->txtEntry(0));
        EXPECT_EQ(state->Data.Hardware.CalibAveragingNumber, 2);
    }
    window->txtEntry(1)->setText(QStringLiteral("12"));
    window->txtEntry(1)->setFocus();
    // An accepted number is stored on Enter, without a page change or a save, and the focus moves
    // on as in the chain above.
    QTest::keyClick(window->txtEntry(1), Qt::Key_Return);
    EXPECT_EQ(state->Data.Hardware.MeasureAveragingNumber, 12) << "takes effect at once";
    EXPECT_EQ(QApplication::focusWidget(), window->cboEntry(0));
}

TEST_F(SetupKeys, AltShortcutsReachTheirBoxesFromAnyControlOfPageOne)
{
    WriteMeasurableSettings();
    Make();
    Show();
    struct Case
    {
        Qt::Key key;
        QWidget *target;
    } cases[] = {{Qt::Key_P, window->cboEntry(0)}, {Qt::Key_N, window->txtEntry(0)},
                 {Qt::Key_T, window->cboEntry(8)}, {Qt::Key_R, window->txtEntry(12)},
                 {Qt::Key_D, window->txtEntry(2)}, {Qt::Key_S, window->cboEntry(16)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target->objectName().toStdString());
        // Box 5 is none of the targets, so a shortcut that does nothing cannot pass because of the
        // focus left by the case before.
        window->txtEntry(5)->setFocus(); // another control holds the focus
        QTest::keyClick(window->txtEntry(5), c.key, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), c.target);
    }

    Click(window->cmdPage(0));
    ASSERT_EQ(window->CurrentPage(), 2);
    // Taken after the page change, which may itself move the focus. The two shortcuts must then
    // leave it alone.
    QWidget *before = QApplication::focusWidget();
    QTest::keyClick(window.get(), Qt::Key_N, Qt::AltModifier);
    QTest::keyClick(window.get(), Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), before) << "the targets are on page 1";
}

TEST_F(SetupKeys, WindowKeepsItsOuterSizeAndCannotBeMaximised)
{
    Make();
    Show();
    // The frame geometry includes the title bar and borders, so the area inside them may differ
    // between desktops while the outer size is fixed.
    EXPECT_EQ(window->frameGeometry().size(), QSize(645, 485));
    window->resize(800, 600);
    // Lets the events of the resize arrive before the size is read.
    QApplication::processEvents();
    EXPECT_EQ(window->frameGeometry().size(), QSize(645, 485));
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);

    // Restoring a minimised window sets its geometry anew, so the size is checked once more
    // afterwards.
    window->showMinimized();
    QApplication::processEvents();
    window->showNormal();
    QApplication::processEvents();
    EXPECT_EQ(window->frameGeometry().size(), QSize(645, 485));
}

} // namespace
} // namespace korvalen::test

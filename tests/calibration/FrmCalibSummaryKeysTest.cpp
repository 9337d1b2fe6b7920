// The single-electrode dialog's keyboard on the summary views, which cover the standard boxes,
// and around the typing prompt.
#include "FrmCalibFixture.h"

#include <QTest>

namespace korvalen {
namespace {

using test::FrmCalibTest;
using test::GiveFocus;
using test::PressKey;

class FrmCalibKeysTest : public FrmCalibTest
{
public:
    // Shown and active, so that the focus and the access keys act as on the desktop.
    void ShowActive()
    {
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    }
    QStringList BoxTexts()
    {
        QStringList texts;
        for (int x = 0; x < MaxCalibPoints; ++x)
            texts << Box(x)->text() << Reading(x)->text();
        return texts;
    }
    // Typing and tabbing round the whole dialog never reach a box the summary covers.
    void ExpectCoveredBoxesOutOfReach()
    {
        const QStringList before = BoxTexts();
        for (int step = 0; step < 12; ++step) {
            QWidget *focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            for (int x = 0; x < MaxCalibPoints; ++x)
                EXPECT_NE(focus, Box(x)) << "step " << step;
            QTest::keyClick(focus, Qt::Key_9, Qt::NoModifier);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        EXPECT_EQ(BoxTexts(), before);
    }
};

// Regression: the stored summary left the focus in the covered first box, where Alt (of the
// "Contin&ue" access key) cleared its prompt and typed characters edited it unseen.
TEST_F(FrmCalibKeysTest, TheStoredSummaryKeepsTheFocusOnItsButtonsAndThePromptIntact)
{
    SetType(0, "Ca", 40.078f);
    Calibrate(0, {1, 10}, {10, 39.6f});
    Open(0);
    ShowActive();
    ASSERT_EQ(dialog->CurrentView(), frmCalib::View::Stored);
    EXPECT_EQ(QApplication::focusWidget(), Button(0)); // "Contin&ue"
    ExpectCoveredBoxesOutOfReach();

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_U, Qt::AltModifier);
    // An access key presses its button the way the desktop does, with a short delay.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->CurrentView() == frmCalib::View::Entry; }));
    EXPECT_EQ(QApplication::focusWidget(), Box(0));
    EXPECT_EQ(Box(0)->text(), QStringLiteral("< Type ppm here >"));
}

// Regression: "&Finish" by its access key from a standard box showed the confirmation with the
// focus still in the covered box.
TEST_F(FrmCalibKeysTest, TheConfirmationTakesTheFocusOutOfTheCoveredBox)
{
    SetType(0, "H (pH)", 1);
    Open(0);
    ShowActive();
    TakePoint(0, QStringLiteral("4"), 177);
    TakePoint(1, QStringLiteral("7"), 0);
    GiveFocus(Box(0));
    QTest::keyClick(Box(0), Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return dialog->CurrentView() == frmCalib::View::Confirmation; }));
    EXPECT_EQ(QApplication::focusWidget(), Button(3)); // "&Finish"
    ExpectCoveredBoxesOutOfReach();

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); // "&Back"
    ASSERT_EQ(dialog->CurrentView(), frmCalib::View::Entry);
    EXPECT_TRUE(Box(1)->isVisible());
    EXPECT_EQ(Box(1)->text(), QStringLiteral("7"));
    EXPECT_EQ(Reading(1)->text(), QStringLiteral("0"));
}

TEST_F(FrmCalibKeysTest, ModifierKeysAloneKeepThePromptAndTheFirstCharacterReplacesIt)
{
    SetType(0, "H (pH)", 1);
    Open(0);
    const QString prompt = QStringLiteral("< Type pH value here >");
    for (const int key : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt, Qt::Key_AltGr, Qt::Key_Meta,
                          Qt::Key_CapsLock}) {
        PressKey(Box(0), key);
        EXPECT_EQ(Box(0)->text(), prompt) << std::hex << key;
    }
    PressKey(Box(0), Qt::Key_7, QStringLiteral("7"));
    EXPECT_EQ(Box(0)->text(), QStringLiteral("7"));
}

} // namespace
} // namespace korvalen

/*
 * Drives the port settings window against a free pseudo-terminal and one that the test process
 * itself holds open. Open fills the store, makes the link and builds the window; the tests then
 * work its lists, buttons and keys, and compare the port settings, the status text, the recorded
 * message boxes and the link's state. The stored number decides the start: "1" has no device in
 * the store, while "2" is usable and leaves the window hidden until a test shows it. The last test
 * repeats the missing-port case under different desktop colours.
 */
#include "LinkTestSupport.h"

#include "instrument/frmPortSettings.h"
#include "support/Contrast.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSerialPort>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace korvalen {
namespace {

using test::LinkRig;
using test::PtyPair;
using test::WriteStore;

// What the status box says under the unavailable text of COM3, which this test holds.
QString HeldBy()
{
    // The holder is opened by this process, so the expected number and name are its own: process
    // 4242 named demo would give "(used by process 4242, demo)".
    return QStringLiteral("(used by process %1, %2)")
        .arg(QCoreApplication::applicationPid())
        .arg(QCoreApplication::applicationName());
}

// COM2 is a free pseudo-terminal, COM3 one held by another user of the port.
class PortWindow : public testing::Test
{
protected:
    void Open(const char *storedPort)
    {
        // COM3 is taken before the link and the window exist, so neither can ever find it free.
        holder.setPortName(held.Path());
        ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
        WriteStore(rig.storeFile, {{2, free.Path()}, {3, held.Path()}}, QStringLiteral("4800"),
                   QString::fromLatin1(storedPort));
        rig.MakeLink();
        window = std::make_unique<frmPortSettings>(rig.app.PortWindow(), *rig.link);
    }

    // Destruction runs in reverse: the window goes before the link it refers to, and the holder
    // closes before its terminal disappears.
    PtyPair free, held;
    QSerialPort holder;
    LinkRig rig;
    std::unique_ptr<frmPortSettings> window;
};

TEST_F(PortWindow, LoadShowsItselfWhenTheStoredPortIsMissing)
{
    Open("1");
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isMinimized()) << "the window starts minimised";
    EXPECT_FALSE(rig.app.Port.PortValid);
    // The text stops after one line here; a held port adds a second line naming the process that
    // has it.
    EXPECT_EQ(window->txtStatus->toPlainText(),
              QStringLiteral("COM1 is unavailable. Please select a different port."));
    ASSERT_EQ(window->cboPort->count(), 2);
    EXPECT_EQ(window->cboPort->currentText(), QStringLiteral("COM2"));
    EXPECT_EQ(window->cboBitRate->count(), 8);
    EXPECT_EQ(window->cboBitRate->currentText(), QStringLiteral("9600")) << "not the stored 4800";
    EXPECT_EQ(window->lblDevice->toolTip(), QStringLiteral("COM2: ") + free.Path());
}

TEST_F(PortWindow, OkOpensAndConfirmsTheChoiceThenHides)
{
    Open("2");
    EXPECT_FALSE(window->isVisible());
    ASSERT_TRUE(rig.app.Port.PortValid);
    window->show();
    window->cboBitRate->setCurrentText(QStringLiteral("19200"));
    window->cmdOK->click();
    ASSERT_EQ(rig.messages.Shown.size(), 1);
    EXPECT_EQ(rig.messages.Shown[0].Prompt, QStringLiteral("The test on Comm2 is successful."));
    EXPECT_EQ(rig.messages.Shown[0].Buttons(), mb::OkOnly);
    EXPECT_TRUE(rig.messages.Shown[0].Title.isEmpty());
    EXPECT_FALSE(window->isVisible());
    // The store said 4800, so 19200 can only have come from the list by way of OK.
    EXPECT_EQ(rig.app.Port.BitRate, 19200);
    EXPECT_EQ(rig.app.Port.PortNumber, 2);
    EXPECT_TRUE(rig.link->IsOpen());
}

TEST_F(PortWindow, OkOnAHeldPortStaysOpenWithTheReason)
{
    Open("2");
    window->show();
    window->cboPort->setCurrentText(QStringLiteral("COM3"));
    window->cmdOK->click();
    EXPECT_TRUE(rig.messages.Shown.isEmpty());
    EXPECT_TRUE(window->isVisible());
    // Loading with COM2 left this true, so it is the failed attempt on COM3 that clears it.
    EXPECT_FALSE(rig.app.Port.PortValid);
    EXPECT_EQ(window->txtStatus->toPlainText(),
              QStringLiteral("COM3 is unavailable. Please select a different port.\n") + HeldBy());
}

// Neither button is the default: Enter in a list must not open and test a port.
TEST_F(PortWindow, EnterPressesOnlyTheFocusedButton)
{
    Open("2");
    window->show();
    window->cboPort->setFocus();
    // A combo box that does not use Return passes it up to its window, where a default button
    // would be pressed by it.
    QTest::keyClick(window->cboPort, Qt::Key_Return);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(rig.messages.Shown.isEmpty());
    EXPECT_FALSE(rig.link->IsOpen());

    window->cmdOK->setFocus();
    QTest::keyClick(window->cmdOK, Qt::Key_Return);
    EXPECT_EQ(rig.messages.LastPrompt(), QStringLiteral("The test on Comm2 is successful."));
    EXPECT_FALSE(window->isVisible());
}

TEST_F(PortWindow, EscapeHidesWithoutApplying)
{
    Open("2");
    window->show();
    window->cboBitRate->setCurrentText(QStringLiteral("300"));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent straight to the window, so the outcome does not depend on which control has the focus.
    QApplication::sendEvent(window.get(), &escape);
    EXPECT_FALSE(window->isVisible());
    // 4800 is still the stored rate; the 300 picked in the list was never taken over.
    EXPECT_EQ(rig.app.Port.BitRate, 4800);
    EXPECT_FALSE(rig.link->IsOpen());
}

TEST_F(PortWindow, StartSelectsThePortInUseAndShowsItselfOnlyWhenOpeningFails)
{
    Open("2");
    // The store changes after the window has loaded, so seeing 2400 below shows that the start
    // reads it again instead of keeping the 4800 from loading.
    WriteStore(rig.storeFile, {{2, free.Path()}, {3, held.Path()}}, QStringLiteral("2400"),
               QStringLiteral("2"));
    // With both selections cleared, whatever the lists show afterwards was put there by the start.
    window->cboPort->setCurrentIndex(-1);
    window->cboBitRate->setCurrentIndex(-1);
    window->StartInstrumentLink();
    EXPECT_EQ(window->cboPort->currentText(), QStringLiteral("COM2"));
    EXPECT_EQ(window->cboBitRate->currentText(), QStringLiteral("2400"));
    EXPECT_TRUE(rig.link->IsOpen());
    EXPECT_FALSE(window->isVisible());
    // The time-outs are those of the start-up rate; "OK" with another rate keeps them.
    EXPECT_EQ(rig.link->Timeouts().ReadInterval, 4);
    window->cboBitRate->setCurrentText(QStringLiteral("300"));
    window->cmdOK->click();
    ASSERT_TRUE(rig.link->IsOpen());
    // The rate is read from the open port itself, which shows that OK reached the device and not
    // just the settings.
    EXPECT_EQ(rig.link->SerialPort().baudRate(), 300);
    EXPECT_EQ(rig.link->Timeouts().ReadInterval, 4);
    window->StopInstrumentLink();

    WriteStore(rig.storeFile, {{2, free.Path()}, {3, held.Path()}}, QStringLiteral("19200"),
               QStringLiteral("3"));
    window->StartInstrumentLink();
    EXPECT_FALSE(rig.link->IsOpen());
    EXPECT_TRUE(window->isVisible());
    // The window starts minimised, so a failed start has to restore it as well as show it, or the
    // reason would stay out of sight.
    EXPECT_FALSE(window->isMinimized());
    EXPECT_EQ(window->txtStatus->toPlainText(),
              QStringLiteral("COM3 is unavailable. Please select a different port.\n") + HeldBy());
    window->StopInstrumentLink();
    // This is the stop that proves the hiding, because the window was already hidden at the
    // earlier one.
    EXPECT_FALSE(window->isVisible());
}

// Adds a desktop name as parameter to the fixture, so every desktop gets its own devices, link and
// window.
class PortWindowContrast : public PortWindow, public testing::WithParamInterface<std::string>
{
};

TEST_P(PortWindowContrast, EveryTextReadsOnLightAndDarkDesktops)
{
    // Set up before Open, so that the window is built under these colours.
    const test::DesktopColours desktop(GetParam());
    Open("1"); // the status box says why COM1 is not used
    // Without this check an empty status box would let the contrast test pass without looking at
    // its text.
    ASSERT_FALSE(window->txtStatus->toPlainText().isEmpty());
    EXPECT_THAT(test::LowContrastTexts(window.get()), testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Desktops, PortWindowContrast, testing::ValuesIn(test::DesktopNames()),
                         test::DesktopTestName);

} // namespace
} // namespace korvalen

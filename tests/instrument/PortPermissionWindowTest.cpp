/*
 * Checks what the port settings window says and does when a stored or picked port's device is
 * closed to the account in use. Each test prepares the devices, the store and the link as the
 * ordinary user, then switches accounts for the rest of its body, and only then builds the window,
 * so the window meets the refusal from its first look at the ports. The stored number picks the
 * case: "1" starts on the refused port, "2" on the usable one.
 */
#include "AccessTestSupport.h"
#include "LinkTestSupport.h"

#include "instrument/frmPortSettings.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace korvalen {
namespace {

using test::LinkRig;
using test::PtyPair;
using test::WriteStore;

// COM1 is a pseudo-terminal this user may not open, COM2 a free one.
class PortPermissionWindow : public testing::Test
{
protected:
    // The devices and the store are made ready as this user; the window is then opened and
    // driven as the other one.
    void Prepare(const char *storedPort)
    {
        ASSERT_TRUE(test::CloseToOtherUser(denied.Path()));
        ASSERT_TRUE(test::OpenToOtherUser(free.Path()));
        WriteStore(rig.storeFile, {{1, denied.Path()}, {2, free.Path()}}, QStringLiteral("9600"),
                   QString::fromLatin1(storedPort));
        ASSERT_TRUE(test::OpenToOtherUser(rig.dir.Path())) << "the store must stay readable";
        rig.MakeLink();
    }
    void Open() { window = std::make_unique<frmPortSettings>(rig.app.PortWindow(), *rig.link); }
    void TearDown() override
    {
        // The window was built on a reference to the link, so it has to go before the link does.
        window.reset();
        rig.link.reset();
    }
    QString Denied() const
    {
        return QStringLiteral("You may not use ") + denied.Path() +
               QStringLiteral(". Ask the administrator of this computer to give your account "
                              "access to it.");
    }

    // Members are destroyed in reverse order, so both terminals outlive the rig and the window
    // that use them.
    PtyPair denied, free;
    LinkRig rig;
    std::unique_ptr<frmPortSettings> window;
};

TEST_F(PortPermissionWindow, AStoredPortNotOursShowsTheWindowWithTheReason)
{
    // An ASSERT that fails in Prepare leaves only Prepare; this wrapper ends the test as well,
    // before it runs on half-made devices.
    ASSERT_NO_FATAL_FAILURE(Prepare("1"));
    test::ActAsOtherUser other;
    ASSERT_TRUE(other.Ok()) << "cannot act as another user";
    Open();
    ASSERT_EQ(window->cboPort->count(), 2);
    EXPECT_EQ(window->cboPort->itemText(0), QStringLiteral("COM1 (no permission)"));
    EXPECT_EQ(window->cboPort->itemText(1), QStringLiteral("COM2"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(rig.app.Port.PortValid);
    const QString unavailable =
        QStringLiteral("COM1 is unavailable. Please select a different port.\n") + Denied();
    EXPECT_EQ(window->txtStatus->toPlainText(), unavailable);

    // Instrument mode: the open fails with the same words, the window comes up in its normal
    // size, and the start-up's message box has the explanation to show.
    window->StartInstrumentLink();
    EXPECT_FALSE(rig.link->IsOpen());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());
    EXPECT_EQ(window->txtStatus->toPlainText(), unavailable);
    // A scroll bar maximum of 0 means there is nothing to scroll to, so both lines of the message
    // fit in the box.
    EXPECT_EQ(window->txtStatus->verticalScrollBar()->maximum(), 0) << "the whole text shows";
    EXPECT_EQ(rig.link->PermissionProblem(rig.app.Port.PortNumber), Denied());
}

TEST_F(PortPermissionWindow, PickingTheMarkedEntryExplainsItAndOkKeepsTheWindowOpen)
{
    ASSERT_NO_FATAL_FAILURE(Prepare("2"));
    test::ActAsOtherUser other;
    ASSERT_TRUE(other.Ok()) << "cannot act as another user";
    Open();
    ASSERT_TRUE(rig.app.Port.PortValid);
    window->setWindowState(Qt::WindowNoState);
    window->show();
    // Entry 1 is COM2, so the Up key below has exactly one step to go, to the marked COM1 at entry
    // 0.
    window->cboPort->setCurrentIndex(1);
    window->cboPort->setFocus();

    // A key press changes the entry as a user does and emits activated, which setCurrentIndex
    // alone would not.
    QTest::keyClick(window->cboPort, Qt::Key_Up);
    EXPECT_EQ(window->cboPort->currentText(), QStringLiteral("COM1 (no permission)"));
    EXPECT_EQ(window->txtStatus->toPlainText(), Denied());
    EXPECT_EQ(window->lblDevice->toolTip(), QStringLiteral("COM1: ") + denied.Path());
    QTest::keyClick(window->cboPort, Qt::Key_Down);
    EXPECT_TRUE(window->txtStatus->toPlainText().isEmpty()) << "a usable entry needs no words";
    QTest::keyClick(window->cboPort, Qt::Key_Up);

    window->cmdOK->click();
    EXPECT_EQ(rig.app.Port.PortNumber, 1) << "the number of the marked entry";
    // No box at all, neither success nor failure: the reason appears only in the status text.
    EXPECT_TRUE(rig.messages.Shown.isEmpty());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(rig.link->IsOpen());
    EXPECT_EQ(window->txtStatus->verticalScrollBar()->maximum(), 0) << "the whole text shows";
    EXPECT_EQ(window->txtStatus->toPlainText(),
              QStringLiteral("COM1 is unavailable. Please select a different port.\n") + Denied());
}

} // namespace
} // namespace korvalen

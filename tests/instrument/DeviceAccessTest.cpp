/*
 * Checks what a user is told about a serial device that they may not open or that another program
 * holds. The first tests call the text builders and the lock-file lookup directly, the lookup on a
 * table of lock contents. The fixture tests then send the same questions through a link with four
 * pseudo-terminals, one port for each situation. Modes, groups and locks are set up under the
 * identity the run started with; a test body then takes on the other user before it enumerates,
 * since root would pass every permission check.
 */
#include "AccessTestSupport.h"
#include "LinkTestSupport.h"

#include "instrument/DeviceAccess.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QSerialPort>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace korvalen {
namespace {

using test::LinkRig;
using test::PtyPair;

const QString Unavailable1 = QStringLiteral("COM1 is unavailable. Please select a different port.");

// Expected text for a device that no group membership would open. `CloseToOtherUser` leaves such a
// device with mode 0600 or 0000, so there is no group to name.
QString AskAdministrator(const QString &device)
{
    return QStringLiteral("You may not use ") + device +
           QStringLiteral(". Ask the administrator of this computer to give your account access "
                          "to it.");
}

TEST(DeviceAccess, TextsNameTheDeviceTheFixAndTheHolder)
{
    EXPECT_EQ(NoPermissionText(QStringLiteral("/dev/ttyUSB0"), QStringLiteral("lab"),
                               QStringLiteral("dialout")),
              QStringLiteral("You may not use /dev/ttyUSB0. Add your account to the group dialout "
                             "(sudo adduser lab dialout), then log out and in again."));
    // An empty group name selects the administrator text in place of the `adduser` command.
    EXPECT_EQ(NoPermissionText(QStringLiteral("/dev/ttyS0"), QStringLiteral("lab"), QString()),
              AskAdministrator(QStringLiteral("/dev/ttyS0")));
    EXPECT_EQ(HolderText({1234, QStringLiteral("minicom")}),
              QStringLiteral("(used by process 1234, minicom)"));
    EXPECT_EQ(HolderText({1234, QString()}), QStringLiteral("(used by process 1234)"));
    // The name drops "/dev/" and turns the slashes that remain into underscores, so /dev/pts/7
    // gives LCK..pts_7.
    EXPECT_EQ(SerialLockFileName(QStringLiteral("/dev/ttyUSB0")), QStringLiteral("LCK..ttyUSB0"));
    EXPECT_EQ(SerialLockFileName(QStringLiteral("/dev/pts/7")), QStringLiteral("LCK..pts_7"));
}

// Lock files as Qt and the older terminal programs write them, in a folder of the test's.
TEST(DeviceAccess, TheHolderIsTheRunningProcessTheLockFileNames)
{
    test::WaitingProcess sleeper;
    // A process that did not start has PID 0, which the table below uses for "no holder".
    ASSERT_GT(sleeper.Pid(), 0);
    const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());
    const QString selfName = QCoreApplication::applicationName(); // the program file's name
    const QByteArray sleeperPid = QByteArray::number(sleeper.Pid());
    // A child that has ended and is not reaped yet: a zombie, whose PID still answers.
    const pid_t zombie = ::fork();
    // `_exit` ends the child at once, without the exit handlers and the buffered output it
    // inherited from the test program.
    if (zombie == 0)
        ::_exit(0);
    ASSERT_GT(zombie, 0);
    // The child stays a zombie until `waitpid`, so it is reaped only when the test ends, after the
    // table has used its PID. The guard stands before the next assertion so that a failure there
    // reaps the child too.
    const auto reap = qScopeGuard([zombie] { ::waitpid(zombie, nullptr, 0); });
    // The child ends in its own time, so the test waits for its state. In /proc/PID/stat the state
    // letter follows the program name in parentheses, and Z means zombie.
    ASSERT_TRUE(test::WaitUntil([&] {
        return test::TestDir::ReadBytes(QStringLiteral("/proc/%1/stat").arg(zombie))
            .contains(") Z");
    }));
    // A PID counts when its process runs and, if the lock also names a program, that name fits.
    // The sleeper's PID beside "minicom" therefore gives no holder, while the same PID alone gives
    // "sleep", taken from the process. 2147480000 fits a 32-bit PID but lies above the largest one
    // Linux gives out, 4194304.
    const struct
    {
        const char *name;
        QByteArray content; // empty: no lock file
        qint64 pid;         // 0: no holder
        QString program;
    } cases[] = {
        {"Qt's form", self + '\n' + selfName.toUtf8() + "\nlabhost\n",
         QCoreApplication::applicationPid(), selfName},
        {"padded PID alone", sleeperPid.rightJustified(10, ' ') + '\n', sleeper.Pid(),
         QStringLiteral("sleep")},
        {"PID without a line end", sleeperPid, sleeper.Pid(), QStringLiteral("sleep")},
        {"a process that has ended", "2147480000\nminicom\n", 0, QString()},
        {"a process that has ended, not yet reaped", QByteArray::number(zombie) + '\n', 0,
         QString()},
        {"a PID another program has now", sleeperPid + "\nminicom\nlabhost\n", 0, QString()},
        {"no number", "minicom\n", 0, QString()},
        {"no lock file", QByteArray(), 0, QString()},
    };
    for (const auto &c : cases) {
        // Fresh folders for each case keep the lock file of one case out of the next, which
        // matters most for the case without a lock file.
        test::TestDir empty, locks;
        if (!c.content.isEmpty())
            test::TestDir::WriteBytes(locks.File(QStringLiteral("LCK..ttyUSB0")), c.content);
        // The first folder has no lock file: the search goes on to the next.
        const auto holder =
            FindDeviceHolder(QStringLiteral("/dev/ttyUSB0"), {empty.Path(), locks.Path()});
        ASSERT_EQ(holder.has_value(), c.pid != 0) << c.name;
        if (holder) {
            EXPECT_EQ(holder->Pid, c.pid) << c.name;
            EXPECT_EQ(holder->Program, c.program) << c.name;
        }
    }
}

// COM1 may not be opened by this user, COM2 is free, COM3 is held by this test through Qt,
// COM4 by a waiting process through a hand-written lock file.
class DeviceAccessPorts : public testing::Test
{
protected:
    // Needs the starting identity: as "nobody" the process could not change the modes of root's
    // terminals. The test bodies switch identity after this has run.
    void SetUp() override
    {
        for (const PtyPair *pty : {&denied, &free2, &held3, &held4})
            ASSERT_FALSE(pty->Path().isEmpty());
        ASSERT_TRUE(test::CloseToOtherUser(denied.Path()));
        for (const PtyPair *pty : {&free2, &held3, &held4})
            ASSERT_TRUE(test::OpenToOtherUser(pty->Path()));
        // Qt writes a lock file for the port it opens, naming this process; that file is what
        // makes COM3 held.
        holder.setPortName(held3.Path());
        ASSERT_TRUE(holder.open(QIODevice::ReadWrite)) << holder.errorString().toStdString();
        lock = std::make_unique<test::HandWrittenLock>(held4.Path(), sleeper.Pid());
        ASSERT_TRUE(lock->Ok());
        // No store file is written here, so the default devices fill the numbers from COM1 up in
        // the order of this list.
        rig.MakeLink(LinkRig::ManualTicks,
                     {denied.Path(), free2.Path(), held3.Path(), held4.Path()});
    }
    // The `ActAsOtherUser` of a test body is gone by now, so the link closes under the starting
    // identity, with the terminals still present.
    void TearDown() override { rig.link.reset(); }

    // Members go in reverse order: the link and both locks are released before the terminals they
    // refer to are closed.
    PtyPair denied, free2, held3, held4;
    QSerialPort holder;
    test::WaitingProcess sleeper;
    std::unique_ptr<test::HandWrittenLock> lock;
    LinkRig rig;
};

TEST_F(DeviceAccessPorts, ADeviceNotOursIsListedMarkedAndExplained)
{
    // Holds until the end of the test body, so the enumeration, the queries and the openings below
    // all meet the device permissions.
    test::ActAsOtherUser other;
    ASSERT_TRUE(other.Ok()) << "cannot act as another user";
    rig.link->EnumeratePorts();
    EXPECT_EQ(rig.app.Port.PortList, (QStringList{QStringLiteral("COM1"), QStringLiteral("COM2"),
                                                  QStringLiteral("COM3"), QStringLiteral("COM4")}));
    EXPECT_EQ(rig.link->Access(1), DeviceAccess::NoPermission);
    EXPECT_EQ(rig.link->Access(2), DeviceAccess::Usable);
    EXPECT_EQ(rig.link->Access(3), DeviceAccess::Held);
    EXPECT_EQ(rig.link->Access(4), DeviceAccess::Held);
    // A missing permission marks the entry in the list; a held device keeps its plain name and is
    // explained when opening it fails.
    EXPECT_EQ(rig.link->PortEntryText(1), QStringLiteral("COM1 (no permission)"));
    EXPECT_EQ(rig.link->PortEntryText(3), QStringLiteral("COM3"));
    EXPECT_EQ(rig.link->PermissionProblem(1), AskAdministrator(denied.Path()));
    EXPECT_TRUE(rig.link->PermissionProblem(2).isEmpty());

    EXPECT_FALSE(rig.link->fncInitializeComPort(9600, 1));
    EXPECT_EQ(rig.link->StatusText(), Unavailable1 + '\n' + AskAdministrator(denied.Path()));

    // The port check refuses the stored port as it refuses a missing one.
    int rejections = 0;
    QObject::connect(rig.link.get(), &InstrumentLink::PortChoiceRejected, [&] { ++rejections; });
    // Cleared so that the text expected below must come from the port check and not from the
    // failed opening above.
    rig.link->SetStatusText(QString());
    rig.app.Port.PortNumber = 1;
    EXPECT_FALSE(rig.link->fncCheckForValidPort());
    EXPECT_EQ(rejections, 1);
    EXPECT_EQ(rig.link->StatusText(), Unavailable1 + '\n' + AskAdministrator(denied.Path()));

    rig.link->SetStatusText(QString());
    EXPECT_TRUE(rig.link->fncInitializeComPort(9600, 2));
    EXPECT_TRUE(rig.link->StatusText().isEmpty());
}

TEST_F(DeviceAccessPorts, AHeldDeviceNamesItsHolderUnderTheUnavailableText)
{
    test::ActAsOtherUser other;
    ASSERT_TRUE(other.Ok()) << "cannot act as another user";
    rig.link->EnumeratePorts();
    // Qt's lock file carries the program name, which is the application name of this test.
    const QString self = QStringLiteral("(used by process %1, %2)")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QCoreApplication::applicationName());
    // The name "sleep" is that of the waiting process itself, found through the PID in the
    // hand-written lock.
    const QString waiting = QStringLiteral("(used by process %1, sleep)").arg(sleeper.Pid());
    for (const auto &[port, line] : {std::pair{int16_t(3), self}, std::pair{int16_t(4), waiting}}) {
        rig.link->SetStatusText(QString());
        EXPECT_FALSE(rig.link->fncInitializeComPort(9600, port));
        EXPECT_EQ(rig.link->StatusText(),
                  QStringLiteral("COM%1 is unavailable. Please select a different port.\n%2")
                      .arg(port)
                      .arg(line));
    }
}

// The usual case on Debian: the device belongs to the group dialout and the user is no member.
TEST_F(DeviceAccessPorts, ADialoutDeviceTellsTheCommandThatGivesAccess)
{
    if (!test::RunsAsRoot())
        GTEST_SKIP() << "needs root to give a device to a group the test's user is not in";
    // Comes before the change of identity, since "nobody" may not give the device to a group. It
    // replaces the closed mode set in `SetUp`: with 0660, joining the group would now help, so the
    // text changes from the administrator to a command.
    ASSERT_TRUE(test::GiveToDialout(denied.Path()));
    test::ActAsOtherUser other;
    ASSERT_TRUE(other.Ok()) << "cannot act as another user";
    rig.link->EnumeratePorts();
    EXPECT_EQ(rig.link->PortEntryText(1), QStringLiteral("COM1 (no permission)"));
    // The command names the account in effect, here "nobody", not the one that started the test.
    EXPECT_EQ(rig.link->PermissionProblem(1),
              QStringLiteral("You may not use ") + denied.Path() +
                  QStringLiteral(". Add your account to the group dialout (sudo adduser nobody "
                                 "dialout), then log out and in again."));
}

} // namespace
} // namespace korvalen

/*
 * Follows the port layer from its parts to the whole link. The first tests call the store, the
 * default device order, the timeouts and the list selection as plain functions with fixed inputs.
 * The fixture tests then give a link a store that maps free, held and missing devices, and check
 * what it lists, opens, refuses and writes back. Texts are compared whole, so a changed wording
 * fails here. Ticks are manual, so no transfer starts unless a test asks for one.
 */
#include "LinkTestSupport.h"

#include "instrument/PortStore.h"
#include "instrument/SerialDevices.h"
#include "instrument/SerialLine.h"

#include <QCoreApplication>
#include <QSerialPort>
#include <QSettings>

#include <gtest/gtest.h>

namespace korvalen {
namespace {

using test::LinkRig;
using test::PtyPair;
using test::WriteStore;

TEST(PortStore, ReadsStartupKeysWithTheirFallbacks)
{
    // 300 is the lowest rate accepted: 299 and 100 fall back to 9600, as does text that is no
    // number. Port numbers below 1 and the text "COM2" fall back to 1; the key holds a bare
    // number.
    const struct
    {
        const char *bitRate; // nullptr: key missing
        const char *portNumber;
        int32_t expectedRate;
        int16_t expectedPort;
    } cases[] = {
        {nullptr, nullptr, 9600, 1}, {"19200", "12", 19200, 12}, {"300", "1", 300, 1},
        {"299", "0", 9600, 1},       {"100", "-3", 9600, 1},     {"fast", "COM2", 9600, 1},
    };
    for (const auto &c : cases) {
        test::TestDir dir;
        const QString file = dir.File(QStringLiteral("store.conf"));
        // A null string makes `WriteStore` leave the key out, which is how the first case gets its
        // missing keys.
        WriteStore(file, {}, c.bitRate ? QString::fromLatin1(c.bitRate) : QString(),
                   c.portNumber ? QString::fromLatin1(c.portNumber) : QString());
        PortStore store(file);
        PortState port;
        // Neither value is expected in any case, so a `Read` that left a field untouched would
        // fail.
        port.BitRate = 1;
        port.PortNumber = 99;
        store.Read(port);
        EXPECT_EQ(port.BitRate, c.expectedRate) << (c.bitRate ? c.bitRate : "(missing)");
        EXPECT_EQ(port.PortNumber, c.expectedPort) << (c.portNumber ? c.portNumber : "(missing)");
    }
}

TEST(PortStore, ExplicitPortsWinAndDefaultsFillTheRestWithoutRepeatingADevice)
{
    test::TestDir dir;
    const QString file = dir.File(QStringLiteral("store.conf"));
    WriteStore(file, {{2, QStringLiteral("/dev/ttyUSB0")}, {3, QStringLiteral("/dev/pts/7")}});
    PortStore store(file);
    // COM2 and COM3 are taken by the store. ttyS0 goes to COM1, the first free number; ttyUSB0 is
    // passed over because COM2 has it; ttyACM0 then gets the next free number, COM4.
    const DeviceMap map =
        store.ResolveDevices({QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0"),
                              QStringLiteral("/dev/ttyACM0")});
    EXPECT_EQ(map[0], QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(map[1], QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(map[2], QStringLiteral("/dev/pts/7"));
    EXPECT_EQ(map[3], QStringLiteral("/dev/ttyACM0")) << "ttyUSB0 is COM2 already";
    for (int i = 4; i < MaxPortNumber; ++i)
        EXPECT_TRUE(map[i].isEmpty()) << "COM" << i + 1;
}

TEST(SerialDevices, DefaultOrderIsByIdLinksThenDeviceFamiliesInNumericOrder)
{
    const QList<SerialLink> links = {
        {QStringLiteral("/dev/serial/by-id/usb-FTDI_B"), QStringLiteral("/dev/ttyUSB0")},
        {QStringLiteral("/dev/serial/by-id/usb-FTDI_A"), QStringLiteral("/dev/ttyUSB2")},
    };
    const QStringList devices = {
        QStringLiteral("/dev/ttyACM0"), QStringLiteral("/dev/ttyUSB10"),
        QStringLiteral("/dev/ttyUSB2"), QStringLiteral("/dev/ttyUSB0"),
        QStringLiteral("/dev/ttyS1"),   QStringLiteral("/dev/ttyUSB3"),
        QStringLiteral("/dev/ttyS0"),   QStringLiteral("/dev/ttyAMA0"),
    };
    // The links are sorted by their own names, so FTDI_A leads although it points to ttyUSB2 and
    // was given second. The targets ttyUSB0 and ttyUSB2 are not listed again. Within a family the
    // number counts, not the text, which puts ttyUSB3 before ttyUSB10.
    EXPECT_EQ(OrderDefaultDevices(links, devices),
              (QStringList{QStringLiteral("/dev/serial/by-id/usb-FTDI_A"),
                           QStringLiteral("/dev/serial/by-id/usb-FTDI_B"),
                           QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyS1"),
                           QStringLiteral("/dev/ttyUSB3"), QStringLiteral("/dev/ttyUSB10"),
                           QStringLiteral("/dev/ttyACM0"), QStringLiteral("/dev/ttyAMA0")}));
}

TEST(SerialLine, TimeoutsFollowTheCharacterTime)
{
    // The times match ten bits per character, rounded to the nearest millisecond: 10000 / 300 is
    // 33.3 and gives 33, 10000 / 19200 is 0.52 and gives 1, 10000 / 57600 is 0.17 and gives 0.
    const std::pair<int32_t, int> table[] = {{300, 33}, {1200, 8},  {2400, 4},  {4800, 2},
                                             {9600, 1}, {19200, 1}, {57600, 0}, {115200, 0}};
    for (const auto &[rate, t] : table) {
        const CommTimeouts timeouts = ComputeCommTimeouts(rate);
        EXPECT_EQ(timeouts.ReadInterval, t) << rate;
        EXPECT_EQ(timeouts.ReadTotalPerChar, t) << rate;
        EXPECT_EQ(timeouts.WriteTotalPerChar, t) << rate;
        EXPECT_EQ(timeouts.ReadTotalConst, 1000);
        // The constant second keeps the timeout usable where the character time rounds to 0. At
        // 300 baud two characters get 1000 + 2 * 33 = 1066 ms.
        EXPECT_EQ(timeouts.WriteTimeoutMs(2), 1000 + 2 * t) << rate;
    }
}

TEST(SerialLine, PreferredEntryIsTheWantedNumberElseTheLast)
{
    const QStringList ports = {QStringLiteral("COM2"), QStringLiteral("COM5"),
                               QStringLiteral("COM12")};
    // The result is an index into the list: COM5 stands at 1, and COM1 is missing, so the last
    // index, 2, is taken. The flag is true for lists of COM names and false for plain numbers. An
    // empty list has no last entry and gives -1.
    EXPECT_EQ(PreferredEntry(ports, 5, true), 1);
    EXPECT_EQ(PreferredEntry(ports, 1, true), 2);
    EXPECT_EQ(PreferredEntry(BitRateNames(), 19200, false), 5);
    EXPECT_EQ(PreferredEntry(BitRateNames(), 100, false), 7);
    EXPECT_EQ(PreferredEntry({}, 1, true), -1);
}

// COM1 and COM5 are free pseudo-terminals, COM3 one that another user of the port holds,
// COM2 a device that does not exist, COM4 unmapped.
class PortLayer : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(free1.Path().isEmpty());
        // The terminal is opened through Qt before the link exists, so the link finds it locked
        // already.
        holder.setPortName(held.Path());
        ASSERT_TRUE(holder.open(QIODevice::ReadWrite))
            << "holding " << held.Path().toStdString() << ": "
            << holder.errorString().toStdString();
        WriteStore(rig.storeFile, {{1, free1.Path()},
                                   {2, QStringLiteral("/dev/korvalen-test-missing")},
                                   {3, held.Path()},
                                   {5, free5.Path()}});
        rig.MakeLink();
    }

    // The link goes first: a terminal closed under its open port would leave the lock file
    // of the terminal's number taken for whoever gets that number next.
    PtyPair free1, held, free5;
    // Declared after the terminals and therefore destroyed before them, so its lock is released
    // while its terminal still exists.
    QSerialPort holder;
    LinkRig rig;
};

TEST_F(PortLayer, EnumerationListsOpenableAndHeldDevicesOnly)
{
    rig.link->EnumeratePorts();
    EXPECT_EQ(rig.app.Port.PortList, (QStringList{QStringLiteral("COM1"), QStringLiteral("COM3"),
                                                  QStringLiteral("COM5")}));
    // The path is looked up by COM number, not by place in the list, where COM5 is third.
    EXPECT_EQ(rig.link->DevicePath(5), free5.Path());
}

TEST_F(PortLayer, TheOpenPortStaysOpenAndListedThroughAnEnumeration)
{
    // Opening needs no enumeration first. The one that follows meets a port in use by the link
    // itself, which must neither be closed nor drop out of the list.
    ASSERT_TRUE(rig.link->fncInitializeComPort(9600, 5));
    rig.link->EnumeratePorts();
    EXPECT_TRUE(rig.link->IsOpen());
    EXPECT_TRUE(rig.app.Port.PortList.contains(QStringLiteral("COM5")));
}

TEST_F(PortLayer, AHeldMissingOrUnmappedPortFailsToOpenWithTheUnavailableText)
{
    rig.link->EnumeratePorts();
    // The held one names its holder (this test, through Qt's lock file) on a line of its own.
    const QString heldBy = QStringLiteral("\n(used by process %1, %2)")
                               .arg(QCoreApplication::applicationPid())
                               .arg(QCoreApplication::applicationName());
    // COM3 is held, COM2 maps to a missing device, and COM4 and COM17 have no entry in the store.
    // Only the held one has a holder to name.
    for (int16_t number : {int16_t(3), int16_t(2), int16_t(4), int16_t(17)}) {
        rig.link->SetStatusText(QString());
        EXPECT_FALSE(rig.link->fncInitializeComPort(9600, number)) << number;
        EXPECT_EQ(rig.link->StatusText(), QStringLiteral("COM%1 is unavailable. Please select a "
                                                         "different port.")
                                                  .arg(number) +
                                              (number == 3 ? heldBy : QString()));
        EXPECT_FALSE(rig.link->IsOpen());
    }
    rig.link->SetStatusText(QString());
    // The same link opens a free port after the four refusals, so a failed opening leaves nothing
    // behind that blocks the next.
    EXPECT_TRUE(rig.link->fncInitializeComPort(115200, 1));
    EXPECT_EQ(rig.link->SerialPort().baudRate(), 115200);
    EXPECT_TRUE(rig.link->StatusText().isEmpty());
}

TEST_F(PortLayer, PortCheckNamesWhatIsWrong)
{
    rig.link->EnumeratePorts();
    // In the last case COM5 is free, but the status already says that it is unavailable: the check
    // then fails on that text, keeps it and does not ask for the window again.
    const struct
    {
        int16_t port;
        const char *statusBefore;
        bool valid;
        const char *statusAfter;
        bool rejected; // the window is asked to show itself
    } cases[] = {
        {1, "", true, "", false},
        {0, "", false, "Please select a COM port.", true},
        {-2, "", false, "Please select a COM port.", true},
        {2, "", false, "COM2 is unavailable. Please select a different port.", true},
        {5, "COM5 is unavailable. Please select a different port.", false,
         "COM5 is unavailable. Please select a different port.", false},
    };
    for (const auto &c : cases) {
        int rejections = 0;
        const auto connection = QObject::connect(
            rig.link.get(), &InstrumentLink::PortChoiceRejected, [&] { ++rejections; });
        rig.app.Port.PortNumber = c.port;
        rig.link->SetStatusText(QString::fromLatin1(c.statusBefore));
        EXPECT_EQ(rig.link->fncCheckForValidPort(), c.valid) << c.port;
        EXPECT_EQ(rig.link->StatusText(), QString::fromLatin1(c.statusAfter)) << c.port;
        EXPECT_EQ(rejections > 0, c.rejected) << c.port;
        // The lambda refers to this pass's counter, so it must be disconnected before the counter
        // goes out of scope.
        QObject::disconnect(connection);
    }
}

TEST_F(PortLayer, StartOnAMissingDeviceReportsItAndCountsAsDisconnected)
{
    // Replaces the device map of `SetUp`, so COM2 is the single mapped port.
    WriteStore(rig.storeFile, {{2, QStringLiteral("/dev/korvalen-test-missing")}},
               QStringLiteral("4800"), QStringLiteral("2"));
    EXPECT_FALSE(rig.link->StartInstrumentLink());
    // The stored rate is taken over even though the port does not open.
    EXPECT_EQ(rig.app.Port.BitRate, 4800);
    EXPECT_EQ(rig.link->StatusText(),
              QStringLiteral("COM2 is unavailable. Please select a different port."));
    // The failed start is reported once, as a change to disconnected.
    EXPECT_EQ(rig.connections, std::vector<bool>{false});
    EXPECT_EQ(rig.app.Instrument.Status(), 0);
    // A tick finds nothing to reopen and leaves the message for the user.
    rig.link->TransferTick();
    EXPECT_FALSE(rig.link->Busy());
    EXPECT_EQ(rig.link->StatusText(),
              QStringLiteral("COM2 is unavailable. Please select a different port."));
}

TEST_F(PortLayer, StopWritesTheChoiceAndLeavesTheDeviceMapAlone)
{
    WriteStore(rig.storeFile, {{5, free5.Path()}}, QStringLiteral("9600"), QStringLiteral("5"));
    ASSERT_TRUE(rig.link->StartInstrumentLink());
    // A successful start sends no `ConnectionChanged`; the signal is not a confirmation to wait
    // for.
    EXPECT_EQ(rig.connections, std::vector<bool>{}) << "connected from the start";
    rig.app.Port.BitRate = 57600;
    // COM12 has no device here. The choice is stored as it stands, without a check against the
    // map.
    rig.app.Port.PortNumber = 12;
    rig.link->StopInstrumentLink();
    EXPECT_FALSE(rig.link->IsOpen());

    QSettings stored(rig.storeFile, QSettings::IniFormat);
    EXPECT_EQ(stored.value(QStringLiteral("Startup/BitRate")).toString(), QStringLiteral("57600"));
    EXPECT_EQ(stored.value(QStringLiteral("Startup/PortNumber")).toString(), QStringLiteral("12"));
    stored.beginGroup(QStringLiteral("Ports"));
    // Neither COM12 nor any default device has been added to the stored map.
    EXPECT_EQ(stored.childKeys(), QStringList{QStringLiteral("COM5")});
}

} // namespace
} // namespace korvalen

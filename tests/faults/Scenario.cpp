/*
 * Builds a small machine's folders under one root and drives two program starts over them, then
 * offers checks for the bytes they leave. The constructor writes the old settings, so it has to
 * run before a fault injector is installed, or its own calls would count. Run() then makes the
 * first start with five records and its end, calls an optional hook, and makes the second start.
 * Each start has its own state, messages and clock, so only the files carry anything from one to
 * the next.
 */
#include "Scenario.h"

#include "common/Helpers.h"
#include "common/RunError.h"
#include "mainwindow/ExitFiles.h"
#include "measurefile/MeasureFormat.h"
#include "measurefile/RecordFiles.h"
#include "recording/Recorder.h"
#include "recording/TempRecordFile.h"
#include "settings/SettingsStore.h"
#include "support/FakeClock.h"
#include "support/FakeMessages.h"
#include "support/TestDir.h"
#include "support/TestRun.h"

#include <QDir>

#include <sys/stat.h>

namespace korvalen::test {

namespace {

// Fixed times give the same stamps in each run, which lets the fault loop compare data files byte
// for byte.
const QDateTime FirstStartTime(QDate(2026, 3, 5), QTime(9, 7, 3));
const QDateTime SecondStartTime(QDate(2026, 3, 6), QTime(7, 0, 0));

// The number of standards sets the point count, and `millivolts` must be at least as long, since
// it is read by the same index. `slopes` has a length of its own: three standards come with two
// slopes below, and empty lists give a count of 0.
CalibrationRecord Calibration(const char *date, std::vector<float> standards,
                              std::vector<float> millivolts, std::vector<float> slopes)
{
    CalibrationRecord c;
    c.CalibDate = QString::fromLatin1(date);
    c.CalibPointCount = static_cast<int16_t>(standards.size());
    for (size_t i = 0; i < standards.size(); ++i) {
        c.CalibStandards[i] = standards[i];
        c.CalibMilliVolts[i] = millivolts[i];
    }
    for (size_t i = 0; i < slopes.size(); ++i)
        c.CalibSlopes[i] = slopes[i];
    return c;
}

ElectrodeRecord Electrode(const char *type, const char *serial, int16_t sensor)
{
    ElectrodeRecord e;
    e.ElectrodeType = QString::fromLatin1(type);
    e.ElectrodeSerial = QString::fromLatin1(serial);
    e.RefElectrodeType = QStringLiteral("Ag/AgCl");
    e.RefElectrodeSerial = QStringLiteral("R-7");
    e.TempSensor = sensor;
    return e;
}

// What the file held before the run.
void OldSettings(Model &m, const QString &dataFolder)
{
    m.Project = {QStringLiteral("Old project"), QStringLiteral("08:00:00 01.Mar.2026"),
                 QStringLiteral("A. Old"), dataFolder};
    // Each number differs from the one NewSettings() puts in its place (5, 7, 8), so a key read
    // back shows which save it came from.
    m.Hardware = {3, 4, 5};
    m.MainWindowX = 100;
    m.MainWindowY = 200;
    m.Electrodes[0] = Electrode("Ca", "CA-0042", 1);
    m.Calibrations[0] = Calibration("14:02:11 03.Mar.2026", {0.5f, 5.0f}, {10.5f, 38.25f}, {});
    m.Electrodes[1] = Electrode("H (pH)", "PH-15", 0);
    m.Calibrations[1] = Calibration("08:30:00 04.Mar.2026", {4.01f, 7.0f}, {171.3f, -2.4f}, {});
}

// A sensor calibrated by the lab, not the default matrix.
const QString OwnMatrix = QStringLiteral("3\x0F"
                                         "0;966\x0F"
                                         "25;745\x0F"
                                         "80;205");

// What the run changes; every field the head shows, so that the head never depends on what
// the start could read.
void NewSettings(Model &m, const QString &dataFolder)
{
    // The analyst stays as loaded: a start that could not read the file must not save the
    // default over it.
    m.Project = {QStringLiteral("New project"), FormatStamp(FirstStartTime), m.Project.Analyst,
                 dataFolder};
    m.Hardware = {5, 7, 8};
    m.MainWindowX = 300;
    m.MainWindowY = 400;
    m.Electrodes[0] = Electrode("Ca", "CA-0043", 1);
    m.Calibrations[0] = Calibration("09:00:00 05.Mar.2026", {0.5f, 5.0f, 50.0f},
                                    {10.5f, 38.25f, 66.0f}, {27.75f, 27.5f});
    m.Electrodes[1] = Electrode("H (pH)", "PH-16", 0);
    m.Calibrations[1] =
        Calibration("08:45:00 05.Mar.2026", {4.01f, 7.0f}, {171.3f, -2.4f}, {-57.9f});
    m.Electrodes[2] = Electrode("K", "K-9", 2);
    m.Calibrations[2] = Calibration("", {}, {}, {});
    // The whole record is replaced first, so that no serial or reference loaded from the file
    // stays beside the type "None".
    m.Electrodes[3] = ElectrodeRecord();
    m.Electrodes[3].ElectrodeType = QStringLiteral("None");
    m.Calibrations[3] = Calibration("", {}, {}, {});
}

// The recorder and the expected block are both given this grid, so a difference between them
// cannot come from the readings.
measure::ReadingGrid Grid()
{
    measure::ReadingGrid grid;
    grid[0] = {QStringLiteral("-23.4"), QStringLiteral("N/A"), QStringLiteral("40.1"),
               QStringLiteral("1.00E-03"), QStringLiteral("24.9")};
    grid[1] = {QStringLiteral("171.3"), QStringLiteral("7.00"), QStringLiteral("N/A"),
               QStringLiteral("N/A"), QStringLiteral("N/A")};
    grid[2] = {QStringLiteral("12.0"), QStringLiteral("N/A"), QStringLiteral("3.9"),
               QStringLiteral("1.00E-04"), QStringLiteral("25.1")};
    return grid;
}

void Tell(TestRun &state, const QString &message, int icon = mb::Exclamation)
{
    // An empty message means success and shows nothing.
    if (!message.isEmpty())
        state.ShowMessage(message, icon);
}

// The start-up's share of the files, in the order the application and the main window's load
// go through it.
void Start(TestRun &state, const Scenario &scenario, bool makeTempFile)
{
    state.Settings = std::make_unique<SettingsStore>(scenario.SettingsFile());
    const QString dataDir =
        measure::GetDataDir(scenario.ProgramFolder(), scenario.DocumentsFolder());
    Tell(state, state.Settings->LoadSettings(state.Data, state.Config.ChannelCount, dataDir,
                                             state.Time.Now()));
    // Recovery runs before this start makes its own temporary file, so it meets only recordings
    // that an earlier start left behind.
    for (const RecoveredRecording &r : RecoverUnflushed(scenario.RecordingFolder()))
        Tell(state, RecoveryMessage(r), r.Added ? mb::Information : mb::Exclamation);
    if (!makeTempFile)
        return;
    // When the file cannot be made, `TempFile` stays null and the run goes on to its records. The
    // prefix "4ch" is also what the fault loop looks for when it masks the random names in
    // messages.
    try {
        state.TempFile =
            std::make_unique<TempRecordFile>(scenario.RecordingFolder(), QStringLiteral("4ch"));
        state.Recording.TempFileName = state.TempFile->Path();
    } catch (const RunError &error) {
        Tell(state, error.Text()); // as the main window's load shows it
    }
}

} // namespace

Scenario::Scenario(QString root, Ending ending)
    : root_(std::move(root))
    , ending_(ending)
{
    // The loops build a new scenario on the same root for each failing call, so whatever the last
    // one left must go first. Everything under `root` is deleted.
    QDir(root_).removeRecursively();
    QDir().mkpath(SettingsFolder());
    QDir().mkpath(DataFolder());
    // The common folder of the lab machine.
    ::chmod(QFile::encodeName(SettingsFolder()).constData(), 01777);
    Model old;
    SettingsStore store(SettingsFile());
    store.LoadSettings(old, 4, DataFolder(), FirstStartTime); // installs the default matrices
    // Only the first two channels are overwritten; the other two keep what the load gave them.
    OldSettings(old, DataFolder());
    store.SaveSettings(old, 4);
    // Written after the store's save, which therefore cannot replace it. Keys() lists this key, so
    // the loops compare it too.
    ProfileFile(SettingsFile())
        .Write("Temperature Sensor Calibration Matrix", "Temp Sensor One", OwnMatrix.toLatin1());
}

QString Scenario::SettingsFolder() const
{
    return JoinPath(root_, QStringLiteral("common"));
}
QString Scenario::SettingsFile() const
{
    return JoinPath(SettingsFolder(), SettingsFileName);
}
QString Scenario::RecordingFolder() const
{
    return JoinPath(root_, QStringLiteral("local/recording"));
}
QString Scenario::ProgramFolder() const
{
    return JoinPath(root_, QStringLiteral("program"));
}
QString Scenario::DocumentsFolder() const
{
    return JoinPath(root_, QStringLiteral("documents"));
}
QString Scenario::DataFolder() const
{
    return JoinPath(ProgramFolder(), QStringLiteral("Data"));
}
QString Scenario::DataFile() const
{
    return JoinPath(DataFolder(), QStringLiteral("run1.4ch"));
}

// Both starts append to the same outcome, so `Told` holds the messages of the first start, then
// those of the second. The hook runs when the first start's state is already gone.
ScenarioOutcome Scenario::Run()
{
    ScenarioOutcome outcome;
    FirstRun(outcome);
    if (BetweenStarts)
        BetweenStarts();
    SecondStart(outcome);
    return outcome;
}

void Scenario::FirstRun(ScenarioOutcome &outcome) const
{
    FakeMessages messages;
    FakeClock clock(FirstStartTime);
    TestRun state(AppConfig{4, true, SettingsFolder()}, messages, clock);
    Start(state, *this, true);
    NewSettings(state.Data, DataFolder());
    for (int i = 0; i < 5; ++i)
        messages.FileAnswers.push_back(DataFile()); // asked again after a failed first record
    state.Averaging.AveragingReady = true;

    Recorder recorder(state.Acquisition(), {});
    const measure::ReadingGrid grid = Grid();
    // Makes one record through `click` and notes the bytes it should have left. The number is the
    // count before the click plus one: if r2 fails after r1, r3 is expected as record 2 as well.
    const auto record = [&](int n, const auto &click) {
        clock.Advance(1);
        const int32_t before = recorder.RecordCount;
        const QString comment = QStringLiteral("r%1").arg(n);
        click(comment);
        const QByteArray block =
            measure::RecordBlock(before + 1, comment, grid, 4, state.Recording.Head, clock.Now());
        // The recorder's count decides whether a record must be found in the data file later. Of
        // those not counted, only the first is kept.
        if (recorder.RecordCount > before)
            outcome.CountedRecords += block;
        else if (outcome.Unconfirmed.isEmpty())
            outcome.Unconfirmed = block;
    };
    const auto manual = [&](const QString &comment) {
        recorder.Record(QString(), comment, grid, true);
    };
    for (int n = 1; n <= 3; ++n)
        record(n, manual);
    FlushTempFile(state.Acquisition()); // the report's "Update Now": the visit goes on
    // Records 4 and 5 come after the flush, so they are left to the save at exit or, after a
    // crash, to the next start's recovery.
    recorder.SetMode(RecordMode::Automatic);
    record(4, [&](const QString &comment) {
        recorder.Record(QStringLiteral("1"), comment, grid, true);
    });
    record(5, [&](const QString &comment) { recorder.ClockTick(comment, grid, true); });

    // The rename goes through Qt and not the file layer, so an injector neither counts it nor
    // makes it fail. The settings folder lies elsewhere and stays within reach.
    const QString pulled = DataFolder() + QStringLiteral(".pulled");
    if (ending_ == Ending::StickPulledAtExit)
        QDir().rename(DataFolder(), pulled);
    // A crash skips the whole exit, so the new settings are not saved and the file keeps its old
    // values.
    if (ending_ != Ending::Crash) {
        for (const QString &failure : SaveFilesAtExit(state.MainWindow(), {}))
            Tell(state, failure);
    }
    // The process ends. A dead one leaves its records, their note and a stale lock; this one's
    // lock goes, which a later start cannot tell from a stale one.
    state.TempFile.reset();
    // The folder must be back before the second start, whose recovery adds the waiting records to
    // the data file in it.
    if (ending_ == Ending::StickPulledAtExit)
        QDir().rename(pulled, DataFolder());
    outcome.SettingsAfterExit = TestDir::ReadBytes(SettingsFile());
    for (const ShownMessage &shown : messages.Shown)
        outcome.Told.append(shown.Prompt);
}

void Scenario::SecondStart(ScenarioOutcome &outcome) const
{
    FakeMessages messages;
    FakeClock clock(SecondStartTime);
    TestRun state(AppConfig{4, true, SettingsFolder()}, messages, clock);
    Start(state, *this, false);
    // Read after Start(), so that records recovered by this start are included.
    outcome.DataFile = TestDir::ReadBytes(DataFile());
    outcome.SettingsAfterSecondStart = TestDir::ReadBytes(SettingsFile());
    for (const ShownMessage &shown : messages.Shown)
        outcome.Told.append(shown.Prompt);
}

// Meant for after the injector is gone: it takes in records that a fault kept waiting through both
// starts. The caller must read the data file again, as the outcome's copy is older.
void Scenario::RecoverForVerification() const
{
    RecoverUnflushed(RecordingFolder());
}

// The loops compare settings key by key through this list, so a key that is not in it escapes that
// comparison. It has 18 entries, 8 of them from the four channels.
QList<QPair<QByteArray, QByteArray>> Scenario::Keys()
{
    QList<QPair<QByteArray, QByteArray>> keys;
    for (const char *key :
         {"Project Name", "Experiment Date", "Experimentator", "Measurement File Location"})
        keys.append(qMakePair(QByteArray("Project Info"), QByteArray(key)));
    for (const char *key :
         {"Port Number", "Averaging Number For Calibration", "Averaging Number For Measurement"})
        keys.append(qMakePair(QByteArray("Hardware"), QByteArray(key)));
    keys.append(qMakePair(QByteArray("Window Status"), QByteArray("X")));
    keys.append(qMakePair(QByteArray("Window Status"), QByteArray("Y")));
    for (int c = 0; c < 4; ++c) {
        keys.append(qMakePair(QByteArray("Electrodes Info"), QByteArray(ChannelKey(c).toLatin1())));
        keys.append(
            qMakePair(QByteArray("Calibration Info"), QByteArray(ChannelKey(c).toLatin1())));
    }
    keys.append(qMakePair(QByteArray("Temperature Sensor Calibration Matrix"),
                          QByteArray("Temp Sensor One")));
    return keys;
}

// Searching with the line end in front finds the word only at the start of a line. The line end
// stays with the head: if the match is at 100, the head is the first 102 bytes. Without a record,
// everything is head.
QPair<QByteArray, QByteArray> SplitHead(const QByteArray &data)
{
    const QByteArray first = "\r\n" + measure::RecordWord.toLatin1();
    const qsizetype at = data.indexOf(first);
    return at < 0 ? qMakePair(data, QByteArray()) : qMakePair(data.left(at + 2), data.mid(at + 2));
}

QString HeadDamage(const QByteArray &head)
{
    const QByteArray dashes = measure::DashesLine().toLatin1() + measure::LineEnd;
    if (!head.startsWith(dashes) || !head.endsWith(dashes))
        return QStringLiteral("the head does not begin and end with a dashes line");
    // A single dashes line passes the test above, since it both begins and ends the head; the
    // count catches that, and a head written twice.
    if (head.count("Project Name: ") != 1)
        return QStringLiteral("the head is not there exactly once");
    return {};
}

// Reports extra names only; an expected name that is absent is not noticed here.
QStringList Leftovers(const QString &folder, const QStringList &expected)
{
    QStringList left = TestDir::EntryNames(folder, QDir::AllEntries);
    left.removeIf([&](const QString &name) { return expected.contains(name); });
    return left;
}

// Returns the first damage found, or an empty string. It judges the form of the lines, not their
// values, which the loops compare through Keys().
QString SettingsDamage(const QByteArray &bytes)
{
    QByteArray text = bytes;
    // Blanks after the last line are what an in-place save that could not cut leaves: nothing.
    while (text.endsWith(' '))
        text.chop(1);
    if (text.isEmpty())
        return QStringLiteral("the file is empty");
    if (!text.endsWith("\r\n"))
        return QStringLiteral("the file is cut: its last line has no line end");
    // Without its last line end, "[A]\r\nX=1\r\n" splits into "[A]\r" and "X=1". The last piece
    // thus has no CR, which is why the check below leaves it out.
    const QList<QByteArray> lines = text.chopped(2).split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        if (i + 1 < lines.size() && !line.endsWith('\r'))
            return QStringLiteral("line %1 ends in a bare LF").arg(i + 1);
        const QByteArray content = line.endsWith('\r') ? line.chopped(1) : line;
        // An empty line between others counts as damage too, being neither a header nor a line
        // with "=".
        const bool header = content.startsWith('[') && content.endsWith(']');
        if (!header && !content.contains('='))
            return QStringLiteral("line %1 is neither a section nor a key: %2")
                .arg(i + 1)
                .arg(QString::fromLatin1(content));
    }
    return {};
}

} // namespace korvalen::test

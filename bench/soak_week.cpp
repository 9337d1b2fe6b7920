// A long unattended recording on a simulated clock: the main window's acquisition page records
// automatically once a second while the report window follows the file in its text view
// ("Update &Auto."), on the offscreen platform. Each simulated second the instrument's values
// move on, the page's read tick runs five times (its 200-ms timer), the clock moves one second
// and the window's one-second clock tick runs; then pending events (painting) are served.
// Prints the time per record, the resident memory beside the bytes the report's pages hold,
// and the records in the file against the page's count. Not a test: bench/soak.sh runs it.
// With --report no the report window stays closed (the recording alone, for comparison).
//
//   korvalen_soak_week --dir SCRATCH [--seconds N] [--reads-per-second R] [--report yes|no]
#include "SoakWeekSupport.h"
#include "mainwindow/AcquisitionPage.h"
#include "mainwindow/frmMain.h"
#include "recording/Recorder.h"
#include "report/Report.h"
#include "settings/SettingsStore.h"
#include "support/TestRun.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using namespace korvalen;
using namespace soak;

struct Options
{
    QString Dir;
    qint64 Seconds = 604'800;
    int ReadsPerSecond = 5; // the read timer's 200 ms
    bool FollowReport = true;
};

bool ParseOptions(const QStringList &args, Options &options)
{
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        const QString &name = args[i];
        const QString &value = args[i + 1];
        if (name == QLatin1String("--dir"))
            options.Dir = value;
        else if (name == QLatin1String("--seconds"))
            options.Seconds = value.toLongLong();
        else if (name == QLatin1String("--reads-per-second"))
            options.ReadsPerSecond = value.toInt();
        else if (name == QLatin1String("--report"))
            options.FollowReport = value != QLatin1String("no");
        else
            return false;
    }
    return args.size() % 2 == 1 && !options.Dir.isEmpty() && options.Seconds > 0 &&
           options.ReadsPerSecond > 0;
}

[[noreturn]] void Fail(const char *what)
{
    std::fprintf(stderr, "soak: %s\n", what);
    std::exit(1);
}

// One line of figures; `msPerRecord` over the records since the line before.
void PrintMemory(const char *when, qint64 second, qint64 records, double msPerRecord,
                 const test::TestRun &state)
{
    const double rss = ResidentMiB();
    const double pages = static_cast<double>(state.Report.Pages.ByteSize()) / (1024.0 * 1024.0);
    std::printf("memory %-5s second %6lld records %6lld  rss %6.1f MiB  report pages %6.1f MiB  "
                "rss less pages %5.1f MiB  pages %3d  %.3f ms per record\n",
                when, static_cast<long long>(second), static_cast<long long>(records), rss, pages,
                rss - pages, state.Report.Pages.PageCount(), msPerRecord);
    std::fflush(stdout);
}

// The report window as "&View Data File" opens it in the program.
void OpenReport(test::TestRun &state, frmMain &window, QPointer<report::Report> &report)
{
    AcquisitionPage *page = window.acquisitionPage();
    report::ReportWindowHooks hooks;
    hooks.FlushRecording = [&state] { return FlushTempFile(state.Acquisition()); };
    hooks.Recording = [page] {
        return RecordingStatus{page->IsReading(), page->lblRec()->text() != QLatin1String("0"),
                               page->RecordButtonCaption() == QLatin1String("&Stop")};
    };
    report = new report::Report(state.ReportWindow(), std::move(hooks));
    report->move(window.pos());
    report->show();
}

// "&View Data File", the text view and "Update &Auto.": the report shows the recorded file
// and follows it.
void FollowInReport(frmMain &window, const test::TestRun &state, QPointer<report::Report> &report)
{
    window.cmdPageClicked(2);
    if (!report)
        Fail("the report window did not open");
    report->TabStripClicked(2); // "&Text"
    QAction *updateAuto = report->mnuUpdate(1);
    if (!updateAuto->isEnabled())
        Fail("\"Update &Auto.\" is not enabled");
    updateAuto->trigger(); // flushes and loads the recorded file, then follows it
    while (!report->LoadIdle())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (!state.Report.ReportAutoUpdate || !state.Report.ReportOnDataFile)
        Fail("the report does not follow the recording");
}

int Records(const AcquisitionPage &page)
{
    return page.lblRec()->text().toInt();
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    Options options;
    if (!ParseOptions(args, options))
        Fail("usage: korvalen_soak_week --dir SCRATCH [--seconds N] [--reads-per-second R] "
             "[--report yes|no]");
    // The temporary record file and any per-user file stay in the scratch folder.
    const QDir scratch(options.Dir);
    qputenv("XDG_DATA_HOME", scratch.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", scratch.filePath(QStringLiteral("config")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    SoakMessages messages;
    SoakClock clock;
    test::TestRun state(AppConfig{4, false, options.Dir}, messages, clock);
    // As the program does: every averaging sample lets pending events run.
    state.Averaging.SetYield([] { QCoreApplication::processEvents(); });
    const QString settings = scratch.filePath(QStringLiteral("FourCh.ini"));
    WriteSettings(settings);
    state.Settings = std::make_unique<SettingsStore>(settings);
    state.Settings->LoadSettings(state.Data, 4, options.Dir, clock.Now());

    QPointer<report::Report> report;
    frmMain *shell = nullptr;
    MainWindowHooks hooks;
    hooks.OpenReport = [&] { OpenReport(state, *shell, report); };
    frmMain window(state.MainWindow(), hooks);
    shell = &window;
    window.Load();
    window.show();
    window.tmrTime()->stop(); // the soak runs the clock tick itself, on the simulated clock

    window.cmdPageClicked(0); // "&Measure >"
    if (window.CurrentPage() != 2)
        Fail("the set-up was refused");
    AcquisitionPage *page = window.acquisitionPage();
    page->tmrRead()->stop(); // the soak runs the read tick itself
    MoveValues(state.Data.RawValues, 0);
    while (page->IsBusy()) // the averaging ring fills
        page->ReadTick();

    page->cboAcqr()->setCurrentIndex(1); // "Automatic"
    page->txtTimer()->setText(QStringLiteral("1"));
    const QString dataFile = scratch.filePath(QStringLiteral("week.4ch"));
    messages.Answer = dataFile;
    window.cmdPageClicked(1); // "&Record": the file, its head and record 1
    if (page->RecordButtonCaption() != QLatin1String("&Stop"))
        Fail("automatic recording did not start");
    if (options.FollowReport)
        FollowInReport(window, state, report);

    const int firstRecords = Records(*page);
    PrintMemory("start", 0, firstRecords, 0.0, state);
    qint64 readNs = 0, clockNs = 0, eventNs = 0, simulated = 0;
    QElapsedTimer total, part, interval;
    total.start();
    interval.start();
    int intervalFrom = firstRecords;
    for (qint64 second = 1; second <= options.Seconds && messages.Shown.isEmpty(); ++second) {
        simulated = second;
        MoveValues(state.Data.RawValues, second);
        clock.Advance();
        part.start();
        for (int r = 0; r < options.ReadsPerSecond; ++r)
            page->ReadTick();
        readNs += part.nsecsElapsed();
        part.start();
        window.tmrTimeTick(); // the clock shows the time; the record is due
        clockNs += part.nsecsElapsed();
        part.start();
        QCoreApplication::processEvents(); // painting
        eventNs += part.nsecsElapsed();
        if (second % 21'600 == 0 || second == options.Seconds) {
            const int now = Records(*page);
            const double ms = static_cast<double>(interval.restart()) /
                              static_cast<double>(std::max(1, now - intervalFrom));
            intervalFrom = now;
            PrintMemory(second == 86'400 ? "day" : (second == options.Seconds ? "end" : "at"),
                        second, now, ms, state);
        }
    }
    const double wall = static_cast<double>(total.nsecsElapsed()) / 1e9;
    const int stored = Records(*page);
    const qint64 loopRecords = std::max(1, stored - firstRecords);
    const qint64 reportLast =
        report ? measure::GetPageRange(state.Report.Pages.At(state.Report.LastPage())).last : 0;

    if (report) {
        report->close(); // "&Close"
        delete report.data();
    }
    window.cmdPageClicked(1); // "&Stop"
    window.cmdPageClicked(0); // "< &Back": the flush
    const qint64 inFile = CountRecords(dataFile);

    const auto ms = [&](qint64 ns) {
        return static_cast<double>(ns) / 1e6 / static_cast<double>(loopRecords);
    };
    std::printf("simulated seconds %lld, wall %.1f s\n", static_cast<long long>(simulated), wall);
    std::printf("time per record %.3f ms (read ticks %.3f, clock tick with the record %.3f, "
                "events %.3f)\n",
                wall * 1000.0 / static_cast<double>(loopRecords), ms(readNs), ms(clockNs),
                ms(eventNs));
    std::printf("records: page count %d, in the file %lld", stored, static_cast<long long>(inFile));
    if (options.FollowReport)
        std::printf(", last in the report %lld", static_cast<long long>(reportLast));
    std::printf("\nfile %.1f MiB, messages shown %lld\n",
                static_cast<double>(QFile(dataFile).size()) / (1024.0 * 1024.0),
                static_cast<long long>(messages.Shown.size()));
    // One record a second after the first, which the "&Record" click wrote.
    const bool ok = messages.Shown.isEmpty() && inFile == stored &&
                    (!options.FollowReport || reportLast == stored) &&
                    stored == firstRecords + simulated;
    std::printf("result %s\n", ok ? "ok" : "FAILED");
    return ok ? 0 : 1;
}

// The report window beside the main window as the program wires them, on the set clock: an
// update after the recording moved to another file, or began a new one under the same name,
// shows the file now being recorded, whole and from its own start.
#include "mainwindow/SetupFixture.h"

#include "mainwindow/AcquisitionPage.h"
#include "measurefile/MeasureFormat.h"
#include "recording/Recorder.h"
#include "report/Report.h"

#include <QAction>
#include <QListView>
#include <QPointer>

#include <ostream>
#include <string>
#include <vector>

namespace korvalen::test {
namespace {

struct Move
{
    const char *Name;
    const char *Second; // the file of the second visit
    int FirstRecords, SecondRecords;
    bool Automatic;    // the second visit records automatically and the report follows it
    bool FlushedFirst; // "< &Back" and "&Measure >" after the second visit's records
};

void PrintTo(const Move &move, std::ostream *os)
{
    *os << move.Name;
}

class ReportRecordingTest : public SetupWindowTest, public testing::WithParamInterface<Move>
{
protected:
    void TearDown() override
    {
        delete report.data();
        SetupWindowTest::TearDown();
    }

    // The main window on page 2, its timers stopped (the test runs the ticks), the averaging
    // ring full.
    void Start()
    {
        WriteMeasurableSettings();
        hooks.OpenReport = [this] { OpenReport(); };
        Make();
        window->tmrTime()->stop();
        Measure();
    }

    AcquisitionPage *Page() const { return window->acquisitionPage(); }

    void Measure()
    {
        window->cmdPageClicked(0); // "&Measure >"
        ASSERT_EQ(window->CurrentPage(), 2);
        Page()->tmrRead()->stop();
        while (Page()->IsBusy())
            Page()->ReadTick();
    }

    // The report window as "&View Data File" opens it in the program.
    void OpenReport()
    {
        AcquisitionPage *page = Page();
        report::ReportWindowHooks reportHooks;
        reportHooks.FlushRecording = [this] { return FlushTempFile(state->Acquisition()); };
        reportHooks.Recording = [page] { return page->RecordingStatusNow(); };
        report = new report::Report(state->ReportWindow(), std::move(reportHooks));
        report->show();
    }

    // "&Record" into `name` (the save dialog's answer), then `records` - 1 more: clicks in
    // manual mode, due clock ticks in automatic mode (period 1 s). Each record a second later.
    QString RecordInto(const QString &name, int records, bool automatic)
    {
        const QString path = dir.File(name);
        messages.FileAnswers.push_back(path);
        Page()->cboAcqr()->setCurrentIndex(automatic ? 1 : 0);
        Page()->txtTimer()->setText(QStringLiteral("1"));
        clock.Advance(1);
        window->cmdPageClicked(1);
        for (int n = 2; n <= records; ++n)
            RecordAgain(automatic);
        return path;
    }

    void RecordAgain(bool automatic)
    {
        clock.Advance(1);
        Page()->ReadTick();
        if (automatic)
            window->tmrTimeTick();
        else
            window->cmdPageClicked(1);
    }

    void Trigger(QAction *action)
    {
        ASSERT_TRUE(action->isEnabled()) << action->text().toStdString();
        action->trigger();
        ASSERT_TRUE(QTest::qWaitFor([this] { return report->LoadIdle(); }, 60000));
    }

    // What the pages show, page after page.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> lines;
        for (int p = 0; p < state->Report.Pages.PageCount(); ++p) {
            const measure::Page &page = state->Report.Pages.At(p);
            for (qsizetype i = 0; i < page.LineCount(); ++i)
                lines.push_back(page.Line(i).toStdString());
        }
        return lines;
    }

    // What the pages of `path` show: its lines from the third on, each separator as 200 "-".
    static std::vector<std::string> Expected(const QString &path)
    {
        std::vector<std::string> lines;
        const QList<QByteArray> all = TestDir::ReadBytes(path).split('\n');
        for (qsizetype i = 2; i < all.size(); ++i) {
            const QByteArray line = all[i].chopped(all[i].endsWith('\r') ? 1 : 0);
            if (i + 1 == all.size() && line.isEmpty())
                break;
            lines.push_back(measure::IsSeparator(QByteArrayView(line))
                                ? std::string(200, '-')
                                : QString::fromLatin1(line).toStdString());
        }
        return lines;
    }

    QPointer<report::Report> report;
};

// Regressions: the report read on in the file it had loaded, by its length.
const Move Moves[] = {
    // It went on with the first file, then took the second one's records from the eighth on.
    {"MovedAndFollowedAutomatically", "rec2.4ch", 3, 7, true, false},
    // "The list has been updated." while the first file stayed shown.
    {"MovedAndUpdatedNow", "rec2.4ch", 3, 7, false, false},
    // The new file of the same name was read on from the old file's length: the deleted
    // recording's records 1 to 3, then the new 4 to 10.
    {"BegunAnewUnderTheSameName", "rec1.4ch", 3, 10, false, false},
    // Also once the new file is on the disk, where it may have the deleted file's inode.
    {"BegunAnewAndFlushedUnderTheSameName", "rec1.4ch", 3, 10, false, true},
};

TEST_P(ReportRecordingTest, AnUpdateShowsTheFileNowRecordedWholeUnderItsOwnCaption)
{
    const Move &c = GetParam();
    Start();
    const QString first = RecordInto(QStringLiteral("rec1.4ch"), c.FirstRecords, false);
    window->cmdPageClicked(2); // "&View Data File"
    ASSERT_FALSE(report.isNull());
    Trigger(report->mnuUpdate(0)); // "Update &Now"
    ASSERT_EQ(report->windowTitle().toStdString(), "Report - " + first.toStdString());
    ASSERT_EQ(Shown(), Expected(first));

    window->cmdPageClicked(0); // "< &Back"
    Measure();
    const QString second = RecordInto(QString::fromLatin1(c.Second), c.SecondRecords, c.Automatic);
    if (c.Automatic) {
        Trigger(report->mnuUpdate(1)); // "Update &Auto."
        ASSERT_TRUE(state->Report.ReportAutoUpdate);
        for (int n = 0; n < 3; ++n)
            RecordAgain(true);
    } else {
        if (c.FlushedFirst) {
            window->cmdPageClicked(0);
            Measure();
        }
        Trigger(report->mnuUpdate(0));
    }
    EXPECT_EQ(report->windowTitle().toStdString(), "Report - " + second.toStdString());
    EXPECT_TRUE(state->Report.ReportOnDataFile);
    EXPECT_EQ(Shown(), Expected(second));
    EXPECT_TRUE(messages.Shown.isEmpty()) << messages.LastPrompt().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Recording, ReportRecordingTest, testing::ValuesIn(Moves),
                         [](const testing::TestParamInfo<Move> &info) { return info.param.Name; });

} // namespace
} // namespace korvalen::test

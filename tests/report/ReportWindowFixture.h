// The report window on generated measurement files in a test folder, with scripted messages,
// a set clock, hooks that record what the window asks of the recording, and a watch on the
// chart's drawing.
#pragma once

#include "GeneratedFile.h"
#include "recording/TempRecordFile.h"
#include "report/GraphChart.h"
#include "report/GraphPanel.h"
#include "report/Report.h"
#include "report/frmCommon.h"
#include "support/FakeClock.h"
#include "support/FakeMessages.h"
#include "support/TestDir.h"
#include "support/TestRun.h"

#include <QAction>
#include <QApplication>
#include <QLineSeries>
#include <QListView>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace korvalen::test {

class ReportWindowTest : public ::testing::Test
{
protected:
    void SetUp() override { QStandardPaths::setTestModeEnabled(true); }

    void TearDown() override
    {
        report.reset();
        state.reset();
        // A leaked busy pointer would stay on for the rest of the run.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }

    // The state and the window.
    void Make(int channelCount = 4)
    {
        report.reset();
        state.reset();
        AppConfig config;
        config.ChannelCount = channelCount;
        state = std::make_unique<TestRun>(config, messages, clock);
        state->Data.Project.MeasurementFolder = dir.Path();
        state->Recording.TempFileName = dir.File(QStringLiteral("4chrec.tmp"));
        state->Recording.SetReaderOpen(true);

        report::ReportWindowHooks hooks;
        hooks.FlushRecording = [this] {
            ++flushes;
            return flushWorks &&
                   FlushTempFile(state->Recording.TempFileName, state->Recording.DataFileName);
        };
        hooks.Recording = [this] { return recording; };
        report = std::make_unique<report::Report>(state->ReportWindow(), std::move(hooks));
        draws.clear();
        // Every refill replaces each series once: the first one stands for the drawing.
        QObject::connect(Series(1), &QXYSeries::pointsReplaced, report.get(), [this] {
            draws.append({state->Report.GraphRecords, static_cast<int>(Series(1)->count()),
                          report->BusyWindow() && report->BusyWindow()->isVisible()});
        });
        report::ProgramLauncher launcher;
        launcher.Find = [this](const QString &name) {
            return installed.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
        };
        launcher.Start = [this](const QString &program, const QStringList &, QString &) {
            started.append(program);
            return true;
        };
        launcher.OpenUrl = [this](const QUrl &url) {
            opened.append(url);
            return true;
        };
        report->SetLauncher(launcher);
        report->show();
    }

    QString Write(const QString &name, int records, std::function<QByteArray(int)> comment = {})
    {
        generated::FileOptions options;
        options.Records = records;
        options.Comment = std::move(comment);
        const QString path = dir.File(name);
        EXPECT_TRUE(generated::WriteFile(path, options));
        return path;
    }

    void WaitIdle()
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return report->LoadIdle(); }, 60000));
    }

    // Serves the window's events one turn at a time (a load does one slice a turn) until
    // `done`; false when it never came.
    template <typename Done> static bool RunSlicesUntil(Done done)
    {
        for (int turn = 0; turn < 100000; ++turn) {
            if (done())
                return true;
            QCoreApplication::processEvents();
        }
        return done();
    }

    // "&Open" with the dialog answering `path`, then the load to its end.
    void Open(const QString &path)
    {
        messages.FileAnswers.push_back(path);
        report->mnuFile(0)->trigger();
        WaitIdle();
    }

    // A recorded file of `records` records on the disk, and `waiting` more in the temporary
    // record file.
    QString Record(int records, int waiting)
    {
        const QString path = Write(QStringLiteral("rec.4ch"), records);
        generated::FileOptions options;
        QByteArray pending;
        for (int n = records + 1; n <= records + waiting; ++n)
            pending += generated::RecordBytes(n, options);
        TestDir::WriteBytes(state->Recording.TempFileName, pending);
        state->Recording.DataFileName = path;
        state->Recording.UnflushedRecords = waiting > 0;
        return path;
    }

    // Runs `act` on the modal window of type W once it shows; the window must be closed by
    // `act` (the caller's exec() then returns).
    template <typename W> static void OnModal(std::function<void(W *)> act)
    {
        auto *poll = new QTimer;
        poll->setInterval(10);
        auto tries = std::make_shared<int>(0);
        QObject::connect(poll, &QTimer::timeout, [poll, act, tries] {
            if (auto *window = dynamic_cast<W *>(QApplication::activeModalWidget())) {
                poll->deleteLater();
                poll->stop();
                act(window);
            } else if (++*tries > 500) {
                poll->deleteLater();
                poll->stop();
                ADD_FAILURE() << "no modal window came";
                if (QWidget *other = QApplication::activeModalWidget())
                    other->close();
            }
        });
        poll->start();
    }

    // The chart's series of set `set`, and whether the scroll bar shows in Normal view.
    QLineSeries *Series(int set) const { return report->Graph()->Chart()->Series(set); }
    const report::GraphModel &Chart() const { return report->Graph()->Graph().Model(); }
    bool ScrollShown() const { return !report->Graph()->HScroll()->isHidden(); }

    QString Row(int page, int row) const
    {
        const QAbstractItemModel *model = report->lstData(page)->model();
        return model->index(row, 0).data().toString();
    }
    int Rows(int page) const { return report->lstData(page)->model()->rowCount(); }

    TestDir dir;
    FakeMessages messages;
    FakeClock clock;
    std::unique_ptr<TestRun> state;
    std::unique_ptr<report::Report> report;

    RecordingStatus recording;
    bool flushWorks = true;
    int flushes = 0;
    // Each drawing of the chart: the graph page's records then, the points of set 1 drawn,
    // and whether the busy window showed.
    struct Draw
    {
        int32_t GraphRecords;
        int Points;
        bool Busy;
    };
    QList<Draw> draws;
    QStringList installed;
    QStringList started;
    QList<QUrl> opened;
};

} // namespace korvalen::test

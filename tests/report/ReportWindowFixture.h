// The report window on generated measurement files in a test folder, with scripted messages,
// a set clock and hooks that record what the window asks of the graph and the recording.
#pragma once

#include "GeneratedFile.h"
#include "app/AppState.h"
#include "measurefile/RecordFiles.h"
#include "report/Report.h"
#include "report/frmCommon.h"
#include "support/FakeClock.h"
#include "support/FakeMessages.h"
#include "support/TestDir.h"

#include <QAction>
#include <QApplication>
#include <QListView>
#include <QStandardPaths>
#include <QTabBar>
#include <QTest>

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

    // The state and the window; `graph` fills the graph's hooks (else they stay empty, as
    // before the graph exists).
    void Make(bool graph = true, int channelCount = 4)
    {
        report.reset();
        state.reset();
        AppConfig config;
        config.ChannelCount = channelCount;
        state = std::make_unique<AppState>(config, messages, clock);
        state->Data.Project.MeasurementFolder = dir.Path();
        state->Recording.TempFileName = dir.File(QStringLiteral("4chrec.tmp"));
        state->Report.ReportOpen = true;

        ReportWindowHooks hooks;
        hooks.FlushRecording = [this] {
            ++flushes;
            return flushWorks &&
                   FlushTempFile(state->Recording.TempFileName, state->Recording.DataFileName);
        };
        hooks.Recording = [this] { return recording; };
        if (graph) {
            hooks.InitGraphDraw = [this] { draws.append(state->Report.GraphRecords); };
            hooks.UpdateGraph = [this](int end, int points, bool) {
                updates.append({end, points});
                busyWhileUpdating = report->BusyWindow() && report->BusyWindow()->isVisible();
            };
            hooks.RedrawGraph = [this] { ++redraws; };
            hooks.SetScrollVisible = [this](bool visible) { scrollVisible = visible; };
            hooks.DynUpdate = [this](const std::array<float, 8> &values, int32_t n) {
                dynamic.append({values[0], static_cast<float>(n)});
            };
            hooks.OpenSelector = [this] { ++selectorOpened; };
            hooks.OpenPrint = [this] { printEnabledWindow = report->isEnabled(); };
            hooks.OpenSearch = [this] {
                search = new QWidget;
                search->setAttribute(Qt::WA_DeleteOnClose);
                search->show();
                return search.data();
            };
        }
        report = std::make_unique<Report>(*state, std::move(hooks));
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

    QString Row(int page, int row) const
    {
        const QAbstractItemModel *model = report->lstData(page)->model();
        return model->index(row, 0).data().toString();
    }
    int Rows(int page) const { return report->lstData(page)->model()->rowCount(); }

    TestDir dir;
    FakeMessages messages;
    FakeClock clock;
    std::unique_ptr<AppState> state;
    std::unique_ptr<Report> report;

    RecordingStatus recording;
    bool flushWorks = true;
    int flushes = 0;
    QList<int32_t> draws; // GraphRecords at each InitGraphDraw
    QList<QPair<int, int>> updates;
    bool busyWhileUpdating = false;
    int redraws = 0;
    bool scrollVisible = true;
    QList<QPair<float, float>> dynamic; // channel 1's value and the record number
    int selectorOpened = 0;
    bool printEnabledWindow = true;
    QPointer<QWidget> search;
    QStringList installed;
    QStringList started;
    QList<QUrl> opened;
};

} // namespace korvalen::test

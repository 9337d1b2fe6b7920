// The run ended at every boundary between two calls of the file layer, as a kill leaves it: each
// call in turn is the first that no longer happens, and a write into the measurement file is
// also torn in the middle. Then the program starts again, and that start's recovery can itself
// be ended at each of its boundaries before one more start. Every record that waited is then in
// the measurement file once, whole, in order, under one head, and nothing is left beside it.
#include "FaultPlan.h"
#include "Scenario.h"

#include "measurefile/Fixtures.h"
#include "measurefile/MeasureWriter.h"
#include "recording/TempRecordFile.h"
#include "support/TestDir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

namespace korvalen::test {
namespace {

bool IntoMeasurementFile(fileops::Call, const QByteArray &path)
{
    return path.endsWith(".4ch");
}

CrashPlan::Filter TearIf(bool tear)
{
    return tear ? CrashPlan::Filter(IntoMeasurementFile) : CrashPlan::Filter();
}

std::string Histogram(const std::map<std::string, int> &counts)
{
    std::string text;
    for (const auto &[what, n] : counts)
        text += (text.empty() ? "" : ", ") + what + " " + std::to_string(n);
    return text;
}

// "before write", "in the middle of write": the kind of boundary, without the file.
std::string Boundary(const std::string &endedAt)
{
    return endedAt.substr(0, endedAt.find(" /"));
}

struct ScenarioPass
{
    const char *Name;
    Ending End;
};

void PrintTo(const ScenarioPass &p, std::ostream *os)
{
    *os << p.Name;
}

class CrashLoop : public testing::TestWithParam<ScenarioPass>
{
};

// The program's life of Scenario.h (records, the report's flush, more records, exit or a
// crash or a pulled stick, the next start's recovery) ended at each boundary in turn. The
// record being stored when the run ended was never counted: it may follow the counted ones,
// whole, or be missing.
TEST_P(CrashLoop, EveryCountedRecordIsInTheFileOnceUnderOneHead)
{
    ScratchDir dir;
    const QString root = dir.Path() + QStringLiteral("/lab");
    std::map<std::string, int> boundaries;
    int inFirstRun = 0;
    int inNextStart = 0;
    for (int n = 1;; ++n) {
        bool ended = false;
        for (const bool tear : {false, true}) {
            Scenario scenario(root, GetParam().End);
            ScenarioOutcome got;
            std::string at;
            bool torn = false;
            int firstRunCalls = 0;
            {
                CrashPlan plan(n, TearIf(tear));
                scenario.BetweenStarts = [&] {
                    firstRunCalls = plan.Calls();
                    plan.NextStart();
                };
                got = scenario.Run();
                at = plan.EndedAt();
                torn = plan.Torn();
            }
            if (at.empty())
                break; // past the last boundary
            ended = true;
            if (tear && !torn)
                continue; // no write into the measurement file: the same run as without tearing
            ++boundaries[Boundary(at)];
            ++(n <= firstRunCalls ? inFirstRun : inNextStart);
            SCOPED_TRACE("the run ends " + at + " (call " + std::to_string(n) + ")");

            scenario.RecoverForVerification();
            const QByteArray data = TestDir::ReadBytes(scenario.DataFile());
            const auto [head, records] = SplitHead(data);
            EXPECT_TRUE(records == got.CountedRecords ||
                        records == got.CountedRecords + got.Unconfirmed)
                << records.count("Record ") << " records in the file, "
                << got.CountedRecords.count("Record ") << " counted";
            if (!data.isEmpty()) {
                EXPECT_EQ(HeadDamage(head), QString());
            }
            EXPECT_EQ(Leftovers(scenario.RecordingFolder(), {}), QStringList());
            EXPECT_EQ(Leftovers(scenario.DataFolder(), {QStringLiteral("run1.4ch")}),
                      QStringList());
            if (HasFailure())
                return; // one boundary's story is enough to read
        }
        if (!ended)
            break;
    }
    const int covered = inFirstRun + inNextStart;
    EXPECT_GT(inNextStart, GetParam().End == Ending::Exit ? 0 : 10);
    RecordProperty("Boundaries", covered);
    std::printf("%s: %d boundaries (%d in the first run, %d in the next start): %s\n",
                GetParam().Name, covered, inFirstRun, inNextStart, Histogram(boundaries).c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Endings, CrashLoop,
    testing::Values(ScenarioPass{"Exit", Ending::Exit}, ScenarioPass{"Crash", Ending::Crash},
                    ScenarioPass{"StickPulledAtExit", Ending::StickPulledAtExit}),
    [](const testing::TestParamInfo<ScenarioPass> &info) { return info.param.Name; });

// One flush of a run, ended at each of its boundaries, then each boundary of the recovery that
// follows, then one more start.
struct FlushCase
{
    const char *Name;
    int InFile;      // records in the measurement file before (-1: no file yet, 0: its head)
    int KeptEarlier; // records an earlier flush of the run could not add (its stick was out)
    int Waiting;     // records in the temporary file
    bool StickOut;   // the measurement file's folder is gone during the flush
};

void PrintTo(const FlushCase &c, std::ostream *os)
{
    *os << c.Name;
}

class FlushThenRecovery : public testing::TestWithParam<FlushCase>
{
};

// Records `from` to `to` as the recorder writes them; made once, the loops use them thousands
// of times.
QByteArray Records(int from, int to)
{
    static const QList<QByteArray> blocks = [] {
        measure::HeadFlags flags{true, true};
        QList<QByteArray> made;
        for (int n = 1; n <= 600; ++n)
            made.append(measure::RecordBlock(n, QStringLiteral("r%1").arg(n), CaAndPhGrid(), 4,
                                             flags, FixedNow.addSecs(n)));
        return made;
    }();
    QByteArray bytes;
    for (int n = from; n <= to; ++n)
        bytes += blocks.at(n - 1);
    return bytes;
}

QByteArray Head()
{
    static const QByteArray head = [] {
        measure::HeadFlags flags;
        return measure::HeadLines(CaAndPhModel(), 4, FixedNow, flags);
    }();
    return head;
}

class FlushBench
{
public:
    FlushBench(const QString &root, const FlushCase &c)
        : root_(root)
        , c_(c)
    {
    }
    QString Recording() const { return root_ + QStringLiteral("/local/recording"); }
    QString Stick() const { return root_ + QStringLiteral("/stick"); }
    QString Data() const { return Stick() + QStringLiteral("/run1.4ch"); }
    QByteArray Expected() const
    {
        return Head() + Records(1, std::max(c_.InFile, 0) + c_.KeptEarlier + c_.Waiting);
    }

    // The run up to its flush, which ends at boundary `at`; afterwards the stick is back in.
    // True when the run ended in the middle of a write.
    bool FlushWith(const CrashPlan::Filter &tear, int at, std::string &endedAt)
    {
        QDir(root_).removeRecursively();
        QDir().mkpath(Stick());
        const int before = std::max(c_.InFile, 0);
        if (c_.InFile >= 0)
            TestDir::WriteBytes(Data(), Head() + Records(1, before));
        // The head goes with the first records that wait for a new file.
        QByteArray first = c_.InFile < 0 ? Head() : QByteArray();
        std::optional<TempRecordFile> temp(std::in_place, Recording(), QStringLiteral("4ch"));
        temp->SetTarget(Data());
        if (c_.KeptEarlier > 0) {
            QDir().rename(Stick(), Stick() + QStringLiteral(".out"));
            TestDir::WriteBytes(temp->Path(), first + Records(before + 1, before + c_.KeptEarlier));
            EXPECT_FALSE(temp->Flush(Data()).Added);
            QDir().rename(Stick() + QStringLiteral(".out"), Stick());
            first.clear();
        }
        TestDir::WriteBytes(temp->Path(), first + Records(before + c_.KeptEarlier + 1,
                                                          before + c_.KeptEarlier + c_.Waiting));
        if (c_.StickOut)
            QDir().rename(Stick(), Stick() + QStringLiteral(".out"));
        bool torn = false;
        {
            CrashPlan plan(at, tear);
            const FlushResult result = temp->Flush(Data());
            temp.reset(); // the run is over: a dead one's lock is as good as none
            endedAt = plan.EndedAt();
            torn = plan.Torn();
            if (endedAt.empty()) {
                EXPECT_EQ(result.Added, !c_.StickOut);
            }
        }
        if (c_.StickOut)
            QDir().rename(Stick() + QStringLiteral(".out"), Stick());
        return torn;
    }

private:
    QString root_;
    FlushCase c_;
};

// The files of the recording folder and the stick, to put back as they were.
class Snapshot
{
public:
    Snapshot(const QStringList &folders)
        : folders_(folders)
    {
        for (const QString &folder : folders) {
            for (const QString &name : TestDir::EntryNames(folder, QDir::Files)) {
                const QString path = folder + QLatin1Char('/') + name;
                files_.append({path, TestDir::ReadBytes(path),
                               QFileInfo(path).fileTime(QFile::FileModificationTime)});
            }
        }
    }

    void Restore() const
    {
        for (const QString &folder : folders_) {
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
        }
        for (const File &file : files_) {
            TestDir::WriteBytes(file.Path, file.Bytes);
            QFile f(file.Path);
            f.open(QIODevice::ReadWrite);
            f.setFileTime(file.Modified, QFile::FileModificationTime); // the recovery's order
        }
    }

    // The files, the random part of the temporary files' names left out: runs that leave the
    // same key meet the same recovery.
    QByteArray Key() const
    {
        static const QRegularExpression random(QStringLiteral("4ch[A-Za-z0-9]{6}"));
        QList<QByteArray> entries;
        for (const File &file : files_)
            entries.append(
                QString(file.Path).replace(random, QStringLiteral("4chXXXXXX")).toUtf8() + '\0' +
                file.Bytes);
        std::sort(entries.begin(), entries.end());
        return entries.join('\0');
    }

private:
    struct File
    {
        QString Path;
        QByteArray Bytes;
        QDateTime Modified;
    };
    QStringList folders_;
    QList<File> files_;
};

TEST_P(FlushThenRecovery, EveryRecordArrivesOnceUnderOneHead)
{
    ScratchDir dir;
    FlushBench bench(dir.Path() + QStringLiteral("/lab"), GetParam());
    const QByteArray expected = bench.Expected();
    // One more start, without an end: then every record is there once.
    const auto recoverAndCheck = [&] {
        RecoverUnflushed(bench.Recording());
        const QByteArray data = TestDir::ReadBytes(bench.Data());
        EXPECT_TRUE(data == expected)
            << data.count("Project Name: ") << " heads, " << data.count("Record ")
            << " records in the file; " << expected.count("Record ") << " waited";
        EXPECT_EQ(Leftovers(bench.Recording(), {}), QStringList());
    };

    std::map<std::string, int> boundaries;
    std::set<QByteArray> explored;
    int flushEnds = 0;
    int recoveryEnds = 0;
    for (int f = 1; !HasFailure(); ++f) {
        for (const bool tearFlush : {false, true}) {
            std::string flushAt;
            const bool torn = bench.FlushWith(TearIf(tearFlush), f, flushAt);
            if (flushAt.empty()) {
                recoverAndCheck(); // the flush went through
                EXPECT_GT(flushEnds, 10);
                std::printf("%s: the flush ended at %d boundaries, leaving %zu different sets "
                            "of files; their recoveries ended at %d: %s\n",
                            GetParam().Name, flushEnds, explored.size(), recoveryEnds,
                            Histogram(boundaries).c_str());
                return;
            }
            if (tearFlush && !torn)
                continue; // the same run as without tearing
            ++flushEnds;
            ++boundaries["flush " + Boundary(flushAt)];
            SCOPED_TRACE("the flush ends " + flushAt);
            const Snapshot left({bench.Recording(), bench.Stick()});
            if (!explored.insert(left.Key()).second) {
                recoverAndCheck();
                continue;
            }
            for (int r = 1; !HasFailure(); ++r) {
                std::string recoveryAt;
                for (const bool tearRecovery : {false, true}) {
                    left.Restore();
                    bool torn = false;
                    {
                        CrashPlan plan(r, TearIf(tearRecovery));
                        RecoverUnflushed(bench.Recording());
                        recoveryAt = plan.EndedAt();
                        torn = plan.Torn();
                    }
                    if (recoveryAt.empty() || (tearRecovery && !torn))
                        break;
                    ++recoveryEnds;
                    ++boundaries["recovery " + Boundary(recoveryAt)];
                    SCOPED_TRACE("its recovery ends " + recoveryAt);
                    recoverAndCheck();
                }
                if (recoveryAt.empty()) {
                    recoverAndCheck(); // the recovery went through
                    break;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlushThenRecovery,
    // 160 records take more than one 64 KiB piece of an append.
    testing::Values(FlushCase{"NewFileWithItsHead", -1, 0, 160, false},
                    FlushCase{"IntoAFileWithRecords", 50, 0, 160, false},
                    FlushCase{"KeptRecordsFirst", 10, 20, 160, false},
                    FlushCase{"StickOutRecordsMoveToAKeptFile", -1, 0, 160, true}),
    [](const testing::TestParamInfo<FlushCase> &info) { return info.param.Name; });

} // namespace
} // namespace korvalen::test

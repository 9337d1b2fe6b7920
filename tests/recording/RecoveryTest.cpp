#include "measurefile/Fixtures.h"

#include "faults/FaultPlan.h"
#include "measurefile/MeasureWriter.h"
#include "recording/TempRecordFile.h"
#include "support/TestDir.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace korvalen {
namespace {

using test::CaAndPhGrid;
using test::CaAndPhModel;
using test::FixedNow;
using test::TestDir;

// What a run writes into its temporary file for a new measurement file with `records` records.
QByteArray Recording(int records)
{
    measure::HeadFlags flags;
    QByteArray bytes = measure::HeadLines(CaAndPhModel(), 4, FixedNow, flags);
    for (int n = 1; n <= records; ++n)
        bytes += measure::RecordBlock(n, QString(), CaAndPhGrid(), 4, flags, FixedNow.addSecs(n));
    return bytes;
}

// Records `from` to `to` alone, as a temporary file holds them after the first flush.
QByteArray Records(int from, int to)
{
    measure::HeadFlags flags{true, true};
    QByteArray bytes;
    for (int n = from; n <= to; ++n)
        bytes += measure::RecordBlock(n, QString(), CaAndPhGrid(), 4, flags, FixedNow.addSecs(n));
    return bytes;
}

// A child process records into `folder` and is killed before it can flush: its lock file stays
// behind with the number of a process that no longer runs.
void RecordAndDie(const QString &folder, const QString &data, int records)
{
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        try {
            auto *temp = new TempRecordFile(folder, QStringLiteral("4ch")); // never destroyed
            temp->SetTarget(data);
            measure::HeadFlags flags;
            measure::CreateHeadLines(temp->Path(), CaAndPhModel(), 4, FixedNow, flags);
            for (int n = 1; n <= records; ++n)
                measure::SaveMeasure(temp->Path(), n, QString(), CaAndPhGrid(), 4, flags,
                                     FixedNow.addSecs(n));
        } catch (...) {
            ::_exit(2);
        }
        ::raise(SIGKILL);
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exit code " << WEXITSTATUS(status);
}

TEST(RecoverUnflushed, KilledRunIsAppendedAndALiveOneLeftAlone)
{
    TestDir dir;
    const QString folder = dir.File(QStringLiteral("rec"));
    const QString deadData = dir.File(QStringLiteral("night.4ch"));
    const QString liveData = dir.File(QStringLiteral("today.4ch"));
    RecordAndDie(folder, deadData, 3);
    ASSERT_EQ(TestDir::EntryNames(folder, QDir::Files).size(), 3); // file, lock, note

    TempRecordFile live(folder, QStringLiteral("4ch"));
    live.SetTarget(liveData);
    TestDir::WriteBytes(live.Path(), Recording(1));

    const QList<RecoveredRecording> recovered = RecoverUnflushed(folder);
    ASSERT_EQ(recovered.size(), 1);
    EXPECT_EQ(recovered.first().DataFileName, deadData);
    EXPECT_EQ(recovered.first().Records, 3);
    EXPECT_EQ(RecoveryMessage(recovered.first()),
              QStringLiteral("The recording into ") + deadData +
                  QStringLiteral(" ended unexpectedly. Its 3 unsaved records have been added to "
                                 "the file."));
    EXPECT_EQ(TestDir::ReadBytes(deadData), Recording(3));

    const QString liveName = QFileInfo(live.Path()).fileName();
    EXPECT_EQ(TestDir::EntryNames(folder, QDir::Files),
              QStringList({liveName, liveName + QStringLiteral(".lock"),
                           liveName + QStringLiteral(".note")}));
    EXPECT_EQ(TestDir::ReadBytes(live.Path()), Recording(1));
    EXPECT_FALSE(QFileInfo::exists(liveData));
}

// A run that failed to flush into an unreachable file, went on recording into it and was killed:
// its kept file and its temporary file both wait for the same measurement file.
TEST(RecoverUnflushed, KeptRecordsComeBeforeTheLaterOnesOfTheSameRecording)
{
    TestDir dir;
    const QString folder = dir.File(QStringLiteral("rec"));
    const QString data = dir.File(QStringLiteral("stick/night.4ch"));
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        auto *temp = new TempRecordFile(folder, QStringLiteral("4ch")); // never destroyed
        temp->SetTarget(data);
        TestDir::WriteBytes(temp->Path(), Recording(2));
        if (temp->Flush(data).Added)
            ::_exit(2);
        measure::HeadFlags flags;
        measure::HeadLines(CaAndPhModel(), 4, FixedNow, flags);
        measure::SaveMeasure(temp->Path(), 3, QString(), CaAndPhGrid(), 4, flags,
                             FixedNow.addSecs(3));
        ::raise(SIGKILL);
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exit code " << WEXITSTATUS(status);

    // Still unreachable: both stay, and the user hears of both.
    QList<RecoveredRecording> recovered = RecoverUnflushed(folder);
    ASSERT_EQ(recovered.size(), 2);
    int records = 0;
    for (const RecoveredRecording &r : recovered) {
        EXPECT_FALSE(r.Added);
        EXPECT_EQ(RecoveryMessage(r),
                  QStringLiteral("The ") + QString::number(r.Records) +
                      QStringLiteral(" unsaved records for ") + data +
                      QStringLiteral(" could not be added to it: Cannot open ") + data +
                      QStringLiteral(": No such file or directory. They are kept in ") +
                      r.KeptPath + QLatin1Char('.'));
        EXPECT_TRUE(QFileInfo::exists(r.KeptPath));
        records += r.Records;
    }
    EXPECT_EQ(records, 3);

    QDir().mkpath(dir.File(QStringLiteral("stick")));
    recovered = RecoverUnflushed(folder);
    ASSERT_EQ(recovered.size(), 1);
    EXPECT_TRUE(recovered[0].Added);
    EXPECT_EQ(recovered[0].Records, 3);
    EXPECT_EQ(TestDir::ReadBytes(data), Recording(3));
    EXPECT_EQ(TestDir::EntryNames(folder, QDir::Files), QStringList());
}

struct LeftBehind
{
    const char *Name;
    QByteArray Temp;   // null: the temporary file is gone already
    bool Note;         // the note names the measurement file
    bool TargetFolder; // the measurement file's folder exists
    int Listed;        // records reported
    bool Added;        // reported as added to the measurement file
    bool Kept;         // the temporary file is still there afterwards
    QByteArray DataAfter;
};

void PrintTo(const LeftBehind &c, std::ostream *os)
{
    *os << c.Name;
}

class DeadFiles : public testing::TestWithParam<LeftBehind>
{
};

// Files of a dead run without any lock file: nothing is deleted that is not safely stored.
TEST_P(DeadFiles, AreRecoveredOrKeptOrRemoved)
{
    const LeftBehind &p = GetParam();
    TestDir dir;
    const QString folder = dir.Path();
    const QString temp = dir.File(QStringLiteral("4chQx81Lm.tmp"));
    const QString data = p.TargetFolder ? dir.File(QStringLiteral("run.4ch"))
                                        : dir.File(QStringLiteral("gone/run.4ch"));
    if (!p.Temp.isNull())
        TestDir::WriteBytes(temp, p.Temp);
    if (p.Note)
        TestDir::WriteBytes(TempRecordFile::NotePathOf(temp), data.toUtf8() + '\n');

    const QList<RecoveredRecording> recovered = RecoverUnflushed(folder);
    EXPECT_EQ(recovered.isEmpty() ? 0 : recovered.first().Records, p.Listed);
    if (!recovered.isEmpty()) {
        EXPECT_EQ(recovered.first().Added, p.Added);
        EXPECT_EQ(recovered.first().KeptPath, p.Added ? QString() : temp);
    }
    EXPECT_EQ(QFileInfo::exists(temp), p.Kept);
    EXPECT_EQ(QFileInfo::exists(TempRecordFile::NotePathOf(temp)), p.Kept && p.Note);
    EXPECT_FALSE(QFileInfo::exists(TempRecordFile::LockPathOf(temp)));
    EXPECT_EQ(TestDir::ReadBytes(data), p.DataAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeadFiles,
    testing::Values(LeftBehind{"WithRecords", Recording(2), true, true, 2, true, false,
                               Recording(2)},
                    LeftBehind{"WithoutNote", Recording(2), false, true, 0, true, true, {}},
                    LeftBehind{"TargetUnreachable", Recording(2), true, false, 2, false, true, {}},
                    LeftBehind{"Empty", "", true, true, 0, true, false, {}},
                    LeftBehind{"HeadOnly", Recording(0), true, true, 0, true, false, Recording(0)},
                    LeftBehind{"OnlyTheNote", {}, true, true, 0, true, false, {}}),
    [](const testing::TestParamInfo<LeftBehind> &info) { return info.param.Name; });

// What of an append had reached the measurement file when the run ended, and what the note
// beside the temporary file says about it.
enum class Arrived { Nothing, Half, All, HalfThenZeros, AnEarlierBatch };
enum class Journal { None, AtTheEnd, BeyondTheEnd };

struct ResumeCase
{
    const char *Name;
    int InFile;  // records in the measurement file before the append (-1: no file yet)
    int Waiting; // records in the temporary file (with the head when there was no file)
    Arrived What;
    Journal Line;
    bool Cut; // the bytes that arrived are taken out before the records go in again
};

void PrintTo(const ResumeCase &c, std::ostream *os)
{
    *os << c.Name;
}

class ResumedAppend : public testing::TestWithParam<ResumeCase>
{
};

// A flush or a recovery that was killed in the middle of its append: the next start takes out
// what its note says arrived (a torn record, or all of it) and appends once; it never takes out
// bytes that are not a copy of these records, nor anything at all for a note of the previous
// version, which knows nothing of appends under way.
TEST_P(ResumedAppend, AddsTheRecordsOnceAndTakesOutOnlyTheirCopy)
{
    const ResumeCase &p = GetParam();
    TestDir dir;
    const QString temp = dir.File(QStringLiteral("4chQx81Lm.tmp"));
    const QString data = dir.File(QStringLiteral("run.4ch"));
    const int first = std::max(p.InFile, 0) + 1;
    const QByteArray before = p.InFile < 0 ? QByteArray() : Recording(p.InFile);
    const QByteArray waiting =
        p.InFile < 0 ? Recording(p.Waiting) : Records(first, first + p.Waiting - 1);
    const QByteArray arrived = [&]() -> QByteArray {
        switch (p.What) {
        case Arrived::Nothing:
            return {};
        case Arrived::Half:
            return waiting.left(waiting.size() / 2);
        case Arrived::All:
            return waiting;
        case Arrived::HalfThenZeros: // what a power cut can leave of a file that was growing
            return waiting.left(waiting.size() / 2) + QByteArray(4096, '\0');
        case Arrived::AnEarlierBatch:
            return Records(first - 2, first - 1);
        }
        return {};
    }();
    TestDir::WriteBytes(data, before + arrived);
    TestDir::WriteBytes(temp, waiting);
    QByteArray note = data.toUtf8() + '\n';
    if (p.Line != Journal::None)
        note += "append-from " +
                QByteArray::number(before.size() + (p.Line == Journal::BeyondTheEnd ? 1000 : 0)) +
                '\n';
    TestDir::WriteBytes(TempRecordFile::NotePathOf(temp), note);

    const QList<RecoveredRecording> recovered = RecoverUnflushed(dir.Path());
    ASSERT_EQ(recovered.size(), 1);
    EXPECT_TRUE(recovered[0].Added);
    EXPECT_EQ(recovered[0].Records, p.Waiting);
    const QByteArray after = TestDir::ReadBytes(data);
    EXPECT_EQ(after, before + (p.Cut ? QByteArray() : arrived) + waiting)
        << after.count("Project Name: ") << " heads, " << after.count("Record ") << " records";
    EXPECT_EQ(TestDir::EntryNames(dir.Path(), QDir::Files), QStringList{QStringLiteral("run.4ch")});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResumedAppend,
    testing::Values(
        ResumeCase{"TornInARecord", 2, 3, Arrived::Half, Journal::AtTheEnd, true},
        ResumeCase{"WholeButTheTemporaryFileStillThere", 2, 3, Arrived::All, Journal::AtTheEnd,
                   true},
        ResumeCase{"NothingArrivedYet", 2, 3, Arrived::Nothing, Journal::AtTheEnd, true},
        ResumeCase{"NewFileTornInItsRecords", -1, 3, Arrived::Half, Journal::AtTheEnd, true},
        ResumeCase{"NewFileWithItsHeadAlready", -1, 3, Arrived::All, Journal::AtTheEnd, true},
        ResumeCase{"ZerosAfterAPowerCut", 2, 3, Arrived::HalfThenZeros, Journal::AtTheEnd, true},
        // The note of an earlier flush that could not be renewed: those records stay.
        ResumeCase{"AnEarlierBatchStays", 4, 2, Arrived::AnEarlierBatch, Journal::AtTheEnd, false},
        // The file was replaced after the run ended: the length noted is not where these begin.
        ResumeCase{"FileOtherThanNoted", 2, 3, Arrived::Half, Journal::BeyondTheEnd, false},
        ResumeCase{"NoteOfThePreviousVersionAppendsAsItDid", 2, 3, Arrived::Half, Journal::None,
                   false}),
    [](const testing::TestParamInfo<ResumeCase> &info) { return info.param.Name; });

// Records `from` to `to` written into `path` a block at a time (a week of recording does not
// fit comfortably in memory twice); returns the SHA-1 of all its bytes.
QByteArray WriteRecording(const QString &path, int records)
{
    measure::HeadFlags flags;
    const QByteArray head = measure::HeadLines(CaAndPhModel(), 4, FixedNow, flags);
    // Every block differs from the others by its number; the rest of it may stay the same.
    const QByteArray first = measure::RecordBlock(1, QString(), CaAndPhGrid(), 4, flags, FixedNow);
    const QByteArray rest = first.mid(first.indexOf('\t'));
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QByteArray batch = head;
    for (int n = 1; n <= records; ++n) {
        batch += "Record " + QByteArray::number(n) + rest;
        if (batch.size() > (1 << 20) || n == records) {
            hash.addData(batch);
            out.write(batch);
            batch.clear();
        }
    }
    return hash.result();
}

QByteArray Sha1Of(const QString &path)
{
    QFile in(path);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!in.open(QIODevice::ReadOnly) || !hash.addData(&in))
        return {};
    return hash.result();
}

// A week's recording that a dead run left unflushed, and a start-up recovery that is killed in
// the middle of adding it, twice: the third start adds every record once, under one head.
TEST(RecoverUnflushed, BigRecoveryKilledInTheMiddleOfItsAppendAddsEveryRecordOnce)
{
    test::ScratchDir dir;
    const QString temp = dir.Path() + QStringLiteral("/4chQx81Lm.tmp");
    const QString data = dir.Path() + QStringLiteral("/week.4ch");
    constexpr int Records = 300000;
    const QByteArray expected = WriteRecording(temp, Records);
    const qint64 size = QFileInfo(temp).size();
    TestDir::WriteBytes(TempRecordFile::NotePathOf(temp), data.toUtf8() + '\n');

    const auto intoData = [](fileops::Call call, const QByteArray &path) {
        return call == fileops::Call::Write && path.endsWith(".4ch");
    };
    const qint64 pieces = size >> 16; // the append writes 64 KiB at a time
    for (const qint64 at : {pieces / 2, pieces * 3 / 4}) {
        test::CrashPlan plan(static_cast<int>(at), intoData, intoData);
        RecoverUnflushed(dir.Path());
        ASSERT_TRUE(plan.Torn()) << "the recovery was never killed";
        const qint64 arrived = QFileInfo(data).size();
        EXPECT_GT(arrived, (at - 1) << 16);
        EXPECT_LT(arrived, at << 16);
    }

    const QList<RecoveredRecording> recovered = RecoverUnflushed(dir.Path());
    ASSERT_EQ(recovered.size(), 1);
    EXPECT_TRUE(recovered[0].Added);
    EXPECT_EQ(recovered[0].Records, Records);
    EXPECT_EQ(QFileInfo(data).size(), size);
    EXPECT_EQ(Sha1Of(data), expected);
    EXPECT_EQ(TestDir::EntryNames(dir.Path(), QDir::Files),
              QStringList{QStringLiteral("week.4ch")});
}

} // namespace
} // namespace korvalen

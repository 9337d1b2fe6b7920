#include "Fixtures.h"

#include "measurefile/MeasureWriter.h"
#include "measurefile/RecordFiles.h"
#include "support/TestDir.h"

#include <QDir>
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
    HeadFlags flags;
    QByteArray bytes = HeadLines(CaAndPhModel(), 4, FixedNow, flags);
    for (int n = 1; n <= records; ++n)
        bytes += RecordBlock(n, QString(), CaAndPhGrid(), 4, flags, FixedNow.addSecs(n));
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
            HeadFlags flags;
            CreateHeadLines(temp->Path(), CaAndPhModel(), 4, FixedNow, flags);
            for (int n = 1; n <= records; ++n)
                SaveMeasure(temp->Path(), n, QString(), CaAndPhGrid(), 4, flags,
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
        HeadFlags flags;
        HeadLines(CaAndPhModel(), 4, FixedNow, flags);
        SaveMeasure(temp->Path(), 3, QString(), CaAndPhGrid(), 4, flags, FixedNow.addSecs(3));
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

} // namespace
} // namespace korvalen

#include "measurefile/Fixtures.h"

#include "common/FileOps.h"
#include "common/RunError.h"
#include "measurefile/MeasureWriter.h"
#include "recording/TempRecordFile.h"
#include "support/TestDir.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sys/stat.h>

namespace korvalen {
namespace {

using test::CaAndPhGrid;
using test::CaAndPhModel;
using test::FixedNow;
using test::TestDir;

TEST(TempRecordFile, IsEmptyUniqueLockedAndNamedByTheVariant)
{
    TestDir dir;
    const QString folder = dir.File(QStringLiteral("local/recording"));
    TempRecordFile a(folder, QStringLiteral("4ch"));
    TempRecordFile b(folder, QStringLiteral("4ch"));
    TempRecordFile c(folder, QStringLiteral("8ch"));

    EXPECT_NE(a.Path(), b.Path());
    for (const TempRecordFile *t : {&a, &b}) {
        const QFileInfo info(t->Path());
        EXPECT_EQ(info.absolutePath(), QFileInfo(folder).absoluteFilePath());
        EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("4ch")));
        EXPECT_TRUE(info.exists());
        EXPECT_EQ(info.size(), 0);
        EXPECT_TRUE(QFileInfo::exists(TempRecordFile::LockPathOf(t->Path())));
    }
    EXPECT_TRUE(QFileInfo(c.Path()).fileName().startsWith(QStringLiteral("8ch")));
    // The records wait here before they reach their file: nobody else may read them.
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(TempRecordFile, CleansUpAfterAFlushedRecording)
{
    TestDir dir;
    const QString folder = dir.File(QStringLiteral("rec"));
    const QString data = dir.File(QStringLiteral("run1.4ch"));
    {
        TempRecordFile temp(folder, QStringLiteral("4ch"));
        temp.SetTarget(data);
        EXPECT_EQ(TestDir::ReadBytes(TempRecordFile::NotePathOf(temp.Path())),
                  data.toUtf8() + '\n');
        measure::HeadFlags flags;
        measure::CreateHeadLines(temp.Path(), CaAndPhModel(), 4, FixedNow, flags);
        measure::SaveMeasure(temp.Path(), 1, QString(), CaAndPhGrid(), 4, flags, FixedNow);
        EXPECT_TRUE(FlushTempFile(temp.Path(), data));
    }
    EXPECT_EQ(TestDir::EntryNames(folder, QDir::Files), QStringList());
    EXPECT_TRUE(TestDir::ReadBytes(data).startsWith(QByteArray(150, '-')));
}

// A flush that could not reach the measurement file (a full disk at exit) must not take the
// note with it, or the next start could not tell where the kept records belong.
TEST(TempRecordFile, UnflushedRecordsOutliveTheRunAndAreRecoveredAtTheNextStart)
{
    TestDir dir;
    const QString folder = dir.File(QStringLiteral("rec"));
    const QString data = dir.File(QStringLiteral("run1.4ch"));
    QByteArray unflushed;
    {
        TempRecordFile temp(folder, QStringLiteral("4ch"));
        temp.SetTarget(data);
        measure::HeadFlags flags;
        measure::CreateHeadLines(temp.Path(), CaAndPhModel(), 4, FixedNow, flags);
        measure::SaveMeasure(temp.Path(), 1, QString(), CaAndPhGrid(), 4, flags, FixedNow);
        measure::SaveMeasure(temp.Path(), 2, QString(), CaAndPhGrid(), 4, flags, FixedNow);
        unflushed = TestDir::ReadBytes(temp.Path());
    }
    EXPECT_EQ(TestDir::EntryNames(folder, QDir::Files).size(),
              2); // the file and its note; the lock is gone

    const QList<RecoveredRecording> recovered = RecoverUnflushed(folder);
    ASSERT_EQ(recovered.size(), 1);
    EXPECT_EQ(recovered.first().DataFileName, data);
    EXPECT_EQ(recovered.first().Records, 2);
    EXPECT_EQ(TestDir::ReadBytes(data), unflushed);
    EXPECT_EQ(TestDir::EntryNames(folder, QDir::Files), QStringList());
}

// The next recording's head empties the temporary file: records of the previous recording that
// a failed flush left in it must not be lost, nor keep the new recording from starting.
TEST(TempRecordFile, NewTargetMovesRecordsStillWaitingForThePreviousFileAside)
{
    TestDir dir;
    const QString folder = dir.File(QStringLiteral("rec"));
    const QString unreachable = dir.File(QStringLiteral("gone/second.4ch"));
    const QString third = dir.File(QStringLiteral("third.4ch"));
    QString kept;
    {
        TempRecordFile temp(folder, QStringLiteral("4ch"));
        const QString first = temp.Path();
        temp.SetTarget(unreachable);
        TestDir::WriteBytes(temp.Path(), "Record 1\r\n");
        ASSERT_FALSE(FlushTempFile(temp.Path(), unreachable));

        temp.SetTarget(third);
        EXPECT_NE(temp.Path(), first);
        kept = first.chopped(4) + QStringLiteral("-1.tmp");
        EXPECT_EQ(TestDir::ReadBytes(kept), QByteArray("Record 1\r\n"));
        EXPECT_EQ(TestDir::ReadBytes(TempRecordFile::NotePathOf(kept)),
                  unreachable.toUtf8() + '\n');
        EXPECT_FALSE(QFileInfo::exists(TempRecordFile::LockPathOf(kept)));
        EXPECT_EQ(TestDir::ReadBytes(TempRecordFile::NotePathOf(temp.Path())),
                  third.toUtf8() + '\n');
        EXPECT_FALSE(QFileInfo::exists(first));
    }
    // The next start adds them to their own file.
    QDir().mkpath(dir.File(QStringLiteral("gone")));
    const QList<RecoveredRecording> recovered = RecoverUnflushed(folder);
    ASSERT_EQ(recovered.size(), 1);
    EXPECT_TRUE(recovered[0].Added);
    EXPECT_EQ(TestDir::ReadBytes(unreachable), QByteArray("Record 1\r\n"));
    EXPECT_FALSE(QFileInfo::exists(third));
    EXPECT_EQ(TestDir::EntryNames(folder, QDir::Files), QStringList());
}

// A recording the report flushes while it goes on: records kept after a failed flush come
// before the later ones, whether the file can take them again in this run or only at the next
// start.
TEST(TempRecordFile, FailedFlushKeepsTheRecordsInOrderAndTheNextOneAddsThem)
{
    TestDir dir;
    const QString folder = dir.File(QStringLiteral("rec"));
    const QString data = dir.File(QStringLiteral("stick/run1.4ch"));
    TempRecordFile temp(folder, QStringLiteral("4ch"));
    temp.SetTarget(data);
    const QString first = temp.Path();
    TestDir::WriteBytes(first, "Head\r\nRecord 1\r\n");

    const FlushResult failed = temp.Flush(data);
    EXPECT_FALSE(failed.Added);
    EXPECT_EQ(failed.Cause, QStringLiteral("Cannot open ") + data +
                                QStringLiteral(": No such file or directory"));
    const QString kept = first.chopped(4) + QStringLiteral("-1.tmp");
    EXPECT_EQ(failed.KeptPath, kept);
    EXPECT_EQ(FlushFailureMessage(data, failed),
              QStringLiteral("The records for ") + data +
                  QStringLiteral(" could not be added to it: Cannot open ") + data +
                  QStringLiteral(": No such file or directory. They are kept in ") + kept +
                  QStringLiteral(" and will be added at the next start."));
    EXPECT_NE(temp.Path(), first);
    EXPECT_EQ(TestDir::ReadBytes(kept), QByteArray("Head\r\nRecord 1\r\n"));
    // The recording goes on into the same file and stays recoverable.
    EXPECT_EQ(TestDir::ReadBytes(TempRecordFile::NotePathOf(temp.Path())), data.toUtf8() + '\n');

    // Each failed flush keeps its records in a file of its own, numbered on: a rename is done or
    // not, where adding them to the first kept file could be cut short.
    TestDir::WriteBytes(temp.Path(), "Record 2\r\n");
    const FlushResult again = temp.Flush(data);
    EXPECT_FALSE(again.Added);
    const QString second = first.chopped(4) + QStringLiteral("-2.tmp");
    EXPECT_EQ(again.KeptPath, second);
    EXPECT_EQ(TestDir::ReadBytes(kept), QByteArray("Head\r\nRecord 1\r\n"));
    EXPECT_EQ(TestDir::ReadBytes(second), QByteArray("Record 2\r\n"));

    QDir().mkpath(dir.File(QStringLiteral("stick")));
    TestDir::WriteBytes(temp.Path(), "Record 3\r\n");
    EXPECT_TRUE(temp.Flush(data).Added);
    EXPECT_EQ(TestDir::ReadBytes(data), QByteArray("Head\r\nRecord 1\r\nRecord 2\r\nRecord 3\r\n"));
    for (const QString &path : {kept, second}) {
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_FALSE(QFileInfo::exists(TempRecordFile::NotePathOf(path)));
    }
    EXPECT_FALSE(QFileInfo::exists(temp.Path()));
}

// Fails the calls a test picks.
class PickedFaults final : public fileops::FaultInjector
{
public:
    explicit PickedFaults(std::function<int(fileops::Call, const QByteArray &)> pick)
        : pick_(std::move(pick))
        , previous_(fileops::SetFaultInjector(this))
    {
    }
    ~PickedFaults() override { fileops::SetFaultInjector(previous_); }
    int Before(fileops::Call call, const QByteArray &path) override { return pick_(call, path); }

private:
    std::function<int(fileops::Call, const QByteArray &)> pick_;
    fileops::FaultInjector *previous_;
};

// A flush that failed after its first piece went in, on a file that could not even be cut back
// (an I/O error on both): the records move to a kept file that still tells how far they had
// come, and their next flush takes that piece out before they go in again.
TEST(TempRecordFile, PieceOfAFailedFlushThatStayedIsTakenOutBeforeTheRecordsGoInAgain)
{
    TestDir dir;
    const QString data = dir.File(QStringLiteral("run1.4ch"));
    const QByteArray head = "Head\r\n";
    TestDir::WriteBytes(data, head);
    TempRecordFile temp(dir.File(QStringLiteral("rec")), QStringLiteral("4ch"));
    temp.SetTarget(data);
    measure::HeadFlags flags{true, true};
    QByteArray records;
    for (int n = 1; records.size() <= 1 << 16; ++n)
        records += measure::RecordBlock(n, QString(), CaAndPhGrid(), 4, flags, FixedNow);
    TestDir::WriteBytes(temp.Path(), records);

    FlushResult failed;
    {
        int writes = 0;
        PickedFaults faults([&](fileops::Call call, const QByteArray &path) {
            if (!path.endsWith(".4ch"))
                return 0;
            if (call == fileops::Call::Write)
                return ++writes == 2 ? EIO : 0;
            return call == fileops::Call::Ftruncate ? EIO : 0;
        });
        failed = temp.Flush(data);
    }
    ASSERT_FALSE(failed.Added);
    ASSERT_EQ(TestDir::ReadBytes(data), head + records.left(1 << 16));
    EXPECT_EQ(TestDir::ReadBytes(TempRecordFile::NotePathOf(failed.KeptPath)),
              data.toUtf8() + "\nappend-from " + QByteArray::number(head.size()) + '\n');

    EXPECT_TRUE(temp.Flush(data).Added);
    EXPECT_EQ(TestDir::ReadBytes(data), head + records);
}

struct FlushCase
{
    const char *Name;
    QByteArray DataBefore; // null: no measurement file
    QByteArray Temp;       // null: no temporary file
    bool Named;            // a measurement file name is known
    QByteArray DataAfter;  // null: still no measurement file
};

void PrintTo(const FlushCase &c, std::ostream *os)
{
    *os << c.Name;
}

class Flush : public testing::TestWithParam<FlushCase>
{
};

TEST_P(Flush, AppendsThenDeletesTheTemporaryFile)
{
    const FlushCase &p = GetParam();
    TestDir dir;
    const QString temp = dir.File(QStringLiteral("4chAbc123.tmp"));
    const QString data = dir.File(QStringLiteral("run1.4ch"));
    if (!p.DataBefore.isNull())
        TestDir::WriteBytes(data, p.DataBefore);
    if (!p.Temp.isNull())
        TestDir::WriteBytes(temp, p.Temp);

    EXPECT_TRUE(FlushTempFile(temp, p.Named ? data : QString()));
    EXPECT_FALSE(QFileInfo::exists(temp));
    EXPECT_EQ(QFileInfo::exists(data), !p.DataAfter.isNull());
    EXPECT_EQ(TestDir::ReadBytes(data), p.DataAfter);

    // The second of two flushes in a row finds nothing to do.
    EXPECT_TRUE(FlushTempFile(temp, p.Named ? data : QString()));
    EXPECT_EQ(TestDir::ReadBytes(data), p.DataAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Flush,
    testing::Values(FlushCase{"Appends", "HEAD\r\n", "R1\r\nR2\r\n", true, "HEAD\r\nR1\r\nR2\r\n"},
                    FlushCase{"CreatesTheFile", {}, "H\r\nR\r\n", true, "H\r\nR\r\n"},
                    FlushCase{"EndsEveryLineWithCrLf", {}, "a\nb\r\nc", true, "a\r\nb\r\nc\r\n"},
                    FlushCase{"MissingTempChangesNothing", "HEAD\r\n", {}, true, "HEAD\r\n"},
                    FlushCase{"NoNameDiscardsTheTemp", "HEAD\r\n", "R\r\n", false, "HEAD\r\n"}),
    [](const testing::TestParamInfo<FlushCase> &info) { return info.param.Name; });

} // namespace
} // namespace korvalen

#include "Fixtures.h"

#include "app/common/RunError.h"
#include "measurefile/MeasureWriter.h"
#include "measurefile/RecordFiles.h"
#include "support/TestDir.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace korvalen {
namespace {

using test::CaAndPhGrid;
using test::CaAndPhModel;
using test::FilesIn;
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
        HeadFlags flags;
        CreateHeadLines(temp.Path(), CaAndPhModel(), 4, FixedNow, flags);
        SaveMeasure(temp.Path(), 1, QString(), CaAndPhGrid(), 4, flags, FixedNow);
        EXPECT_TRUE(FlushTempFile(temp.Path(), data));
    }
    EXPECT_EQ(FilesIn(folder), QStringList());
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
        HeadFlags flags;
        CreateHeadLines(temp.Path(), CaAndPhModel(), 4, FixedNow, flags);
        SaveMeasure(temp.Path(), 1, QString(), CaAndPhGrid(), 4, flags, FixedNow);
        SaveMeasure(temp.Path(), 2, QString(), CaAndPhGrid(), 4, flags, FixedNow);
        unflushed = TestDir::ReadBytes(temp.Path());
    }
    EXPECT_EQ(FilesIn(folder).size(), 2); // the file and its note; the lock is gone

    const QList<RecoveredRecording> recovered = RecoverUnflushed(folder);
    ASSERT_EQ(recovered.size(), 1);
    EXPECT_EQ(recovered.first().DataFileName, data);
    EXPECT_EQ(recovered.first().Records, 2);
    EXPECT_EQ(TestDir::ReadBytes(data), unflushed);
    EXPECT_EQ(FilesIn(folder), QStringList());
}

// The next recording's head empties the temporary file: records of the previous recording that
// a failed flush left in it must reach their own file first, or the new recording must not start.
TEST(TempRecordFile, NewTargetSavesRecordsStillWaitingForThePreviousFile)
{
    TestDir dir;
    const QString first = dir.File(QStringLiteral("first.4ch"));
    const QString unreachable = dir.File(QStringLiteral("gone/second.4ch"));
    const QString third = dir.File(QStringLiteral("third.4ch"));
    TempRecordFile temp(dir.File(QStringLiteral("rec")), QStringLiteral("4ch"));
    const QString note = TempRecordFile::NotePathOf(temp.Path());

    temp.SetTarget(unreachable);
    TestDir::WriteBytes(temp.Path(), "Record 1\r\n");
    EXPECT_FALSE(FlushTempFile(temp.Path(), unreachable));
    EXPECT_THROW(temp.SetTarget(third), RunError);
    EXPECT_EQ(TestDir::ReadBytes(temp.Path()), QByteArray("Record 1\r\n"));
    EXPECT_EQ(TestDir::ReadBytes(note), unreachable.toUtf8() + '\n');

    // The same, with a previous file that can take the records.
    TestDir::WriteBytes(temp.Path(), "Record 1\r\nRecord 2\r\n");
    TestDir::WriteBytes(note, first.toUtf8() + '\n');
    temp.SetTarget(third);
    EXPECT_EQ(TestDir::ReadBytes(first), QByteArray("Record 1\r\nRecord 2\r\n"));
    EXPECT_FALSE(QFileInfo::exists(temp.Path()));
    EXPECT_EQ(TestDir::ReadBytes(note), third.toUtf8() + '\n');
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

// Writes that fail half-way: a full disk (a tiny tmpfs; the tests run as root, which ignores
// permissions, so a read-only folder would prove nothing) and a folder that vanished.
#include "Fixtures.h"

#include "common/Helpers.h"
#include "common/RunError.h"
#include "measurefile/MeasureWriter.h"
#include "recording/TempRecordFile.h"
#include "support/SmallDisk.h"
#include "support/TestDir.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace korvalen {
namespace {

using test::CaAndPhGrid;
using test::CaAndPhModel;
using test::FixedNow;
using test::SmallDisk;
using test::TestDir;

// Gives each test a small file system that can really run full. disk_ is mounted inside dir_, so
// it is declared second: it is then built after dir_ and destroyed before it.
class FullDisk : public testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so no test writes to an ordinary
        // folder by mistake.
        if (!disk_.Mounted())
            GTEST_SKIP() << "cannot mount a small tmpfs here";
    }
    QString OnDisk(const QString &name) const { return JoinPath(disk_.Path(), name); }

    TestDir dir_;
    SmallDisk disk_{dir_.File(QStringLiteral("disk"))};
};

// Appends records until one no longer fits, then compares the file with the bytes of the calls
// that succeeded.
TEST_F(FullDisk, SaveMeasureThrowsAndLeavesEveryEarlierRecordWhole)
{
    const QString path = OnDisk(QStringLiteral("run1.4ch"));
    measure::HeadFlags flags;
    measure::CreateHeadLines(path, CaAndPhModel(), 4, FixedNow, flags);
    QByteArray written = TestDir::ReadBytes(path);

    QString error;
    // The upper bound ends the loop if the disk never fills; the assertion after it then reports
    // that.
    for (int n = 1; n < 1000 && error.isEmpty(); ++n) {
        try {
            // When SaveMeasure throws, the addition does not happen, so written holds whole
            // records and nothing of the failed one.
            written += measure::SaveMeasure(path, n, QString(), CaAndPhGrid(), 4, flags, FixedNow);
        } catch (const RunError &e) {
            error = e.Text();
        }
    }
    ASSERT_FALSE(error.isEmpty()) << "the disk never filled";
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("No space left on device"))) << error.toStdString();
    EXPECT_EQ(TestDir::ReadBytes(path), written); // no torn record at the end
    // A second try on the full disk must fail in the same way and again leave the earlier bytes
    // alone.
    EXPECT_THROW(measure::SaveMeasure(path, 999, QString(), CaAndPhGrid(), 4, flags, FixedNow),
                 RunError);
    EXPECT_EQ(TestDir::ReadBytes(path), written);
}

TEST_F(FullDisk, FlushKeepsTheTemporaryFileWhenTheMeasurementFileCannotTakeIt)
{
    const QString data = OnDisk(QStringLiteral("run1.4ch"));
    TestDir::WriteBytes(data, "HEAD\r\n");
    // Lies outside the small disk, so writing the records here succeeds and just the copy into the
    // measurement file runs out of space.
    const QString temp = dir_.File(QStringLiteral("4chAbc123.tmp"));
    QByteArray records;
    measure::HeadFlags flags{true, true};
    // Filler and free page in the head test below add up to 64 KiB, so 128 KiB of records cannot
    // fit.
    for (int n = 1; records.size() < 128 * 1024; ++n)
        records += measure::RecordBlock(n, QString(), CaAndPhGrid(), 4, flags, FixedNow);
    TestDir::WriteBytes(temp, records);

    EXPECT_FALSE(FlushTempFile(temp, data));
    EXPECT_EQ(TestDir::ReadBytes(temp), records);
    // Whatever part of the records was copied before the failure has to be taken off again, back
    // to the six bytes of the head.
    EXPECT_EQ(TestDir::ReadBytes(data), QByteArray("HEAD\r\n"));
}

TEST_F(FullDisk, CreateHeadLinesThrowsAndLeavesNoHalfHead)
{
    // One 4 KiB page stays free; the head needs two, so its first part does get written.
    TestDir::WriteBytes(OnDisk(QStringLiteral("filler")), QByteArray(60 * 1024, 'x'));
    Model m = CaAndPhModel();
    // One byte per character in the file makes the name alone larger than the free 4096 bytes.
    m.Project.ProjectName = QString(6000, QLatin1Char('P'));
    const QString path = OnDisk(QStringLiteral("t.tmp"));
    measure::HeadFlags flags;
    EXPECT_THROW(measure::CreateHeadLines(path, m, 8, FixedNow, flags), RunError);
    // The failed head leaves an empty file behind; it is cut to zero length, not deleted.
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(QFileInfo(path).size(), 0);
}

struct VanishedCase
{
    // Also used as the test's name suffix, so it must be unique and hold just letters, digits or
    // underscores.
    const char *Name;
    void (*Write)(const QString &path);
};

void PrintTo(const VanishedCase &c, std::ostream *os)
{
    *os << c.Name;
}

class VanishedFolder : public testing::TestWithParam<VanishedCase>
{
};

TEST_P(VanishedFolder, WriterThrowsNamingThePath)
{
    TestDir dir;
    const QString folder = dir.File(QStringLiteral("stick"));
    QDir().mkpath(folder);
    const QString path = JoinPath(folder, QStringLiteral("run1.4ch"));
    // Shows that the writer can create the file in this folder, so the later error comes from the
    // missing folder alone.
    GetParam().Write(path); // works while the folder is there
    QDir(folder).removeRecursively();

    try {
        GetParam().Write(path);
        ADD_FAILURE() << "no error for a vanished folder";
    } catch (const RunError &e) {
        // The text starts with the failed step and the path; the system's reason follows.
        EXPECT_TRUE(e.Text().startsWith(QStringLiteral("Cannot open ") + path))
            << e.Text().toStdString();
        EXPECT_TRUE(e.Text().contains(QStringLiteral("No such file or directory")));
    }
    // A writer must not bring the folder back, or data would land in a new directory where the
    // removed one used to be.
    EXPECT_FALSE(QFileInfo::exists(folder));
}

INSTANTIATE_TEST_SUITE_P(
    Writers, VanishedFolder,
    testing::Values(VanishedCase{"SaveMeasure",
                                 [](const QString &path) {
                                     // No head is written first: SaveMeasure creates the file
                                     // itself when there is none.
                                     measure::SaveMeasure(path, 1, QString(), CaAndPhGrid(), 4,
                                                          measure::HeadFlags{}, FixedNow);
                                 }},
                    VanishedCase{"CreateHeadLines",
                                 [](const QString &path) {
                                     measure::HeadFlags flags;
                                     measure::CreateHeadLines(path, CaAndPhModel(), 4, FixedNow,
                                                              flags);
                                 }}),
    [](const testing::TestParamInfo<VanishedCase> &info) { return info.param.Name; });

} // namespace
} // namespace korvalen

// Names that hold no measurement file to read: a FIFO, a device, a folder, and a regular file
// whose line has no end. The report window tells the first ones at once and keeps coming back
// to its events during the last.
#include "ReportWindowFixture.h"

#include "report/ReportLoader.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace korvalen::test {
namespace {

// Regression: a FIFO held the window in open() until a writer came, and a link to /dev/zero
// froze it at full load.
TEST_F(ReportWindowTest, AFifoADeviceOrAFolderIsNotAMeasurementFile)
{
    Make();
    const QString fifo = dir.File(QStringLiteral("fifo.4ch"));
    const QString zero = dir.File(QStringLiteral("zero.4ch"));
    const QString folder = dir.File(QStringLiteral("folder.4ch"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    ASSERT_TRUE(QDir().mkdir(folder));
    for (const QString &path : {folder, fifo, zero}) {
        messages.Clear();
        Open(path);
        ASSERT_EQ(messages.Shown.size(), 1) << path.toStdString();
        EXPECT_EQ(messages.LastPrompt(),
                  QStringLiteral("The file %1 is not a measurement file.").arg(path));
        EXPECT_EQ(messages.Shown.last().Icon(), mb::Exclamation);
        EXPECT_TRUE(report->LoadIdle());
    }
}

// Regression: the rest of a line without an end was read in one step, however long, so the
// window served no event (no ESC, no recording timer) until it was through.
TEST(ReportLoaderStep, ComesBackWithinALineThatHasNoEnd)
{
    TestDir dir;
    generated::FileOptions none;
    none.Records = 0;
    TestDir::WriteBytes(dir.File(QStringLiteral("long.4ch")),
                        generated::HeadBytes(none) +
                            QByteArray(8 * measure::LineReader::MaxSkipPerCall, 'x'));
    ReportState state;
    report::ReportLoader loader(state, dir.File(QStringLiteral("long.4ch")), {}, {});
    ASSERT_TRUE(loader.Open());
    int steps = 1;
    while (loader.Step(60000) == report::LoadStatus::Running)
        ++steps;
    EXPECT_GE(steps, 3); // a step per stretch of about two megabytes
}

} // namespace
} // namespace korvalen::test

// Records that wait for a measurement file which cannot take them (a flush that failed) while the
// next recording begins: they never land in the new file, and the new file is not refused for them.
#include "AcquisitionFixture.h"

#include <QDir>
#include <QFileInfo>

namespace korvalen::test {
namespace {

class AcquisitionFlushTest : public AcquisitionTest
{
protected:
    void SetUp() override
    {
        AcquisitionTest::SetUp();
        Make();
        SetChannel(0, QStringLiteral("Ca"), 1);
        Calibrate(0, 0.0f, {10.0f, 100.0f}, {20.0f, 48.0f});
        source.Values = {34.0f, 0, 0, 0, 0, 0, 0, 0, 750.0f};
    }

    void Visit()
    {
        Enter();
        page->ReadTick();
    }

    // Two records into a file on a stick that is gone, then "< &Back" with a flush that fails
    // and leaves them in the temporary file.
    void RecordForTheVanishedStick()
    {
        Visit();
        AnswerSaveDialog(QStringLiteral("stick/run1.4ch"));
        page->RecordClicked();
        page->RecordClicked();
        ASSERT_EQ(page->lblRec()->text(), QStringLiteral("2"));
        page->Leave();
        firstTemp = state->Recording.TempFileName;
        ASSERT_FALSE(FlushTempFile(firstTemp, stickFile));
        ASSERT_EQ(CountRecords(TestDir::ReadBytes(firstTemp)), 2);
        messages.Clear();
    }

    const QString stickFile = dir.File(QStringLiteral("stick/run1.4ch"));
    QString firstTemp;
};

TEST_F(AcquisitionFlushTest, WaitingRecordsMoveAsideAndTheNextFileGetsOnlyItsOwn)
{
    RecordForTheVanishedStick();
    Visit();
    const QString second = AnswerSaveDialog(QStringLiteral("run2.4ch"));
    page->RecordClicked();
    EXPECT_TRUE(messages.Shown.isEmpty()) << messages.LastPrompt().toStdString();
    EXPECT_EQ(page->lblRec()->text(), QStringLiteral("1"));
    EXPECT_EQ(state->Recording.DataFileName, second);
    EXPECT_NE(state->Recording.TempFileName, firstTemp);

    ASSERT_TRUE(FlushTempFile(state->Recording.TempFileName, state->Recording.DataFileName));
    EXPECT_EQ(CountRecords(TestDir::ReadBytes(second)), 1);
    // The first recording waits beside the temporary files for the next start.
    const QString kept = firstTemp.chopped(4) + QStringLiteral("-1.tmp");
    EXPECT_EQ(CountRecords(TestDir::ReadBytes(kept)), 2);
    EXPECT_EQ(TestDir::ReadBytes(TempRecordFile::NotePathOf(kept)), stickFile.toUtf8() + '\n');
}

// Regression: the new name became the current file before the waiting records had been moved
// out of its way; when that failed, the next flush put the old recording into the refused file.
TEST_F(AcquisitionFlushTest, RefusedFileLeavesTheWaitingRecordsWithTheirOwnFile)
{
    RecordForTheVanishedStick();
    // Their kept file cannot get its note: a folder stands where the note's new copy goes (the
    // tests run as root, so permissions would not stop the write).
    ASSERT_TRUE(QDir().mkpath(firstTemp.chopped(4) + QStringLiteral("-1.tmp.note.new")));
    Visit();
    const QString second = AnswerSaveDialog(QStringLiteral("run2.4ch"));
    page->RecordClicked();
    ASSERT_EQ(messages.Shown.size(), 1);
    EXPECT_TRUE(messages.Shown[0].Prompt.startsWith(QStringLiteral("Unexpected Error - ")));
    EXPECT_EQ(page->lblRec()->text(), QStringLiteral("0"));
    EXPECT_EQ(state->Recording.DataFileName, stickFile);

    FlushTempFile(state->Recording.TempFileName, state->Recording.DataFileName);
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_EQ(CountRecords(TestDir::ReadBytes(state->Recording.TempFileName)), 2);
}

} // namespace
} // namespace korvalen::test

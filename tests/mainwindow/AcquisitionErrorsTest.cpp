// What goes wrong on the acquisition page: a full or vanished folder under the records, a lost
// connection and its return, and a refused averaging number.
#include "AcquisitionFixture.h"

#include "support/SmallDisk.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace korvalen::test {
namespace {

const QString DashesLineEnd = QString(150, QLatin1Char('-')) + QStringLiteral("\r\n");

class AcquisitionErrorsTest : public AcquisitionTest
{
protected:
    void TearDown() override
    {
        AcquisitionTest::TearDown();
        small_.reset(); // after the page has let go of its files there
    }

    // A 64 KiB tmpfs; false when this process may not mount.
    bool MountSmallFolder()
    {
        small_.emplace(dir.File(QStringLiteral("small")));
        return small_->Mounted();
    }

    // Takes every free block of the mounted folder.
    void FillMountedFolder()
    {
        const QByteArray path = (small_->Path() + QStringLiteral("/filler")).toLocal8Bit();
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        const QByteArray block(512, 'x');
        while (::write(fd, block.constData(), static_cast<size_t>(block.size())) > 0) {
        }
        ::close(fd);
    }

    void MakeCaChannel(QString tempFolder = {})
    {
        Make(4, std::move(tempFolder));
        SetChannel(0, QStringLiteral("Ca"), 1);
        Calibrate(0, 0.0f, {10.0f, 100.0f}, {20.0f, 48.0f});
        source.Values = {34.0f, 0, 0, 0, 0, 0, 0, 0, 750.0f};
        Enter();
        page->ReadTick();
    }

    std::optional<SmallDisk> small_;
};

TEST_F(AcquisitionErrorsTest, FullDiskStopsTheRecordingAndKeepsEveryEarlierRecord)
{
    if (!MountSmallFolder())
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    MakeCaChannel(small_->Path());
    AnswerSaveDialog();
    SetAutomatic(QStringLiteral("1"));
    page->RecordClicked();
    ASSERT_EQ(page->lblRec()->text(), QStringLiteral("1"));
    FillMountedFolder();

    // The last page of the file may still take a record or two; the first that does not fit
    // must be reported.
    QByteArray before;
    int stored = 1;
    for (int i = 0; i < 20 && messages.Shown.isEmpty(); ++i) {
        before = TestDir::ReadBytes(state->Recording.TempFileName);
        clock.Advance(1);
        page->ClockTick();
        if (messages.Shown.isEmpty())
            ++stored;
    }
    ASSERT_EQ(messages.Shown.size(), 1);
    const ShownMessage &shown = messages.Shown[0];
    EXPECT_TRUE(shown.Prompt.startsWith(QStringLiteral("Unexpected error - ")))
        << shown.Prompt.toStdString();
    EXPECT_TRUE(shown.Prompt.endsWith(QStringLiteral("\nError location - SaveMeasure")));
    EXPECT_EQ(shown.Icon(), mb::Exclamation);
    EXPECT_EQ(page->lblRec()->text(), QString::number(stored));

    const QByteArray after = TestDir::ReadBytes(state->Recording.TempFileName);
    EXPECT_TRUE(after.startsWith(before));
    EXPECT_EQ(CountRecords(before), stored);
    EXPECT_TRUE(before.endsWith(DashesLineEnd.toLatin1()));

    // Reading and automatic recording are off: no further attempt, no further message.
    EXPECT_FALSE(page->IsReading());
    EXPECT_EQ(page->RecordButtonCaption(), QStringLiteral("&Record"));
    clock.Advance(5);
    page->ClockTick();
    EXPECT_EQ(messages.Shown.size(), 1);
}

TEST_F(AcquisitionErrorsTest, VanishedFolderFailsTheHeadAndTheNextRecordAsksAgain)
{
    const QString folder = dir.File(QStringLiteral("records"));
    QDir().mkpath(folder);
    MakeCaChannel(folder);
    AnswerSaveDialog();
    page->RecordClicked();
    page->RecordClicked();
    page->Leave();
    FlushTempFile(state->Recording.TempFileName, state->Recording.DataFileName);
    QDir(folder).removeRecursively();

    // A new visit: its first record fails, and the count is this file's, not the last one's.
    Enter();
    page->ReadTick();
    AnswerSaveDialog(QStringLiteral("run2.4ch"));
    page->RecordClicked();
    ASSERT_EQ(messages.Shown.size(), 1);
    const ShownMessage &shown = messages.Shown[0];
    EXPECT_TRUE(shown.Prompt.startsWith(QStringLiteral("Unexpected Error - ")))
        << shown.Prompt.toStdString();
    EXPECT_TRUE(shown.Prompt.endsWith(QStringLiteral("\nError location - CreateHeadLines")));
    EXPECT_EQ(page->lblRec()->text(), QStringLiteral("0"));
    EXPECT_FALSE(page->IsReading());

    // A file without its head would be unreadable: the next record starts the file again.
    QDir().mkpath(folder);
    Enter();
    page->ReadTick();
    AnswerSaveDialog(QStringLiteral("run2.4ch"));
    page->RecordClicked();
    EXPECT_EQ(messages.Dialogs.size(), 3);
    EXPECT_EQ(page->lblRec()->text(), QStringLiteral("1"));
}

// Regression: after the reading stopped, "&Record" in Manual mode stored the grid's last values
// as a new record stamped with the time of the click.
TEST_F(AcquisitionErrorsTest, NoRecordWhileReadingIsStopped)
{
    for (const bool automatic : {false, true}) {
        for (const bool connectionLost : {true, false}) {
            SCOPED_TRACE(QStringLiteral("%1, %2")
                             .arg(automatic ? "automatic" : "manual",
                                  connectionLost ? "connection lost" : "error")
                             .toStdString());
            MakeCaChannel();
            if (automatic)
                SetAutomatic(QStringLiteral("5"));
            if (connectionLost) {
                source.StatusValue = 0;
                page->ReadTick();
                source.StatusValue = 1;
            } else {
                page->StopAfterError();
            }
            ASSERT_FALSE(page->IsReading());
            messages.Clear();
            AnswerSaveDialog();

            page->RecordClicked();
            ASSERT_EQ(messages.Shown.size(), 1);
            EXPECT_EQ(messages.Shown[0].Prompt,
                      QStringLiteral("There is no current reading to record."));
            EXPECT_EQ(messages.Shown[0].Icon(), mb::Exclamation);
            EXPECT_TRUE(messages.Dialogs.isEmpty());
            EXPECT_EQ(page->lblRec()->text(), QStringLiteral("0"));
            EXPECT_EQ(page->RecordButtonCaption(), QStringLiteral("&Record"));
            EXPECT_EQ(QFileInfo(state->Recording.TempFileName).size(), 0);
            messages.FileAnswers.clear();
            messages.Clear();
        }
    }
}

TEST_F(AcquisitionErrorsTest, LostConnectionStopsReadingAndItsReturnResumesTheRecording)
{
    MakeCaChannel();
    AnswerSaveDialog();
    SetAutomatic(QStringLiteral("5"));
    page->RecordClicked();

    source.StatusValue = 0;
    page->ReadTick();
    ASSERT_EQ(messages.Shown.size(), 1);
    EXPECT_EQ(messages.Shown[0].Prompt,
              QStringLiteral("There are some problem on connection.\nClick on button Start to "
                             "start reading again."));
    EXPECT_EQ(messages.Shown[0].Icon(), mb::Exclamation);
    EXPECT_FALSE(page->IsReading());
    EXPECT_FALSE(page->tmrRead()->isActive());

    // The grid holds old values meanwhile: they are not recorded as new ones.
    clock.Advance(5);
    page->ClockTick();
    EXPECT_EQ(page->lblRec()->text(), QStringLiteral("1"));
    EXPECT_EQ(page->RecordButtonCaption(), QStringLiteral("&Stop"));

    source.StatusValue = 1;
    source.Values[0] = 48.0f;
    page->OnSourceRestored();
    EXPECT_TRUE(page->IsReading());
    EXPECT_TRUE(page->IsBusy());
    page->ReadTick();
    EXPECT_EQ(Entry(EntryRow::Ppm, 0), QStringLiteral("100.0"));
    clock.Advance(5);
    page->ClockTick();
    EXPECT_EQ(page->lblRec()->text(), QStringLiteral("2"));
    EXPECT_EQ(messages.Shown.size(), 1);
}

// Regression: the connection message used to be shown from inside the read tick, so every
// tick was dropped for as long as the box stayed open, and the grid (and every automatic
// record) kept the values from before the loss after the instrument came back.
TEST_F(AcquisitionErrorsTest, ReadingResumesWhileTheConnectionMessageIsStillOpen)
{
    MakeCaChannel();
    source.StatusValue = 0;
    QString shownWhileOpen;
    messages.OnShow = [&](const test::ShownMessage &) {
        source.StatusValue = 1;
        source.Values[0] = 48.0f;
        page->OnSourceRestored();
        page->ReadTick();
        shownWhileOpen = Entry(EntryRow::Ppm, 0);
    };
    page->ReadTick();
    ASSERT_EQ(messages.Shown.size(), 1);
    EXPECT_EQ(shownWhileOpen, QStringLiteral("100.0"));
    EXPECT_TRUE(page->IsReading());
}

TEST_F(AcquisitionErrorsTest, OnlyAStopForALostConnectionIsUndoneByItsReturn)
{
    MakeCaChannel();
    page->StopAfterError();
    page->OnSourceRestored();
    EXPECT_FALSE(page->IsReading());

    source.StatusValue = 0;
    Enter();
    page->ReadTick();
    ASSERT_FALSE(page->IsReading());
    page->Leave();
    page->OnSourceRestored();
    EXPECT_FALSE(page->IsReading());
}

TEST_F(AcquisitionErrorsTest, AveragingNumberOutsideOneTo32767IsRefused)
{
    for (const char *answer : {"0", "-3", "abc", "40000", "1e9"}) {
        SCOPED_TRACE(answer);
        MakeCaChannel();
        QString shownInBox;
        QObject::connect(page.get(), &AcquisitionPage::MeasureAveragingChanged,
                         [&](const QString &text) { shownInBox = text; });
        messages.PromptAnswers.push_back(QString::fromLatin1(answer));
        page->AverageNumberClicked(QStringLiteral("2"));
        ASSERT_EQ(messages.Shown.size(), 1);
        EXPECT_EQ(messages.Shown[0].Prompt, QStringLiteral("Input not correct."));
        EXPECT_EQ(messages.Shown[0].Icon(), mb::Exclamation);
        EXPECT_EQ(state->Data.Hardware.MeasureAveragingNumber, 2);
        EXPECT_FALSE(page->IsBusy());
        EXPECT_TRUE(shownInBox.isEmpty());
        messages.Clear();
    }
}

TEST_F(AcquisitionErrorsTest, NewAveragingNumberRestartsTheAveraging)
{
    MakeCaChannel();
    QString shownInBox;
    QObject::connect(page.get(), &AcquisitionPage::MeasureAveragingChanged,
                     [&](const QString &text) { shownInBox = text; });
    messages.PromptAnswers.push_back(QStringLiteral(" 7 "));
    page->AverageNumberClicked(QStringLiteral("2"));
    ASSERT_EQ(messages.Prompts.size(), 1);
    EXPECT_EQ(messages.Prompts[0], QStringLiteral("Input new averaging number for the measuring."));
    EXPECT_EQ(state->Data.Hardware.MeasureAveragingNumber, 7);
    EXPECT_EQ(state->Averaging.AveragingNumber, 7);
    EXPECT_EQ(shownInBox, QStringLiteral("7"));
    EXPECT_TRUE(page->IsBusy());
    page->AverageNumberClicked(QStringLiteral("2")); // ignored while the ring fills
    EXPECT_EQ(messages.Prompts.size(), 1);
    page->ReadTick();
    EXPECT_FALSE(page->IsBusy());

    // Cancel and an empty answer change nothing.
    messages.PromptAnswers = {QString(), QStringLiteral("  ")};
    page->AverageNumberClicked(QStringLiteral("2"));
    page->AverageNumberClicked(QStringLiteral("2"));
    EXPECT_EQ(state->Data.Hardware.MeasureAveragingNumber, 7);
    EXPECT_TRUE(messages.Shown.isEmpty());
}

} // namespace
} // namespace korvalen::test

// The exit sequence, the Help menu and the clock.
#include "SetupFixture.h"

#include "common/Helpers.h"
#include "recording/TempRecordFile.h"

#include <QDesktopServices>
#include <QFile>
#include <QLocale>
#include <QTimer>
#include <QUrl>

namespace korvalen::test {
namespace {

// Closes the main window with No and with Yes, opens the help files and ticks the clock, then
// checks what reached the messages, the hooks and the disk. MakeForExit prepares the exit tests:
// it gives a shown window a settings file with a window position, a data file name and a temporary
// file with known bytes. The hooks count into quits and stops, which outlive a remade window, so a
// test that loops resets them or allows for the earlier passes. The help and clock tests call Make
// directly.
class SetupExit : public SetupWindowTest
{
protected:
    // May be called again within a test: Make builds a new state and window, and the data file of
    // the earlier pass is removed. The counters are left as they are.
    void MakeForExit(bool simulation)
    {
        WriteMeasurableSettings();
        QByteArray bytes = SettingsBytes();
        // The settings end with a line break, so the new section starts on its own line. The test
        // of a confirmed exit looks for these two values again in the saved file.
        bytes += "[Window Status]\r\nX=1500\r\nY=750\r\n";
        TestDir::WriteBytes(SettingsPath(), bytes);
        hooks.Quit = [this] { ++quits; };
        hooks.StopInstrumentLink = [this] { ++stops; };
        Make(4, 1, simulation);
        Show();
        dataFile = dir.File(QStringLiteral("run.4ch"));
        // A confirmed exit leaves records here. Removing them lets the next pass compare the file
        // byte for byte, and lets the No test check that none was created.
        QFile::remove(dataFile);
        state->Recording.DataFileName = dataFile;
        // Make must come first, since the window's load sets TempFileName. Known bytes replace
        // whatever the load wrote there.
        TestDir::WriteBytes(state->Recording.TempFileName, "head\r\nrecord 1\r\n");
        messages.Clear();
    }

    int quits = 0;
    int stops = 0;
    QString dataFile;
};

// A false result from close() means that the window refused to close. The settings are read
// beforehand and compared as bytes, so even a harmless rewrite in another form would fail.
TEST_F(SetupExit, NoKeepsEverythingAsItWas)
{
    MakeForExit(true);
    const QByteArray settings = SettingsBytes();
    EXPECT_FALSE(window->close()); // the fake answers with the default button, No
    ASSERT_EQ(messages.Shown.size(), 1);
    EXPECT_EQ(messages.Shown[0].Prompt, QStringLiteral("Are you sure you want to exit?"));
    EXPECT_EQ(messages.Shown[0].Codes, mb::YesNo + mb::Question + mb::DefaultButton2);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->tmrTime()->isActive());
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(SettingsBytes(), settings);
    EXPECT_TRUE(QFile::exists(state->Recording.TempFileName));
    EXPECT_FALSE(QFile::exists(dataFile));
    QFile::remove(state->Recording.TempFileName); // else kept for the next start
}

// Runs in both modes because the instrument link is stopped only outside simulation: stops is 0 in
// the first pass and 1 in the second.
TEST_F(SetupExit, YesSavesTheSettingsFlushesTheRecordsAndEndsOnce)
{
    for (const bool simulation : {true, false}) {
        SCOPED_TRACE(simulation ? "simulation" : "instrument");
        quits = stops = 0;
        MakeForExit(simulation);
        // No Enter follows, so the exit itself has to take the text from the box: "Bea" must
        // replace the "Ann" of the settings file.
        window->txtEntry(3)->setText(QStringLiteral("Bea"));
        // The prepared settings name no averaging number, so the 5 expected in the saved file is
        // the one in force before this 0, which must not be saved.
        window->txtEntry(1)->setText(QStringLiteral("0")); // cannot drive the averaging
        messages.Answers = {mb::Yes};
        EXPECT_TRUE(window->close());
        EXPECT_EQ(quits, 1);
        EXPECT_EQ(stops, simulation ? 0 : 1);

        const QByteArray settings = SettingsBytes();
        for (const char *line :
             {"Project Name=Soil run\r\n", "Experimentator=Bea\r\n",
              "Experiment Date=09:07:03 05.Mar.2026\r\n", "Averaging Number For Measurement=5\r\n",
              "X=1500\r\n", "Y=750\r\n"})
            EXPECT_TRUE(settings.contains(line)) << line << "\n" << settings.toStdString();
        EXPECT_EQ(TestDir::ReadBytes(dataFile), QByteArray("head\r\nrecord 1\r\n"));
        EXPECT_FALSE(QFile::exists(state->Recording.TempFileName));

        // A second close must neither ask again nor call Quit again.
        window->close();
        EXPECT_EQ(messages.Shown.size(), 1) << "the exit runs once";
        EXPECT_EQ(quits, 1);
    }
}

// Regression: a flush that could not reach the measurement file (a stick pulled out, a full
// disk) was silent on "< &Back" and at exit.
TEST_F(SetupExit, FailedFlushIsToldOnBackAndAtExit)
{
    // Back runs first, so quits is still 0 when it is checked, and 1 after the exit pass, without
    // a reset between them.
    for (const bool atExit : {false, true}) {
        SCOPED_TRACE(atExit ? "exit" : "back");
        MakeForExit(true);
        if (!atExit) {
            // The same button leads to page 2 here and back to page 1 further down. The exit pass
            // closes the window from page 1.
            Click(window->cmdPage(0));
            ASSERT_EQ(window->CurrentPage(), 2);
        }
        // The folder "stick" is not created, so opening the file fails as it would with the drive
        // gone.
        const QString stick = dir.File(QStringLiteral("stick/run.4ch"));
        state->Recording.DataFileName = stick;
        const QString temp = state->Recording.TempFileName;
        // The last four characters give way to a numbered ending: "a.tmp" would be kept as
        // "a-1.tmp".
        const QString kept = temp.chopped(4) + QStringLiteral("-1.tmp");
        bool busyWhileShown = false;
        messages.OnShow = [&](const ShownMessage &) {
            // Looked up while the message is on screen, since afterwards the pointer could be
            // restored already. Each message overwrites the value, so it ends up describing the
            // last one.
            busyWhileShown = QApplication::overrideCursor() != nullptr;
        };
        messages.Answers = {mb::Yes};
        if (atExit)
            EXPECT_TRUE(window->close());
        else
            Click(window->cmdPage(0));
        // The callback refers to a local variable of this pass and must not outlive it.
        messages.OnShow = nullptr;

        ASSERT_FALSE(messages.Shown.isEmpty());
        // At exit the question comes before this message, so the last one is taken, not the first.
        const ShownMessage &told = messages.Shown.last();
        EXPECT_EQ(told.Prompt,
                  QStringLiteral("The records for ") + stick +
                      QStringLiteral(" could not be added to it: Cannot open ") + stick +
                      QStringLiteral(": No such file or directory. They are kept in ") + kept +
                      QStringLiteral(" and will be added at the next start."));
        EXPECT_EQ(told.Icon(), mb::Exclamation);
        EXPECT_FALSE(busyWhileShown);
        EXPECT_EQ(TestDir::ReadBytes(kept), QByteArray("head\r\nrecord 1\r\n"));
        // The note beside the kept file names the measurement file that the records belong to.
        EXPECT_EQ(TestDir::ReadBytes(TempRecordFile::NotePathOf(kept)), stick.toUtf8() + '\n');
        // The run must move on to another temporary file, or new records would mix with the kept
        // ones.
        EXPECT_NE(state->Recording.TempFileName, temp);
        EXPECT_EQ(quits, atExit ? 1 : 0);
        EXPECT_EQ(window->CurrentPage(), 1);
        // The kept file and its note are not under the current TempFileName, so TearDown would
        // leave them behind.
        QFile::remove(kept);
        QFile::remove(TempRecordFile::NotePathOf(kept));
        messages.Clear();
    }
}

// Stands in for the desktop's text viewer.
class Viewer : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> Opened;
public Q_SLOTS:
    // Qt calls this slot by its name, given as text to setUrlHandler. A rename here alone still
    // compiles, but the handler is no longer reached.
    void Open(const QUrl &url) { Opened.append(url); }
};

TEST_F(SetupExit, ReadMeOpensThePagesHelpFileOrSaysItCannot)
{
    WriteMeasurableSettings();
    Make();
    Viewer viewer;
    // The handler holds for the whole process and points to a local object, hence the unset at the
    // end of the test.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &viewer, "Open");
    const QString setupHelp = AppFilePath(QStringLiteral("SetupHlp.txt"));
    const QString acquisitionHelp = AppFilePath(QStringLiteral("AcqurHlp.txt"));
    // A help file that is already there is used as it is and stays. Only one made here is deleted
    // at the end.
    const bool created = !QFile::exists(setupHelp);
    if (created)
        TestDir::WriteBytes(setupHelp, "help\n");
    // Must be absent, so that the same menu entry fails on page 2 and shows the message.
    QFile::remove(acquisitionHelp);

    window->mnuHelp(0)->trigger();
    ASSERT_EQ(viewer.Opened.size(), 1);
    EXPECT_EQ(viewer.Opened[0], QUrl::fromLocalFile(setupHelp));
    EXPECT_TRUE(messages.Shown.isEmpty());

    Click(window->cmdPage(0));
    ASSERT_EQ(window->CurrentPage(), 2);
    window->mnuHelp(0)->trigger();
    EXPECT_EQ(viewer.Opened.size(), 1);
    ASSERT_EQ(messages.Shown.size(), 1);
    EXPECT_EQ(messages.Shown[0].Prompt, QStringLiteral("The help file ") + acquisitionHelp +
                                            QStringLiteral(" cannot be opened."));

    int about = 0;
    // Set before Make, which passes the hooks to the new window.
    hooks.ShowAbout = [&] { ++about; };
    Make();
    window->mnuHelp(2)->trigger();
    EXPECT_EQ(about, 1);

    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    if (created)
        QFile::remove(setupHelp);
}

TEST_F(SetupExit, ClockShowsTheTimeWithEnglishMonthsEverySecond)
{
    // With German month names October would read "Okt", so the expected "Oct" shows that the
    // default locale is not used.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    clock.Set(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3)));
    Make();
    EXPECT_EQ(window->tmrTime()->interval(), 1000);
    EXPECT_TRUE(window->tmrTime()->isActive());
    clock.Set(QDateTime(QDate(2026, 10, 30), QTime(14, 0, 9)));
    // Leaves another name in LastRoutine, so that "tmrTime" can only come from the tick.
    state->EnterRoutine(QStringLiteral("SaveMeasure"));
    window->tmrTimeTick();
    EXPECT_EQ(window->panTime()->text(), QStringLiteral("14:00:09 30.Oct.2026"));
    EXPECT_EQ(state->LastRoutine, QStringLiteral("tmrTime"));
    clock.Set(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3)));
    window->tmrTimeTick();
    // The hour has no leading zero, while minutes and seconds do: 9:07:03.
    EXPECT_EQ(window->panTime()->text(), QStringLiteral("9:07:03 05.Mar.2026"));
    // The default locale is process-wide and would otherwise carry over into later tests.
    QLocale::setDefault(QLocale::c());
}

} // namespace
} // namespace korvalen::test

#include "SetupExitTest.moc"

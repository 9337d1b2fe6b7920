// The window load: the settings file on the page, unused channels, the port list, the
// temporary record file and the help panel.
#include "SetupFixture.h"

#include "mainwindow/HelpPanel.h"
#include "mainwindow/HelpTexts.h"

#include <QFileInfo>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

namespace korvalen::test {
namespace {

using SetupLoad = SetupWindowTest;

// WriteSettings() has to come before Make(), because the expectations read what the window took
// from the file while it loaded.
TEST_F(SetupLoad, ShowsTheSettingsAndClearsWhatTheListDoesNotHold)
{
    // The four entries differ on purpose: channel 1 is complete, channel 2 has a type but no
    // calibration, channel 3 pairs an unlisted type with a calibration, and channel 4 is Redox.
    WriteSettings({"[Project Info]", "Project Name=Soil run", "Experimentator=Ann", "[Hardware]",
                   "Averaging Number For Calibration=7", "Averaging Number For Measurement=9",
                   "[Electrodes Info]", ElectrodeEntry("Channel One", "Ca", "CA-1", 1),
                   ElectrodeEntry("Channel Two", "Ca", "CA-2"),
                   ElectrodeEntry("Channel Three", "Bogus", "B-3"),
                   ElectrodeEntry("Channel Four", "Redox", "RX-4"), "[Calibration Info]",
                   CalibrationEntry("Channel One"), CalibrationEntry("Channel Three")});
    Make();

    // Controls sit at fixed offsets from the zero-based channel c: type cboEntry(c), temperature
    // sensor cboEntry(c + 8), serial number txtEntry(c + 4), two further boxes at c + 12 and c +
    // 20, date lblEntry(c + 48). Channel 1 therefore reads 0, 8, 4, 12, 20 and 48.
    EXPECT_EQ(window->cboEntry(0)->currentText(), QStringLiteral("Ca"));
    EXPECT_EQ(window->cboEntry(0)->count(), 27);
    EXPECT_EQ(window->txtEntry(4)->text(), QStringLiteral("CA-1"));
    EXPECT_EQ(window->txtEntry(12)->text(), QStringLiteral("Ag/AgCl"));
    EXPECT_EQ(window->txtEntry(20)->text(), QStringLiteral("R-1"));
    EXPECT_EQ(window->cboEntry(8)->currentIndex(), 1);
    // The load shows the date alone, while a type change that restores an archived calibration
    // shows the time in front of it.
    EXPECT_EQ(window->lblEntry(48)->text(), QStringLiteral("05.Mar.2026"));
    EXPECT_TRUE(window->cmdCalib(0)->isEnabled());
    // Channel 2 has no calibration entry, so the pair is judged by the types and not by existing
    // calibrations.
    EXPECT_TRUE(window->cmdSimult()->isEnabled()) << "two Ca channels make a pair";

    // A type the list does not hold reads as "None", also in the model.
    EXPECT_EQ(window->cboEntry(2)->currentIndex(), 0);
    EXPECT_EQ(window->txtEntry(6)->text(), QStringLiteral("None"));
    EXPECT_EQ(window->txtEntry(14)->text(), QStringLiteral("None"));
    EXPECT_EQ(window->txtEntry(22)->text(), QString());
    EXPECT_EQ(state->Data.Electrodes[2].ElectrodeType, QStringLiteral("None"));
    // The file does hold a calibration for channel 3. It has to be dropped with the type, or the
    // points would stay attached to an electrode that reads "None".
    EXPECT_EQ(state->Data.Calibrations[2].CalibPointCount, 0);
    EXPECT_FALSE(window->cmdCalib(2)->isEnabled());
    EXPECT_FALSE(window->cmdCalib(3)->isEnabled()) << "Redox is never calibrated";

    for (int c = 4; c < MaxChannels; ++c) {
        SCOPED_TRACE(c + 1);
        // An unused channel's type list holds the single entry "None", against 27 entries for a
        // channel in use.
        EXPECT_EQ(window->cboEntry(c)->count(), 1);
        EXPECT_EQ(window->cboEntry(c)->currentText(), QStringLiteral("None"));
        EXPECT_EQ(window->cboEntry(c + 8)->currentText(), QStringLiteral("N/A"));
        EXPECT_EQ(window->txtEntry(c + 12)->text(), QStringLiteral("N/A"));
        EXPECT_EQ(window->lblEntry(c + 48)->text(), QStringLiteral("N/A"));
        // The casts give the braced list one element type; combo box, text box and button pointers
        // together would not let the compiler deduce it.
        for (QWidget *control : {static_cast<QWidget *>(window->cboEntry(c)),
                                 static_cast<QWidget *>(window->cboEntry(c + 8)),
                                 static_cast<QWidget *>(window->txtEntry(c + 4)),
                                 static_cast<QWidget *>(window->txtEntry(c + 12)),
                                 static_cast<QWidget *>(window->txtEntry(c + 20)),
                                 static_cast<QWidget *>(window->cmdCalib(c))})
            EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    }

    EXPECT_EQ(window->txtEntry(0)->text(), QStringLiteral("7"));
    EXPECT_EQ(window->txtEntry(1)->text(), QStringLiteral("9"));
    EXPECT_EQ(window->txtEntry(2)->text(), QStringLiteral("Soil run"));
    EXPECT_EQ(window->txtEntry(3)->text(), QStringLiteral("Ann"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("4-Channel Korvalen: Setup"));
    EXPECT_EQ(window->cmdPage(0)->text(), QStringLiteral("&Measure >"));
    // isHidden() reports an explicit hide, so it gives an answer even while the window itself is
    // not on show.
    EXPECT_TRUE(window->cmdPage(1)->isHidden());
    EXPECT_TRUE(window->cmdPage(4)->isHidden());
    EXPECT_TRUE(window->tmrTime()->isActive());
    // Clearing the unlisted type of channel 3 happens silently, without a message to the user.
    EXPECT_TRUE(messages.Shown.isEmpty());

    const QFileInfo temp(state->Recording.TempFileName);
    EXPECT_TRUE(temp.exists());
    EXPECT_TRUE(temp.fileName().startsWith(QStringLiteral("4ch")));
}

TEST_F(SetupLoad, PortListFollowsThePortNumber)
{
    struct Case
    {
        // The setting is a zero-based list position: 1 selects COM2. One past the end falls back
        // to the last entry, so 5 of 3 gives COM3 and 2 of 1 gives COM1.
        int portSetting, portNumber;
        const char *selected;
        int entries;
    } cases[] = {{1, 3, "Communications Port (COM2)", 3},
                 {5, 3, "Communications Port (COM3)", 3},
                 {2, 1, "Communications Port (COM1)", 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.portSetting << " of " << c.portNumber);
        WriteSettings({"[Hardware]", "Port Number=" + QByteArray::number(c.portSetting)});
        // The counter starts anew in each pass and the hook is set before Make(), so the expected
        // 1 counts the enumerations of that load alone.
        int enumerated = 0;
        hooks.EnumeratePorts = [&] { ++enumerated; };
        Make(4, c.portNumber);
        EXPECT_EQ(enumerated, 1);
        EXPECT_EQ(window->cboEntry(16)->count(), c.entries);
        EXPECT_EQ(window->cboEntry(16)->currentText(), QString::fromLatin1(c.selected));
    }
}

TEST_F(SetupLoad, HelpPanelCoversTheUnusedColumnsOnlyInTheFourChannelVariant)
{
    Make(4);
    HelpPanel *help = window->helpPanel();
    EXPECT_TRUE(help->isVisibleTo(window.get()));
    // The panel spans x 339 to 626 and y 97 to 340, as a QRect's right and bottom edges are its
    // start plus its size minus one.
    EXPECT_EQ(help->geometry(), QRect(339, 97, 288, 244));
    // Every control of channels 5 to 8 lies behind the panel.
    for (int c = 4; c < MaxChannels; ++c) {
        for (QWidget *control : {static_cast<QWidget *>(window->cboEntry(c)),
                                 static_cast<QWidget *>(window->txtEntry(c + 20)),
                                 static_cast<QWidget *>(window->lblEntry(c + 48)),
                                 static_cast<QWidget *>(window->cmdCalib(c))}) {
            // A control's own geometry is relative to its parent, so it is mapped to the central
            // widget before being compared with the panel's rectangle.
            const QRect place(control->mapTo(window->centralWidget(), QPoint(0, 0)),
                              control->size());
            EXPECT_TRUE(help->geometry().contains(place)) << control->objectName().toStdString();
        }
    }

    QTextEdit *text = help->txtRTX();
    EXPECT_TRUE(text->isReadOnly());
    // QTextEdit gives its paragraphs back separated by a bare line feed, hence the replacement in
    // the expected text.
    EXPECT_EQ(text->toPlainText(), HelpText(1).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    QTextCursor cursor(text->document());
    // charFormat() describes the character before the cursor. The first bold run, "4-Channel
    // Analyzer ", is 19 characters long, so position 5 tests inside it and position 25 after it.
    cursor.setPosition(5);
    EXPECT_TRUE(cursor.charFormat().fontWeight() >= QFont::Bold);
    cursor.setPosition(25);
    EXPECT_LT(cursor.charFormat().fontWeight(), QFont::Bold);
    EXPECT_FALSE(text->textCursor().hasSelection());

    Make(8);
    // The panel is fetched again because the pointers above belong to the four-channel window.
    EXPECT_FALSE(window->helpPanel()->isVisibleTo(window.get()));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("8-Channel Korvalen: Setup"));
    for (int c = 0; c < MaxChannels; ++c)
        EXPECT_TRUE(window->cboEntry(c)->isEnabled()) << c + 1;
}

TEST_F(SetupLoad, InputControlsCarryAccessibleNames)
{
    Make(8);
    EXPECT_EQ(window->txtEntry(2)->accessibleName(), QStringLiteral("Project Name:"));
    EXPECT_EQ(window->cboEntry(16)->accessibleName(), QStringLiteral("Port Setting:"));
    EXPECT_EQ(window->txtEntry(5)->accessibleName(), QStringLiteral("S/N channel 2"));
    EXPECT_EQ(window->cboEntry(15)->accessibleName(), QStringLiteral("Temp. Sensor channel 8"));
    // A set keeps one copy of equal names, so its size matches the number of controls only if no
    // two share a name.
    QSet<QString> names;
    for (int i = 0; i < SetupPage::TextEntryCount; ++i)
        names.insert(window->txtEntry(i)->accessibleName());
    for (int i = 0; i < SetupPage::ComboEntryCount; ++i)
        names.insert(window->cboEntry(i)->accessibleName());
    EXPECT_EQ(names.size(), SetupPage::TextEntryCount + SetupPage::ComboEntryCount)
        << "every input control is found by a name of its own";
    // A single nameless control would still count as one distinct entry and pass the size check,
    // so the empty name is ruled out separately.
    EXPECT_FALSE(names.contains(QString()));
}

} // namespace
} // namespace korvalen::test

// The readings grid: its texts on entry and after a read tick on a fixed source.
#include "AcquisitionFixture.h"

#include "widgets/WindowHelpers.h"

#include <QKeyEvent>
#include <QTimer>

namespace korvalen::test {
namespace {

// Drives an AcquisitionPage through entry, read ticks and key presses, and compares its labels,
// colours, heading and busy pointer with fixed expectations. Each test first calls Make to build
// the page; the tests that look at readings then set up channels, call Enter and step ReadTick by
// hand, so none of them waits for the page's own timer. Inputs come from the fixture's fixed
// source, which makes every expected text computable from the calibration points. The two grid
// tests hold their cells in tables of Expected and look each one up by row and channel.
const QColor Blue(0, 0, 192);
// A converted value is shown in this colour only while its conversion fails; EntryColour reads it
// back from the label's palette.
const QColor Red(192, 0, 0);

// One cell of the grid and its text. Channel counts from 0, so 3 is the fourth channel. An empty
// Text means a blank cell, which is a different result from "N/A".
struct Expected
{
    EntryRow Row;
    int Channel;
    const char *Text;
};

// Covers which units a channel offers before any reading: "Ca" has ppm and mol/l but no pH, "H
// (pH)" has pH only, and "Redox" has neither. Offered cells start at "0" and the others say "N/A".
// Channel 2 is left without a type on purpose: its measured cells stay blank instead of showing
// "0".
TEST_F(AcquisitionTest, EntryShowsEachKindOfChannel)
{
    Make();
    SetChannel(0, QStringLiteral("Ca"), 1, QStringLiteral("CA-01"), QStringLiteral("Ag/AgCl"),
               QStringLiteral("R-7"));
    SetChannel(1, QStringLiteral("H (pH)"), 0, QStringLiteral("PH-02"));
    SetChannel(3, QStringLiteral("Redox"), 2);
    Enter();

    const std::vector<Expected> cases{
        {EntryRow::Type, 0, "Ca"},
        {EntryRow::Serial, 0, "CA-01"},
        {EntryRow::MilliVolts, 0, "0"},
        {EntryRow::PH, 0, "N/A"},
        {EntryRow::Ppm, 0, "0"},
        {EntryRow::MolPerLitre, 0, "0"},
        {EntryRow::Sensor, 0, "1"},
        {EntryRow::Temperature, 0, "0"},
        {EntryRow::RefType, 0, "Ag/AgCl"},
        {EntryRow::RefSerial, 0, "R-7"},
        {EntryRow::Type, 1, "H (pH)"},
        {EntryRow::PH, 1, "0"},
        {EntryRow::Ppm, 1, "N/A"},
        {EntryRow::MolPerLitre, 1, "N/A"},
        {EntryRow::Sensor, 1, "None"},
        {EntryRow::Temperature, 1, "N/A"},
        {EntryRow::RefType, 1, "None"},
        {EntryRow::Type, 2, "None"},
        {EntryRow::Serial, 2, "N/A"},
        {EntryRow::Sensor, 2, "N/A"},
        {EntryRow::RefType, 2, "None"},
        {EntryRow::RefSerial, 2, "N/A"},
        {EntryRow::MilliVolts, 2, ""},
        {EntryRow::PH, 2, ""},
        {EntryRow::Ppm, 2, ""},
        {EntryRow::MolPerLitre, 2, ""},
        {EntryRow::Temperature, 2, ""},
        {EntryRow::PH, 3, "N/A"},
        {EntryRow::Ppm, 3, "N/A"},
        {EntryRow::MolPerLitre, 3, "N/A"},
        {EntryRow::Sensor, 3, "2"},
        {EntryRow::MilliVolts, 3, "0"},
    };
    // EXPECT lets the loop go on after a mismatch, so one run lists every wrong cell; the label
    // index in the message tells which one it was.
    for (const Expected &e : cases)
        EXPECT_EQ(Entry(e.Row, e.Channel), QString::fromUtf8(e.Text))
            << "lblEntry(" << EntryIndex(e.Row, e.Channel) << ")";
    EXPECT_EQ(EntryColour(EntryRow::Ppm, 0), Blue);
    EXPECT_EQ(page->txtInfo(0)->text(), QStringLiteral("Lake survey"));
    EXPECT_EQ(page->txtInfo(1)->text(), QStringLiteral("J. Doe"));
    EXPECT_EQ(page->lblRec()->text(), QStringLiteral("0"));
    // The 4-channel variant never fills channels 5 to 8; the help panel lies over them.
    EXPECT_FALSE(page->lblEntry(EntryIndex(EntryRow::Type, 4))->isVisibleTo(page.get()));

    // Reading has started: a busy pointer until the first fill, the heading red.
    EXPECT_TRUE(page->IsReading());
    EXPECT_TRUE(page->IsBusy());
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(page->tmrRead()->isActive());
    EXPECT_EQ(page->tmrRead()->interval(), 200);
}

// Each channel isolates one rule of formatting or conversion, so a failing cell points to its
// cause. Calibration has to be in place before ReadTick, because the tick converts the source's
// millivolts with it.
TEST_F(AcquisitionTest, ReadTickFormatsEveryUnitAndItsLimits)
{
    Make(8);
    // Redox channels show mV only, which isolates the mV limits.
    SetChannel(0, QStringLiteral("Redox"));
    SetChannel(1, QStringLiteral("Redox"));
    SetChannel(2, QStringLiteral("Redox"), 1);
    // Reads 30 mV, exactly the first standard: 40.078 ppm, shown as "40.1". Divided by the molar
    // mass 40.078 g/mol and by 1000 mg/g, that gives "1.00E-03" mol/l.
    SetChannel(3, QStringLiteral("Ca"));
    Calibrate(3, 0.0f, {40.078f, 400.78f}, {30.0f, 90.0f}); // ppm standards
    // The opposite direction: 10 mV is the first standard, 0.05 mol/l, and 0.05 * 40.078 * 1000
    // gives "2003.9" ppm.
    SetChannel(4, QStringLiteral("Ca"));
    Calibrate(4, 1.0f, {0.05f, 0.5f}, {10.0f, 40.0f}); // mol/l standards
    SetChannel(5, QStringLiteral("Ca"));
    Calibrate(5, 0.0f, {1.0f, 10.0f}, {30.0f, 30.0f}); // equal potentials: no slope
    // The two points give a slope of (0 - 177) / (7 - 4) = -59 mV per pH. At 600 mV the pH is 7 -
    // 600 / 59, shown as "-3.17".
    SetChannel(6, QStringLiteral("H (pH)"));
    Calibrate(6, 0.0f, {4.0f, 7.0f}, {177.0f, 0.0f});
    // The first eight values belong to channels 0 to 7 by position. Channel 7 has no type, so its
    // mV cell must stay blank even though its slot has a value.
    source.Values = {0.005f, 12345.6f, 0.0f, 30.0f, 10.0f, 50.0f, 600.0f, 0.0f, 750.0f};
    Enter();
    page->ReadTick();

    EXPECT_FALSE(page->IsBusy());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The mV cells show both ends of the plain format: 0.005 and 12345.6 switch to exponents,
    // while an exact 0 stays "0.0" although it is smaller than 0.005.
    const std::vector<Expected> cases{
        {EntryRow::MilliVolts, 0, "5.00E-03"},
        {EntryRow::MilliVolts, 1, "1.23E+04"},
        {EntryRow::MilliVolts, 2, "0.0"},
        {EntryRow::PH, 0, "N/A"},
        {EntryRow::Ppm, 1, "N/A"},
        {EntryRow::Temperature, 2, "24.6"},
        {EntryRow::Ppm, 3, "40.1"},
        {EntryRow::MolPerLitre, 3, "1.00E-03"},
        {EntryRow::Ppm, 4, "2003.9"},
        {EntryRow::MolPerLitre, 4, "5.00E-02"},
        {EntryRow::Ppm, 5, "Error"},
        {EntryRow::MolPerLitre, 5, "Error"},
        {EntryRow::PH, 6, "-3.17"},
        {EntryRow::Ppm, 6, "N/A"},
        {EntryRow::MilliVolts, 7, ""},
    };
    for (const Expected &e : cases)
        EXPECT_EQ(Entry(e.Row, e.Channel), QString::fromUtf8(e.Text))
            << "lblEntry(" << EntryIndex(e.Row, e.Channel) << ")";
    EXPECT_EQ(EntryColour(EntryRow::Ppm, 3), Blue);
    EXPECT_EQ(EntryColour(EntryRow::Ppm, 5), Red);
    EXPECT_EQ(EntryColour(EntryRow::MolPerLitre, 5), Red);
    EXPECT_EQ(EntryColour(EntryRow::PH, 6), Blue); // a negative pH is a value, not an error

    // A channel whose conversion recovers turns blue again.
    state->Data.Calibrations[5].CalibMilliVolts[1] = 90.0f;
    // The changed potential takes effect without a new Enter, since the tick reads the calibration
    // afresh. The points now lie at 30 and 90 mV, so the 50 mV input has a slope to convert with.
    page->ReadTick();
    EXPECT_EQ(EntryColour(EntryRow::Ppm, 5), Blue);
}

// Regression: a Ca record whose molar mass field read "N/A" (so 0) showed and recorded "INF" in
// mol/l.
TEST_F(AcquisitionTest, AMissingMolarMassGivesErrorForTheOtherUnit)
{
    Make(4);
    SetChannel(0, QStringLiteral("Ca"));
    Calibrate(0, 0.0f, {40.078f, 400.78f}, {30.0f, 90.0f});
    // Has to come after SetChannel, which fills in the molar mass from the type. The standards are
    // in ppm, so ppm needs no mass and still shows "40.1"; only the step to mol/l would divide by
    // zero.
    state->Data.Electrodes[0].MolarMass = 0.0f;
    source.Values = {30.0f, 750.0f};
    Enter();
    page->ReadTick();
    EXPECT_EQ(Entry(EntryRow::Ppm, 0), QStringLiteral("40.1"));
    EXPECT_EQ(Entry(EntryRow::MolPerLitre, 0), QStringLiteral("Error"));
}

// Each tick swaps the heading's colour, starting from red on entry. The stop is made while the
// heading is red, so the black seen afterwards comes from the stop and not from the blinking.
TEST_F(AcquisitionTest, HeadingBlinksWhileReadingAndTurnsBlackWhenStopped)
{
    Make();
    SetChannel(0, QStringLiteral("Redox"));
    Enter();
    const auto heading = [&] { return page->HeadingColour(); };
    // Red as dark as it must be to read on the page's light grey.
    const QColor background = page->palette().color(QPalette::Window);
    // ReadableOn may darken the colour to suit the background, so the limits below only require a
    // result that is still plainly red: a strong red part, with green and blue equal and small.
    const QColor red = ReadableOn(Qt::red, background);
    EXPECT_GT(red.red(), 150);
    EXPECT_EQ(red.green(), red.blue());
    EXPECT_LT(red.green(), 40);
    EXPECT_EQ(heading(), red);
    page->ReadTick();
    EXPECT_EQ(heading(), QColor(Qt::black));
    page->ReadTick();
    EXPECT_EQ(heading(), red);
    page->SetReading(false);
    EXPECT_EQ(heading(), QColor(Qt::black));
    EXPECT_FALSE(page->tmrRead()->isActive());
}

} // namespace
} // namespace korvalen::test

namespace korvalen::test {
namespace {

// Delivers a key press straight to the widget, without needing focus or an active window.
// sendEvent handles it before returning and does not take ownership, so the event can live on the
// stack and the caller can check the result at once.
void Type(QWidget *target, Qt::Key key, const QString &text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
}

TEST_F(AcquisitionTest, KeysOfThePeriodAndInformationBoxes)
{
    Make();
    Enter();
    page->cboAcqr()->setCurrentIndex(1);
    int enters = 0;
    QObject::connect(page.get(), &AcquisitionPage::PeriodEnterPressed, [&] { ++enters; });

    QLineEdit *period = page->txtTimer();
    // All six presses carry the same unknown key code, so only their text can decide what is
    // accepted: the digits stay and "a", "-" and the space are dropped, giving "125".
    for (const char *ch : {"1", "a", "2", "-", " ", "5"})
        Type(period, Qt::Key_unknown, QString::fromLatin1(ch));
    EXPECT_EQ(period->text(), QStringLiteral("125"));
    Type(period, Qt::Key_Backspace, QStringLiteral("\b"));
    EXPECT_EQ(period->text(), QStringLiteral("12"));
    // Return has to raise the signal once without its "\r" ending up in the period.
    Type(period, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(period->text(), QStringLiteral("12"));

    for (int i = 0; i < 2; ++i) {
        QLineEdit *info = page->txtInfo(i);
        const QString before = info->text();
        Type(info, Qt::Key_X, QStringLiteral("x"));
        Type(info, Qt::Key_Backspace, QStringLiteral("\b"));
        Type(info, Qt::Key_Delete);
        EXPECT_EQ(info->text(), before);
    }
}

TEST_F(AcquisitionTest, EveryInputControlHasAnAccessibleName)
{
    Make();
    const QList<QWidget *> inputs = page->findChildren<QWidget *>();
    int checked = 0;
    for (QWidget *w : inputs) {
        // findChildren also returns labels, buttons and nested parts; only line edits and combo
        // boxes are checked here.
        if (!qobject_cast<QLineEdit *>(w) && !qobject_cast<QComboBox *>(w))
            continue;
        if (qobject_cast<QComboBox *>(w->parentWidget()))
            continue; // a list's own edit part
        ++checked;
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
        // An ampersand marks the shortcut letter in Qt captions such as "&Record" and must not end
        // up in a spoken name.
        EXPECT_FALSE(w->accessibleName().contains(QLatin1Char('&')));
    }
    // Keeps the loop from passing without having checked anything, and makes a newly added input
    // show up here.
    EXPECT_EQ(checked, 5); // txtInfo(0), txtInfo(1), cboAcqr, txtTimer, txtComment
    // The spoken name counts channels from 1, while the index used here counts from 0.
    EXPECT_EQ(page->lblEntry(EntryIndex(EntryRow::Serial, 1))->accessibleName(),
              QStringLiteral("S/N channel 2"));
}

} // namespace
} // namespace korvalen::test

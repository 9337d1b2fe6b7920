// What a screen reader hears of the readings grid and the record count: each label's caption
// and the value on screen, as its name.
#include "AcquisitionFixture.h"

#include "support/Heard.h"
#include "widgets/KeyboardReach.h"
#include "widgets/WindowHelpers.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace korvalen::test {
namespace {

class AccessibleAcquisitionTest : public AcquisitionTest
{
protected:
    void SetUp() override
    {
        AcquisitionTest::SetUp();
        QAccessible::setActive(true);
    }
    void TearDown() override
    {
        AcquisitionTest::TearDown();
        QAccessible::setActive(false);
    }
    Heard HeardEntry(EntryRow row, int channel) const
    {
        return HeardOf(page->lblEntry(EntryIndex(row, channel)));
    }
};

// Regression: the captions hid the values, so a screen reader heard "mV channel 1" and never
// the 59.0 shown beside it.
TEST_F(AccessibleAcquisitionTest, EveryReadingAndTheRecordCountAreHeardWithTheirCaptions)
{
    Make();
    SetChannel(0, QStringLiteral("Ca"), 1, QStringLiteral("CA-01"));
    Calibrate(0, 0.0f, {40.078f, 400.78f}, {30.0f, 90.0f});
    SetChannel(1, QStringLiteral("H (pH)"));
    Calibrate(1, 0.0f, {4.0f, 7.0f}, {177.0f, 0.0f});
    source.Values = {30.0f, 0.0f, 0, 0, 0, 0, 0, 0, 750.0f};
    Enter();
    EXPECT_EQ(HeardEntry(EntryRow::MilliVolts, 0), (Heard{"mV channel 1: 0", ""}));
    EXPECT_EQ(HeardOf(page->lblRec()), (Heard{"Stored Records: 0", ""}));

    page->ReadTick();
    const struct
    {
        EntryRow row;
        int channel;
        const char *name;
        const char *value;
    } cases[] = {
        {EntryRow::Type, 0, "Type channel 1", "Ca"},
        {EntryRow::Serial, 0, "S/N channel 1", "CA-01"},
        {EntryRow::MilliVolts, 0, "mV channel 1", "30.0"},
        {EntryRow::Ppm, 0, "ppm channel 1", "40.1"},
        {EntryRow::MolPerLitre, 0, "mol/l channel 1", "1.00E-03"},
        {EntryRow::Temperature, 0, "Temp. (\u00B0C) channel 1", "24.6"},
        {EntryRow::Sensor, 0, "Temp. Sensor channel 1", "1"},
        {EntryRow::RefType, 0, "Ref. Type channel 1", "None"},
        {EntryRow::PH, 1, "pH channel 2", "7.00"},
        {EntryRow::Ppm, 1, "ppm channel 2", "N/A"},
        {EntryRow::MilliVolts, 2, "mV channel 3", ""},
    };
    for (const auto &c : cases) {
        const QString value = QString::fromUtf8(c.value);
        EXPECT_EQ(Entry(c.row, c.channel), value) << c.name;
        EXPECT_EQ(HeardEntry(c.row, c.channel),
                  (Heard{ValueName(QString::fromUtf8(c.name), value), QString()}));
    }

    AnswerSaveDialog();
    page->RecordClicked();
    ASSERT_EQ(page->lblRec()->text(), QStringLiteral("1"));
    EXPECT_EQ(HeardOf(page->lblRec()), (Heard{"Stored Records: 1", ""}));
}

} // namespace
} // namespace korvalen::test

namespace korvalen::test {
namespace {

class AcquisitionKeys : public AccessibleAcquisitionTest
{
protected:
    void ShowPage()
    {
        Make();
        SetChannel(0, QStringLiteral("Redox"), 1, QStringLiteral("RX-01"));
        Enter();
        page->show();
        page->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    }
    QLabel *Cell(EntryRow row, int channel) const
    {
        return page->lblEntry(EntryIndex(row, channel));
    }
};

// Regression: the readings could not be reached by keyboard, and a new record was never told.
TEST_F(AcquisitionKeys, TheGridIsOneTabStopWithArrowsInsideAndARecordIsAnnounced)
{
    ShowPage();
    EXPECT_EQ(Cell(EntryRow::Type, 0)->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(Cell(EntryRow::MilliVolts, 0)->focusPolicy(), Qt::NoFocus);
    Cell(EntryRow::Type, 0)->setFocus();
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down})
        QTest::keyClick(QApplication::focusWidget(), key);
    EXPECT_EQ(QApplication::focusWidget(), Cell(EntryRow::MilliVolts, 0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right); // channel 2 and beyond
    EXPECT_EQ(QApplication::focusWidget(), Cell(EntryRow::MilliVolts, 1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End); // channels 5 to 8 are hidden
    EXPECT_EQ(QApplication::focusWidget(), Cell(EntryRow::MilliVolts, 3));

    page->ReadTick();
    AnswerSaveDialog();
    page->RecordClicked();
    EXPECT_EQ(HeardOf(AnnouncerOf(page.get())).Name, QStringLiteral("Stored Records: 1"));
}

// Regression: in Manual mode the Tab key stopped in the period box that the mode list covers.
TEST_F(AcquisitionKeys, TheCoveredPeriodBoxTakesNoFocus)
{
    ShowPage();
    EXPECT_EQ(page->txtTimer()->focusPolicy(), Qt::NoFocus);
    page->cboAcqr()->setCurrentIndex(1); // Automatic: the box shows
    EXPECT_EQ(page->txtTimer()->focusPolicy(), Qt::StrongFocus);
    page->cboAcqr()->setCurrentIndex(0);
    EXPECT_EQ(page->txtTimer()->focusPolicy(), Qt::NoFocus);
}

} // namespace
} // namespace korvalen::test

// The acquisition page on a fixed signal source, a set clock, scripted messages and a
// temporary record file in a test folder.
#pragma once

#include "common/Helpers.h"
#include "mainwindow/AcquisitionPage.h"
#include "recording/TempRecordFile.h"
#include "signal/SignalSource.h"
#include "support/FakeClock.h"
#include "support/FakeMessages.h"
#include "support/TestDir.h"
#include "support/TestRun.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

namespace korvalen::test {

// Every sample of a slot is the same value.
class FixedSource final : public SignalSource
{
public:
    // The slot is used directly as the index, so a channel's input goes at its own channel number
    // in Values. Since the samples of a slot do not vary, averaging them gives the value itself.
    float Sample(int slot) override { return Values[static_cast<size_t>(slot)]; }
    int16_t Status() const override { return StatusValue; }

    SlotValues Values{};
    // The tests set 0 for a lost connection and 1 for a working one.
    int16_t StatusValue = 1;
};

// Builds the page and everything it works on. Make has to come first, because SetChannel and
// Calibrate write through state, which is null until then. Enter then shows the set-up, and
// ReadTick brings in the first values.
class AcquisitionTest : public ::testing::Test
{
protected:
    // Qt's test mode points the standard locations at separate folders, so the user's own settings
    // and data stay untouched.
    void SetUp() override { QStandardPaths::setTestModeEnabled(true); }

    void TearDown() override
    {
        // The page works on objects held by state, so it has to go first.
        page.reset();
        state.reset();
        // A leaked busy pointer would stay on for the rest of the run.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }

    // The state and the page; the temporary record file goes into `tempFolder` (the test
    // folder when empty).
    void Make(int channelCount = 4, QString tempFolder = {})
    {
        // Some tests call Make once per loop round; the old page and state are released, in this
        // order, before their successors are built.
        page.reset();
        state.reset();
        AppConfig config;
        config.ChannelCount = channelCount;
        config.SimulationMode = false;
        state = std::make_unique<TestRun>(config, messages, clock);
        // The tests change source after this call and the page sees the new values, so source has
        // to outlive state.
        state->Averaging.SetSource(source);
        state->Data.Project.ProjectName = QStringLiteral("Lake survey");
        state->Data.Project.Analyst = QStringLiteral("J. Doe");
        state->Data.Project.MeasurementFolder = dir.Path();
        state->Data.Hardware.MeasureAveragingNumber = 2;
        state->TempFile = std::make_unique<TempRecordFile>(
            tempFolder.isEmpty() ? dir.Path() : tempFolder,
            channelCount == 8 ? QStringLiteral("8ch") : QStringLiteral("4ch"));
        state->Recording.TempFileName = state->TempFile->Path();
        // Built last, once the state has its source, project data and temporary file.
        page = std::make_unique<AcquisitionPage>(state->Acquisition());
    }

    void SetChannel(int c, const QString &type, int16_t sensor = 0, const QString &serial = {},
                    const QString &refType = QStringLiteral("None"), const QString &refSerial = {})
    {
        ElectrodeRecord &e = state->Data.Electrodes[static_cast<size_t>(c)];
        e.ElectrodeType = type;
        // The mass follows from the type's place in the type list, so a test that wants another
        // mass sets it after this call.
        e.MolarMass = MolarMassOfPosition(TypeListPosition(type));
        e.TempSensor = sensor;
        e.ElectrodeSerial = serial;
        e.RefElectrodeType = refType;
        e.RefElectrodeSerial = refSerial;
    }

    // Fills a two-point calibration in which standards[i] was measured at mv[i]. For "Ca", unit 0
    // means ppm and 1 means mol/l. CalibSlopes is left alone; tests that need slopes set them
    // themselves.
    void Calibrate(int c, float unit, std::array<float, 2> standards, std::array<float, 2> mv,
                   const QString &date = QStringLiteral("10:15:00 04.Mar.2026"))
    {
        CalibrationRecord &r = state->Data.Calibrations[static_cast<size_t>(c)];
        r.CalibDate = date;
        r.CalibPointCount = 2;
        r.CalibUnit = unit;
        r.CalibStandards[0] = standards[0];
        r.CalibStandards[1] = standards[1];
        r.CalibMilliVolts[0] = mv[0];
        r.CalibMilliVolts[1] = mv[1];
    }

    void Enter()
    {
        std::array<int, MaxChannels> positions{};
        // Covers all MaxChannels, not just the channels in use, and raises a negative list
        // position to 0.
        for (int c = 0; c < MaxChannels; ++c)
            positions[c] = std::max(0, TypeListPosition(state->Data.Electrodes[c].ElectrodeType));
        page->Enter(positions);
    }

    // The first file name the save dialog answers with.
    QString AnswerSaveDialog(const QString &name = QStringLiteral("run1.4ch"))
    {
        // Each dialog uses up one queued answer, so a second visit needs a second call. With
        // nothing queued, the dialog acts as if cancelled.
        const QString path = dir.File(name);
        messages.FileAnswers.push_back(path);
        return path;
    }

    // Only selects the mode and the period; recording starts with RecordClicked. setText bypasses
    // the box's key handling, so values that typing might refuse can be set too.
    void SetAutomatic(const QString &period)
    {
        page->cboAcqr()->setCurrentIndex(1);
        page->txtTimer()->setText(period);
    }

    QString Entry(EntryRow row, int channel) const
    {
        return page->lblEntry(EntryIndex(row, channel))->text();
    }
    QColor EntryColour(EntryRow row, int channel) const
    {
        return page->lblEntry(EntryIndex(row, channel))->palette().color(QPalette::WindowText);
    }

    // Counts only records that follow a line end. A "Record" at the very start of the bytes, as in
    // a file without its head, is not counted.
    static int CountRecords(const QByteArray &bytes) { return bytes.count("\r\nRecord "); }

    TestDir dir;
    FakeMessages messages;
    FakeClock clock;
    FixedSource source;
    std::unique_ptr<TestRun> state;
    std::unique_ptr<AcquisitionPage> page;
};

} // namespace korvalen::test

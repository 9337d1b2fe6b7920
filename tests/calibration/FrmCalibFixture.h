// The single-electrode dialog on a test state: opened on a channel, driven through its
// controls by name, with the help viewer and the printer replaced.
#pragma once

#include "calibration/frmCalib.h"

#include "CalibUiSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace korvalen::test {

// Plays the operator of a single-electrode dialog that sits on the state of the base fixture. A
// test first fills the channel's data, then calls Open, which remembers the channel that TakePoint
// feeds with potentials. Controls are looked up by object name on each use, and the help and print
// callbacks leave their traces in opened and printed.
class FrmCalibTest : public DialogTest
{
public:
    void TearDown() override
    {
        // The dialog goes before the members its callbacks reach through this; the pointer is null
        // if it has already deleted itself, and deleting null does nothing.
        delete dialog.data();
        SettleEvents();
    }

    frmCalib *Open(int channel)
    {
        channel_ = channel;
        state->Data.CalibratingChannel = static_cast<int16_t>(channel);
        dialog = new frmCalib(state->Calibration(), &mainWindow, RecordStored());
        dialog->SetUrlOpener([this](const QUrl &) { return ++opened, true; });
        dialog->SetPrinter([this](const PrintInput &input) { printed.append(input); });
        return dialog;
    }
    void Calibrate(int channel, std::initializer_list<float> standards,
                   std::initializer_list<float> readings, float unit = 0)
    {
        // Fills only the front of the arrays and leaves the slopes alone, so a slope seen after
        // Open was worked out by the dialog.
        CalibrationRecord &c = state->Data.Calibrations[channel];
        c.CalibDate = QStringLiteral("08:00:00 01.Mar.2026");
        c.CalibPointCount = static_cast<int16_t>(standards.size());
        c.CalibUnit = unit;
        std::copy(standards.begin(), standards.end(), c.CalibStandards.begin());
        std::copy(readings.begin(), readings.end(), c.CalibMilliVolts.begin());
    }
    QLineEdit *Box(int x) { return Child<QLineEdit>(dialog, QStringLiteral("txtEntry%1").arg(x)); }
    QLabel *Reading(int x) { return Child<QLabel>(dialog, QStringLiteral("lblReading%1").arg(x)); }
    QPushButton *Button(int i)
    {
        return Child<QPushButton>(dialog, QStringLiteral("cmdSys%1").arg(i));
    }
    QComboBox *Combo(const char *name) { return Child<QComboBox>(dialog, QLatin1String(name)); }
    // The list starts at two points, so six points are index 4.
    void ChoosePoints(int n) { Combo("cboCalibPtrs")->setCurrentIndex(n - 2); }

    // Types the standard, reads (Enter) the fixed potential and records it (Enter again).
    void TakePoint(int x, const QString &standard, float milliVolts)
    {
        // The potential must be in place before the tick, which is called directly so that no test
        // waits for the timer.
        source.Values[channel_] = milliVolts;
        Box(x)->setText(standard);
        PressKey(Box(x), Qt::Key_Return);
        dialog->ReadTick();
        PressKey(Box(x), Qt::Key_Return);
    }
    QStringList SummaryTexts() const
    {
        QStringList texts;
        for (const PageText &t : dialog->Summary().Texts)
            texts.append(t.Text);
        return texts;
    }

    QPointer<frmCalib> dialog;
    int channel_ = 0;
    int opened = 0;
    QList<PrintInput> printed;
};

} // namespace korvalen::test

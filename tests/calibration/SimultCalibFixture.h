// The simultaneous calibration on a test state, driven through its controls by name.
#pragma once

#include "calibration/SimultCalib.h"

#include "CalibUiSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace korvalen::test {

class SimultCalibTest : public DialogTest
{
public:
    void TearDown() override
    {
        delete dialog.data();
        SettleEvents();
    }
    SimultCalib *Open()
    {
        dialog = new SimultCalib(state->Calibration(), &mainWindow, calibratingBox, RecordStored());
        return dialog;
    }
    QCheckBox *Check(int i)
    {
        return Child<QCheckBox>(dialog, QStringLiteral("chkSimult%1").arg(i));
    }
    QLineEdit *Box(int j) { return Child<QLineEdit>(dialog, QStringLiteral("txtDat%1").arg(j)); }
    QLabel *Cell(int j, int i)
    {
        return Child<QLabel>(dialog, QStringLiteral("lblSig%1").arg(8 * j + i));
    }
    QLabel *Label(const QString &name) { return Child<QLabel>(dialog, name); }
    QPushButton *Button(int i)
    {
        return Child<QPushButton>(dialog, QStringLiteral("cmdSys%1").arg(i));
    }
    QComboBox *Combo(const char *name) { return Child<QComboBox>(dialog, QLatin1String(name)); }
    void ChoosePoints(int n) { Combo("cboCalibPtrs")->setCurrentIndex(n - 2); }
    void Next() { Button(0)->click(); }

    // Types the standard once, reads every chosen channel (Enter) and records (Enter again).
    void TakePoint(int j, const QString &standard, std::initializer_list<std::pair<int, float>> mv)
    {
        for (const auto &[channel, value] : mv)
            source.Values[channel] = value;
        Box(j)->setText(standard);
        PressKey(Box(j), Qt::Key_Return);
        dialog->ReadTick();
        PressKey(Box(j), Qt::Key_Return);
    }

    QPointer<SimultCalib> dialog;
    // The set-up page's "For Calibrating:" box as the dialog opens.
    QString calibratingBox = QStringLiteral("5");
};

} // namespace korvalen::test

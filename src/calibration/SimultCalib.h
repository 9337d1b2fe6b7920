// The simultaneous calibration: several electrodes of one type in the same standards. Page 1
// chooses the channels, page 2 takes the points; one reading records the potentials of every
// chosen channel, and "&Finish" stores a calibration for each of them.
#pragma once

#include "calibration/CalibWidgets.h"
#include "calibration/CalibrationParts.h"
#include "calibration/SimultRules.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QTimer;

namespace korvalen {

class SimultCalib final : public QDialog
{
    Q_OBJECT
public:
    // `mainWindow` is disabled while the dialog is open; `calibratingBox` is the text of the
    // set-up page's "For Calibrating:" box, which "&Average Number" proposes; `onStored(c)` runs
    // for every channel that received a calibration. The dialog deletes itself when it closes.
    SimultCalib(CalibrationParts parts, QWidget *mainWindow, const QString &calibratingBox,
                std::function<void(int channel)> onStored);
    ~SimultCalib() override;

    // The read timer's tick (public so that tests can step it).
    void ReadTick();

    int DialogPage() const { return dialogPage_; }
    int CurrentPoint() const { return currentPoint_; }
    bool IsReading() const;
    const ChannelFlags &SelectedChannels() const { return selectedChannels_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    // Building, loading and the pages (SimultCalib.cpp).
    void BuildPage1();
    void BuildPage2();
    void BuildButtons();
    void Load();
    void ShowDialogPage();
    void PlaceButtons(bool pointPage);
    int ChosenPoints() const;
    bool PhMode() const;

    // Handlers and the close request (SimultCalibEntry.cpp).
    void cmdSysClicked(int index);
    void CheckClicked(int channel, bool checked);
    void PointCountChanged(int position);
    void UnitChanged(int position);
    void StartReading();
    void RecordReading();
    void ClearPoint();
    void StopReading();
    void AverageNumber();
    void BoxGotFocus(int j);
    void FocusBox(int j);
    bool HandleBoxKey(int j, QKeyEvent *event);
    bool PointComplete(int j) const;
    bool QueryUnload();
    bool StoreAll();
    void EndDialog();
    QLabel *Cell(int point, int channel) const { return lblSig_[MaxChannels * point + channel]; }

    CalibrationParts state_;
    QPointer<QWidget> mainWindow_;
    QPointer<QWidget> opener_; // the main window's control that had the focus at opening
    std::function<void(int)> onStored_;
    int channelCount_ = 4;

    int dialogPage_ = 0;
    ChannelFlags selectedChannels_{};
    int currentPoint_ = 0;
    std::array<bool, MaxCalibPoints> pointRecorded_{};
    int shownUnit_ = UnitPpm;
    int lastPointCount_ = 0;
    // "&Average Number" proposes the set-up page's "For Calibrating:" box as typed (trimmed),
    // not the number saved from it; the main window is disabled meanwhile, so the box stays as
    // it was at opening, and the dialog never changes it.
    QString setupAveragingText_;
    SlotValues averagedValues_{};
    bool loadingForm_ = false;
    bool cancelPressed_ = false;
    bool ended_ = false;
    bool inTick_ = false;
    BusyPointer busy_;

    QWidget *picPage_[2] = {nullptr, nullptr};
    std::array<QLabel *, 31> lblTitle_{};
    std::array<QLabel *, 24> lblInfo_{};
    std::array<QCheckBox *, MaxChannels> chkSimult_{};
    QComboBox *cboCalibPtrs_ = nullptr;
    QComboBox *cboUnits_ = nullptr;
    std::array<QLabel *, 12> lblDat_{};
    std::array<QLineEdit *, MaxCalibPoints> txtDat_{};
    std::array<QLabel *, MaxChannels * MaxCalibPoints> lblSig_{};
    QTextEdit *RTXSimult_ = nullptr;
    EtchedRule *rule_ = nullptr;
    std::array<QPushButton *, 7> cmdSys_{}; // index 4 is not used
    QTimer *tmrRead_ = nullptr;
};

} // namespace korvalen

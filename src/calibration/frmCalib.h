// The single-electrode calibration dialog: one channel's electrode against two to six
// standards. It opens on the stored calibration (when there is one) as a summary, takes a new
// calibration point by point, shows it as a summary for confirmation, and only the second
// "&Finish" writes it into the model and the settings file.
#pragma once

#include "calibration/CalibPoints.h"
#include "calibration/CalibWidgets.h"
#include "calibration/CalibrationParts.h"
#include "calibration/PrintLayout.h"
#include "calibration/SummaryLayout.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace korvalen {

class SummaryPage;

// The captions by which cmdSys(0) tells what it does.
namespace calibcaption {
inline const QString Read = QStringLiteral("&Read");
inline const QString Record = QStringLiteral("&Record");
inline const QString Continue = QStringLiteral("Contin&ue");
} // namespace calibcaption

class frmCalib final : public QDialog
{
    Q_OBJECT
public:
    enum class View { Entry, Stored, Confirmation };

    // Calibrates Data.CalibratingChannel. `mainWindow` is disabled while the dialog is
    // open; `onStored(c)` runs after a calibration of channel c has been stored. The dialog
    // deletes itself when it closes.
    frmCalib(CalibrationParts parts, QWidget *mainWindow,
             std::function<void(int channel)> onStored);
    ~frmCalib() override;

    void ShowSummary(View view);
    void PrintSummary();
    // The read timer's tick (public so that tests can step it).
    void ReadTick();

    View CurrentView() const { return view_; }
    int CurrentPoint() const { return currentPoint_; }
    int ChosenPoints() const { return chosenPoints_; }
    bool IsReading() const;
    const SummaryLayout &Summary() const;
    const SlopeArray &PendingSlopes() const { return pendingSlopes_; }

    // Replacements for the desktop's viewer and the default printer (tests).
    void SetUrlOpener(UrlOpener opener) { urlOpener_ = std::move(opener); }
    void SetPrinter(std::function<void(const PrintInput &)> printer)
    {
        printer_ = std::move(printer);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    // Building and loading (frmCalib.cpp).
    void BuildControls();
    void Load();
    void LayoutForPointCount();
    // The standard boxes' names: "pH Buffer point 1", or "Standard point 1".
    void NameStandardBoxes(const QString &caption);
    void ShowPointRows();
    void PlaceRules(int right);
    SummaryGeometry PageGeometry() const;
    QString StandardHeading() const;

    // Point entry and reading (frmCalibEntry.cpp).
    void cmdSysClicked(int index);
    void PointCountChanged(int position);
    void UnitChanged(int position);
    void StartReading();
    void RecordReading();
    void ClearPoint();
    void StopReading();
    void EntryGotFocus(int x);
    void FocusEntry(int x);
    void HighlightNone();
    bool HandleEntryKey(int x, QKeyEvent *event);
    void RequestClose(bool cancel);
    bool QueryUnload();
    void StoreConfirmed();
    void EndDialog();

    CalibrationParts state_;
    QPointer<QWidget> mainWindow_;
    QPointer<QWidget> opener_; // the main window's control that had the focus at opening
    std::function<void(int)> onStored_;
    UrlOpener urlOpener_;
    std::function<void(const PrintInput &)> printer_;
    int channel_ = 0;
    bool linear_ = false; // a pH calibration

    // The dialog's own state while it is open.
    int currentPoint_ = 0;
    PointArray pointStandards_{};
    PointArray pointReadings_{};
    std::array<bool, MaxCalibPoints> pointRecorded_{};
    int chosenPoints_ = 0;
    int shownUnit_ = UnitPpm;
    SlopeArray pendingSlopes_{};
    bool pendingFailed_ = false; // the confirmation summary showed "Error"
    SlotValues averagedValues_{};
    bool loadingForm_ = false;
    bool cancelPressed_ = false;
    bool closeByButton_ = false;
    bool ended_ = false;
    bool inTick_ = false;
    bool boxHighlighted_ = false;
    View view_ = View::Entry;
    BusyPointer busy_;

    // Controls, by the names they carry in the design.
    std::array<QLabel *, 13> lblTitle_{};
    std::array<QLabel *, 3> lblInfo_{};
    QComboBox *cboCalibPtrs_ = nullptr;
    QComboBox *cboUnits_ = nullptr;
    std::array<QLineEdit *, MaxCalibPoints> txtEntry_{};
    std::array<QLabel *, MaxCalibPoints> lblReading_{};
    std::array<EtchedRule *, 2> linDividor_{}; // the upper and the lower etched rule
    SummaryPage *picPage_ = nullptr;
    std::array<QPushButton *, 5> cmdSys_{};
    QTimer *tmrRead_ = nullptr;
};

} // namespace korvalen

// The small window of two roles, chosen by CommonMode when it is made: the busy window (a
// message with a turning indicator, on top of every window while a long operation runs,
// closed by the operation that opened it) and the channel and data-type selector (shown
// modally; its frame asks the window to close).
#pragma once

#include "report/SelectFrame.h"

#include <QDialog>

class QLabel;
class QTimer;

namespace korvalen::report {

enum class CommonMode {
    Busy = 0,
    Selector = 1,
};

inline const QString LoadingCaption = QStringLiteral("Loading...");
inline const QString LoadingMessage = QStringLiteral("Please be patient, loading data...");
inline const QString SelectorCaption = QStringLiteral("Select Channels");

class frmCommon final : public QDialog
{
    Q_OBJECT
public:
    // Busy mode: `caption` and `busyMessage` are the opener's CommonCaption and BusyMessage.
    frmCommon(CommonMode mode, const QString &caption, const QString &busyMessage,
              QWidget *parent = nullptr);
    // Selector mode, captioned "Select Channels", set up from the report state.
    explicit frmCommon(const SelectFrame::Context &selector, QWidget *parent = nullptr);

    CommonMode Mode() const { return mode_; }
    // Shows the window at once, centred on the screen, without waiting for it.
    void ShowBusy();

    SelectFrame *fraSelect() const { return fraSelect_; }
    QLabel *lblInfo() const { return lblInfo_; }
    QLabel *Label1() const { return Label1_; }
    QTimer *Timer1() const { return Timer1_; }

    // The indicator turns "|" → "/" → "--" → "\" → "|"; any other text stays.
    void Timer1Tick();
    static QString NextIndicator(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void SetUp(const QString &caption);
    void BuildBusy(const QString &busyMessage);

    CommonMode mode_;
    SelectFrame *fraSelect_ = nullptr;
    QLabel *lblInfo_ = nullptr;
    QLabel *Label1_ = nullptr;
    QTimer *Timer1_ = nullptr;
};

} // namespace korvalen::report

// Page 1 of the main window, picpage(0): project details, averaging numbers, the port entry
// and the electrode grid of every channel. A view of the shared model: the electrode type
// acts on the model at once, the other boxes reach it through SaveSetup.
#pragma once

#include "mainwindow/MainWindowParts.h"
#include "mainwindow/SetupChannels.h"
#include "mainwindow/SetupChecks.h"

#include <QWidget>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korvalen {

class SetupPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int TextEntryCount = 28;  // 0..3 page boxes, then 4..27 per channel
    static constexpr int ComboEntryCount = 17; // 0..7 types, 8..15 sensors, 16 the port
    static constexpr int PortList = 16;
    static constexpr int FirstDateLabel = 48; // lblEntry(c + 48)

    SetupPage(SetupParts parts, QWidget *parent = nullptr);

    // The steps of the window load that fill the page (LoadingForm set around them).
    void SetLoading(bool loading) { LoadingForm = loading; }
    bool Loading() const { return LoadingForm; }
    void FillChannels();
    void FillPortList(int portNumber);
    void SelectPort(int portSetting);
    void FillBoxes();
    // cmdSimult by the pairing rule.
    void UpdatePairing();

    // Copies the page into the model.
    void SaveSetup();
    SetupSnapshot Snapshot() const;
    std::array<int, MaxChannels> TypePositions() const;
    // Focus on a control of the page (PageButton targets are the window's).
    void FocusControl(const SetupFocus &target);

    void SetCalibrationDate(int channel, const QString &text);
    void SetMeasureAveragingText(const QString &text);

    QLineEdit *txtEntry(int i) const;
    QComboBox *cboEntry(int i) const;
    QLabel *lblEntry(int i) const; // 48..55, nullptr otherwise
    QPushButton *cmdCalib(int c) const;
    QPushButton *cmdSimult() const { return cmdSimult_; }

Q_SIGNALS:
    void CalibrateClicked(int channel);
    void SimultaneousClicked();
    void PortEntryChosen(const QString &entryText);
    // The Enter chain left the page for the button row.
    void FocusPageButton(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildTopArea();
    void BuildGrid();
    void TypeChanged(int channel, int position);
    void ShowChannel(int channel, const ChannelView &view);
    ChannelView CurrentView(int channel) const;
    bool EnterPressed(const SetupFocus &from);

    SetupParts state_;
    std::array<QLineEdit *, TextEntryCount> txtEntry_{};
    std::array<QComboBox *, ComboEntryCount> cboEntry_{};
    std::array<QLabel *, MaxChannels> lblDate_{};
    std::array<QPushButton *, MaxChannels> cmdCalib_{};
    QPushButton *cmdSimult_ = nullptr;

    bool LoadingForm = false;
    std::array<int, MaxChannels> LastTypeIndex{};
};

} // namespace korvalen

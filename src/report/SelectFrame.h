// The selector frame `fraSelect`: channel heads and boxes, the data types and the buttons
// "&OK", "&Cancel" and "&Apply". A self-contained widget over the selector's rules that any
// host dialog can hold; it asks its host to close with closeRequested().
#pragma once

#include "common/Seams.h"
#include "report/ReportState.h"
#include "report/SelectorRules.h"

#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace korvalen::report {

class SelectFrame : public QWidget
{
    Q_OBJECT
public:
    struct Context
    {
        ReportState &State;
        int ChannelCount;
        std::function<int()> NumPoints; // the points the view's redraw plots, for the limit
        std::function<void()> Redraw;   // RedrawGraph after "&Apply"
        MessageSeam &Messages;
    };

    explicit SelectFrame(Context context, QWidget *parent = nullptr);

    // Sets the frame up from the report state (the types on offer, the boxes, the choice).
    void Open();

    QCheckBox *Box(int index) const { return chkChan_[static_cast<size_t>(index)]; }
    QRadioButton *Option(int type) const { return optData_[static_cast<size_t>(type)]; }
    // 0 "&OK", 1 "&Cancel", 2 "&Apply".
    QPushButton *Button(int index) const { return cmdBtn_[static_cast<size_t>(index)]; }
    // 0..7 the heads, 8 "Channels:", 9 "Data Type:".
    QLabel *Label(int index) const { return lblChan_[static_cast<size_t>(index)]; }

Q_SIGNALS:
    void closeRequested();

private:
    void ShowRules();
    void TypeChosen(int type);
    void BoxToggled(int index, bool checked);
    void Apply();
    void Ok();

    Context context_;
    SelectorRules rules_;
    bool guard_ = false; // the frame itself is setting the controls
    std::array<QLabel *, 10> lblChan_{};
    std::array<QCheckBox *, MaxChannels> chkChan_{};
    std::array<QRadioButton *, 5> optData_{};
    std::array<QPushButton *, 3> cmdBtn_{};
};

} // namespace korvalen::report

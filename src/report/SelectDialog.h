// A small modal host for the selector frame, captioned "Select Channels": fixed border, no
// close box, centred on the screen. Enter presses "&OK", Esc "&Cancel".
#pragma once

#include "report/SelectFrame.h"

#include <QDialog>

namespace korvalen {

class SelectDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SelectDialog(SelectFrame::Context context, QWidget *parent = nullptr);

    SelectFrame *Frame() const { return frame_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    SelectFrame *frame_;
};

} // namespace korvalen

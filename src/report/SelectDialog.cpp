/*
 * Shows the selector frame in a window of its own, loads it from the report state while
 * constructing, and ends when the frame asks to close.
 */
#include "report/SelectDialog.h"

#include "app/common/WindowHelpers.h"

#include <QVBoxLayout>

namespace korvalen {

SelectDialog::SelectDialog(SelectFrame::Context context, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , frame_(new SelectFrame(context, this))
{
    setWindowTitle(QStringLiteral("Select Channels"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);
    // The window follows the layout's size hint, so it adapts when the frame hides or shows boxes.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Esc rejects the dialog: the same as "&Cancel".
    connect(frame_, &SelectFrame::closeRequested, this, &QDialog::accept);
    frame_->Open();
}

void SelectDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CentreForm(this);
}

} // namespace korvalen

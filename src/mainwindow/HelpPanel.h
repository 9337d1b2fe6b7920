// The help panel picpage(2) beside the page being shown: a read-only rich-text box with the
// page's help text and its bold runs.
#pragma once

#include <QFrame>

class QTextEdit;

namespace korvalen {

class HelpPanel : public QFrame
{
    Q_OBJECT
public:
    explicit HelpPanel(QWidget *parent = nullptr);

    // Fills the box with the text of page 1 or 2; `mode` 4 is the only one that acts.
    void ShowHelpText(int page, int mode);

    QTextEdit *txtRTX() const { return txtRTX_; }

private:
    QTextEdit *txtRTX_;
};

} // namespace korvalen

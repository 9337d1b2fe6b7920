/*
 * Builds a frame-filling read-only text box and rewrites its contents from the runs that
 * HelpTextRuns supplies for a page. One cursor inserts the runs in order, each with a bold or
 * plain format, so the text needs no markup of its own.
 */
#include "mainwindow/HelpPanel.h"

#include "mainwindow/HelpTexts.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace korvalen {

namespace {
constexpr int HelpMode = 4;
}

HelpPanel::HelpPanel(QWidget *parent)
    : QFrame(parent)
    , txtRTX_(new QTextEdit(this))
{
    setObjectName(QStringLiteral("picpage2"));
    setFrameShape(QFrame::NoFrame);
    txtRTX_->setObjectName(QStringLiteral("txtRTX"));
    txtRTX_->setReadOnly(true);
    txtRTX_->setAccessibleName(QStringLiteral("Help"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(txtRTX_);
}

void HelpPanel::ShowHelpText(int page, int mode)
{
    // With another mode or page the box keeps the text it already has.
    if (mode != HelpMode || (page != 1 && page != 2))
        return;
    txtRTX_->clear();
    QTextCursor cursor(txtRTX_->document());
    QTextCharFormat plain;
    plain.setFontWeight(QFont::Normal);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    for (const HelpRun &run : HelpTextRuns(page)) {
        // The document keeps one paragraph break where the stored text has CR LF.
        QString text = run.Text;
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        cursor.insertText(text, run.Bold ? bold : plain);
    }
    // Inserting leaves the cursor at the end; from the start, the box shows the beginning of the
    // text.
    cursor.movePosition(QTextCursor::Start);
    txtRTX_->setTextCursor(cursor);
    // With nothing selected, this changes only the format at the cursor, so the bold runs stay
    // bold.
    txtRTX_->setCurrentCharFormat(plain);
}

} // namespace korvalen

// The texts of the main window's help panel, one per page, as runs of plain and bold text.
// Paragraphs are separated by CR LF, as the texts are stored.
#pragma once

#include <QList>
#include <QString>

namespace korvalen {

struct HelpRun
{
    QString Text;
    bool Bold = false;
};

// The runs of page 1 (set-up) or page 2 (data acquisition); nothing for another page. The
// texts are the same in both variants.
QList<HelpRun> HelpTextRuns(int page);
// All runs of a page joined.
QString HelpText(int page);

} // namespace korvalen

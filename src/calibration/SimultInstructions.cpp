/*
 * Supplies the instruction text and writes it into a text document with its lead phrases in bold.
 * The text and the phrases are stored separately and meet only in FillInstructions, which searches
 * the finished document for each phrase. A change of wording in one therefore has to be made in
 * the other, or that phrase stays in regular weight.
 */
#include "calibration/SimultInstructions.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace korvalen {

QString InstructionText()
{
    // The text opens with a break, which leaves an empty line at the top of the panel.
    const QString lineBreak = QStringLiteral("\n");
    return lineBreak +
           QStringLiteral("For 'Simultaneous Calibration', you need only to type the "
                          "concentration once, ") +
           QStringLiteral("for the first electrode.") + lineBreak + lineBreak +
           QStringLiteral("You must then immerse the electrode(s)in the first calibrating "
                          "solution ") +
           QStringLiteral("(to minimise cross contamination, use the lowest concentration "
                          "first, ") +
           QStringLiteral("then work up sequentially), type the concentration and click on the "
                          "'Read' ") +
           QStringLiteral("button (or press 'Enter').") + lineBreak + lineBreak +
           QStringLiteral("When the reading of the electrode is stable, click on the 'Record' "
                          "button, ") +
           QStringLiteral("The cursor will then move to the next calibration point to repeat "
                          "the  ") +
           QStringLiteral("process until all calibrating solutions have been measured.");
}

QStringList InstructionBoldPhrases()
{
    // Each phrase must match the text character for character, including the missing space in
    // "electrode(s)in".
    return {QStringLiteral("For 'Simultaneous Calibration'"),
            QStringLiteral("You must then immerse the electrode(s)in the first calibrating "
                           "solution"),
            QStringLiteral("When the reading of the electrode is stable")};
}

void FillInstructions(QTextDocument &document)
{
    document.clear();
    QTextCursor cursor(&document);
    QTextCharFormat regular;
    regular.setFontWeight(QFont::Normal);
    cursor.insertText(InstructionText(), regular);

    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    for (const QString &phrase : InstructionBoldPhrases()) {
        // The search starts at the beginning for each phrase, so their order does not matter. It
        // does not match across a paragraph break, so a phrase has to lie within one paragraph.
        const QTextCursor found = document.find(phrase, 0, QTextDocument::FindCaseSensitively);
        if (found.isNull())
            continue;
        QTextCursor run(found);
        // Merging changes the weight alone and keeps the other properties of the run.
        run.mergeCharFormat(bold);
    }
}

} // namespace korvalen

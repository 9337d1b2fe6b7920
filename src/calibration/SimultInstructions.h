// The instruction panel of the simultaneous calibration (4-channel variant): how to take the
// points, with three lead phrases in bold.
#pragma once

#include <QString>
#include <QStringList>

class QTextDocument;

namespace korvalen {

// The panel's text; paragraphs are separated by "\n".
QString InstructionText();
// The phrases set in bold, each at its first occurrence.
QStringList InstructionBoldPhrases();

// Replaces the document's content with the instructions in regular weight and the bold runs.
void FillInstructions(QTextDocument &document);

} // namespace korvalen

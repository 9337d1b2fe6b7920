// The one description of the measurement file format, shared by the writers and the readers:
// Windows-1252 bytes, CR LF line ends, a 15-character label column, then per channel a TAB and
// a 12-character field.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace korvalen::measure {

constexpr int LabelWidth = 15;
constexpr int FieldWidth = 12;
constexpr int DashesWidth = 150;
inline const QByteArray LineEnd = QByteArrayLiteral("\r\n");

// The label padded with blanks or cut to 15 characters.
QString Label(const QString &text);
// TAB + the text padded or cut to 12 characters.
QString Field(const QString &text);
// Label followed by one field per text.
QString ColumnLine(const QString &label, const QStringList &fields);
QString DashesLine();

// The extension and the temporary-file prefix of a variant: "4ch" or "8ch".
QString VariantSuffix(int channelCount);

} // namespace korvalen::measure

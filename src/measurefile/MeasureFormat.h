// The one description of the measurement file format, shared by the writers and the readers:
// Windows-1252 bytes, CR LF line ends, a 15-character label column, then per channel a TAB and
// a 12-character field.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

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

// Fixed texts of the head and the record blocks.
inline const QString NotAvailable = QStringLiteral("N/A");     // head fields, grid texts
inline const QString NoElectrode = QStringLiteral("NA");       // record fields of an empty channel
inline const QString RecordWord = QStringLiteral("Record ");   // starts every record block
inline const QString AtWord = QStringLiteral("At");            // between number and time stamp
inline const QString CommentWord = QStringLiteral("Comment:"); // second line of a block
inline const QString AnalystWord = QStringLiteral("Analyst");  // only the title line has it

// Recognisers the readers use; they look at a line decoded from Windows-1252, without its
// line end.

// A record separator: without its trailing blanks, at least four characters, all "-". The
// head's dashes lines are separators too; an empty line is not one, and neither is a comment
// that merely holds "----".
bool IsSeparator(QStringView line);
bool IsSeparator(QByteArrayView line);
// A record's first line: "Record ", digits, TAB. A comment that holds "Record" is not one.
bool IsRecordLine(QStringView line);
bool IsRecordLine(QByteArrayView line);
// The number of a record's first line (saturated to the 32-bit range); -1 for any other line.
qint64 RecordNumberOf(QStringView line);
qint64 RecordNumberOf(QByteArrayView line);
// The head ends at the first line whose first 15 characters hold "Record".
bool EndsHead(const QString &line);
// The head's electrode-type line and temperature-sensor line.
bool IsElectrodeLine(const QString &line);
bool IsTempSensorLine(const QString &line);
// The TAB-separated fields after the first TAB, trimmed.
QStringList LineFields(const QString &line);

// The lines of a text held in memory (a record block as the recorder writes it), each without
// its line end (CR LF or LF); a last line without a line end is kept, an empty one is not.
QList<QByteArrayView> LinesOf(QByteArrayView text);

// The project name, analyst and creation time of the title line (the part after the first ":"
// of each of its three TAB-separated parts); false for any other line.
struct TitleLine
{
    QString ProjectName;
    QString Analyst;
    QString Created;
};
bool ParseTitleLine(const QString &line, TitleLine &title);

// "Record " + number + TAB + "At" + TAB + stamp; false for any other line.
bool ParseRecordStart(const QString &line, int &number, QString &stamp);
// The comment of a "Comment:" + TAB line: everything after that TAB; false for another line.
bool ParseCommentLine(const QString &line, QString &comment);

// The quantity of a value line, numbered as the report's data types; None for other lines.
enum class ValueKind {
    None = -1,
    MilliVolts = 0,
    PH = 1,
    Ppm = 2,
    MolPerLitre = 3,
    Temperature = 4
};
ValueKind ValueLineKind(const QString &line);
// The quantity whose unit `text` holds, longer unit names tested first ("mol/l" and "ppm" are
// never taken for "mV" or "pH"); None when it holds none. ValueLineKind looks at the label
// column.
ValueKind ValueKindIn(QStringView text);

} // namespace korvalen::measure

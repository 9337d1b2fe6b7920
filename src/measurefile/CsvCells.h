// The cells of the CSV export, worked out on the measurement file's bytes: the record line's
// number and time stamp, the comment, the value fields and the quoting of a CSV field.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>

namespace korvalen::measure {

// The two layouts of the table. Both are UTF-8 with a byte-order mark and CR LF line ends.
enum class CsvLayout {
    Comma,     // "," between fields, "." in numbers: English-language spreadsheets, pandas, R
    Semicolon, // ";" between fields, "," in numbers: spreadsheets that write a decimal comma
};

} // namespace korvalen::measure

namespace korvalen::measure::csv {

inline const QByteArray ByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");
inline const QByteArray RowEnd = QByteArrayLiteral("\r\n");

// The text without the blanks and control characters (codes up to 32) at both ends.
QByteArrayView Trimmed(QByteArrayView text);

// A number as the writers put it: an optional sign, digits with an optional "." and fraction,
// an optional exponent ("E" or "e", optional sign, digits). "NA", "N/A", "Error", "nan" or a
// decimal comma are not numbers.
bool IsNumber(QByteArrayView text);

// Of a record's first line ("Record " + digits + TAB + "At" + TAB + stamp): the digits, and
// the stamp after "At" + TAB, trimmed (empty when the line has none).
QByteArrayView RecordDigits(QByteArrayView recordLine);
QByteArrayView RecordStamp(QByteArrayView recordLine);

// "hh:mm:ss dd.mmm.yyyy" (English month abbreviations, blanks between time and date) as ISO
// 8601 local time, "yyyy-mm-ddThh:mm:ss"; empty for a text of another form or an impossible
// date or time.
QByteArray IsoTime(QByteArrayView stamp);

// A comment line: "Comment:", then the comment after one TAB (the writers always put the TAB;
// a line without it keeps all that follows the colon).
bool IsCommentLine(QByteArrayView line, QByteArrayView &comment);

// The part of a line after its first TAB; empty when it has none.
QByteArrayView AfterFirstTab(QByteArrayView line);
// The TAB-separated fields of `fields`, trimmed, into `cells` (the rest stay empty).
template <std::size_t N>
void SplitFields(QByteArrayView fields, std::array<QByteArrayView, N> &cells)
{
    std::size_t i = 0;
    while (i < N) {
        const qsizetype tab = fields.indexOf('\t');
        cells[i++] = Trimmed(tab < 0 ? fields : fields.first(tab));
        if (tab < 0)
            break;
        fields = fields.sliced(tab + 1);
    }
}

char SeparatorOf(CsvLayout layout);

// A UTF-8 text as a CSV field. It is quoted, with its quotes doubled, when it holds a comma, a
// semicolon, a TAB, a quote, a carriage return or a line feed: spreadsheets that split on any
// of the first three then still find the field whole, whichever layout they were told. A text
// that begins with "=", "+", "-", "@", a TAB or a carriage return would be taken for a formula
// by some imports; it gets a leading apostrophe inside the quotes, which spreadsheets read as
// "this is text". `alwaysQuoted` quotes it in any case.
QByteArray QuotedField(QByteArrayView text, bool alwaysQuoted = false);

// A number as IsNumber takes it, as a field of the layout: in the semicolon layout with a
// decimal comma, and then quoted (it holds a comma).
void AppendNumber(QByteArray &out, QByteArrayView number, CsvLayout layout);

// Windows-1252 bytes appended as UTF-8. The five bytes the code page leaves undefined become
// the C1 control characters of the same value, as the program's decoder reads them; a NUL
// becomes U+FFFD, so that no NUL reaches the table.
void AppendUtf8(QByteArray &out, QByteArrayView cp1252);

} // namespace korvalen::measure::csv

/*
 * Cuts lines of the measurement file into cells and writes them in CSV form. A record line goes
 * through RecordStamp and then IsoTime, a comment through IsCommentLine, AppendUtf8 and
 * QuotedField, a value through IsNumber and then AppendNumber. Functions that return a
 * QByteArrayView give a slice of the caller's bytes, which must outlive it. The one piece of
 * shared state is a decoding table, built at its first use and only read afterwards.
 */
#include "measurefile/CsvCells.h"

#include "common/Cp1252.h"

#include <QDate>
#include <QTime>

#include <cstdint>
#include <cstring>

namespace korvalen::measure::csv {

namespace {

bool IsBlank(char c)
{
    // Without the cast, a signed char from 128 up would be negative and pass for a blank: byte
    // 0xB0 would read as -80.
    return static_cast<unsigned char>(c) <= 32;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Two or four digits at `at` as a number; -1 when they are not all digits.
int DigitsAt(QByteArrayView text, qsizetype at, int count)
{
    // There is no length check here: the caller makes sure that `at + count` lies within the text.
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[at + i];
        if (!IsDigit(c))
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

int MonthOf(QByteArrayView name)
{
    static const char months[] = "janfebmaraprmayjunjulaugsepoctnovdec";
    char lower[3];
    for (int i = 0; i < 3; ++i)
        lower[i] = static_cast<char>(name[i] >= 'A' && name[i] <= 'Z' ? name[i] + 32 : name[i]);
    // The names stand without gaps, so month m starts at 3 * m: "mar" matches at offset 6, where m
    // is 2, and gives 3. An unknown name gives 0.
    for (int m = 0; m < 12; ++m) {
        if (std::memcmp(lower, months + 3 * m, 3) == 0)
            return m + 1;
    }
    return 0;
}

// Fills from the last digit back, which pads with zeros: 7 with a count of 2 gives "07". The count
// may be 4 at most, the size of the buffer.
void AppendDigits(QByteArray &out, int value, int count)
{
    char digits[4];
    for (int i = count - 1; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out.append(digits, count);
}

} // namespace

QByteArrayView Trimmed(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

bool IsNumber(QByteArrayView text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    // Counts the digits on both sides of the point, so "5." and ".5" pass while "." and an empty
    // text fail.
    qsizetype digits = 0;
    for (; i < n && IsDigit(text[i]); ++i)
        ++digits;
    if (i < n && text[i] == '.') {
        for (++i; i < n && IsDigit(text[i]); ++i)
            ++digits;
    }
    if (digits == 0)
        return false;
    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            ++i;
        qsizetype exponent = 0;
        for (; i < n && IsDigit(text[i]); ++i)
            ++exponent;
        if (exponent == 0)
            return false;
    }
    // Leftover characters make it no number: "1,5" stops at the comma, with i at 1 and n at 3.
    return i == n;
}

// The line must hold at least the 7 characters of the prefix, which is not tested here. "Record
// 12" gives "12"; no digit after the prefix gives an empty view.
QByteArrayView RecordDigits(QByteArrayView recordLine)
{
    constexpr qsizetype prefix = 7; // "Record "
    qsizetype end = prefix;
    while (end < recordLine.size() && IsDigit(recordLine[end]))
        ++end;
    return recordLine.sliced(prefix, end - prefix);
}

QByteArrayView RecordStamp(QByteArrayView recordLine)
{
    const qsizetype tab = recordLine.indexOf('\t');
    if (tab < 0)
        return {};
    const qsizetype at = recordLine.indexOf(QByteArrayView("At\t"), tab);
    if (at < 0)
        return {};
    return Trimmed(recordLine.sliced(at + 3));
}

QByteArray IsoTime(QByteArrayView stamp)
{
    // "hh:mm:ss", blanks, "dd.mmm.yyyy"
    if (stamp.size() < 20 || stamp[2] != ':' || stamp[5] != ':' || !IsBlank(stamp[8]))
        return {};
    // Skips however many blanks there are. "12:34:56  05.mar.2024" has 21 characters and d stops
    // at 10, which leaves the 11 of the date.
    qsizetype d = 8;
    while (d < stamp.size() && IsBlank(stamp[d]))
        ++d;
    if (stamp.size() - d != 11 || stamp[d + 2] != '.' || stamp[d + 6] != '.')
        return {};
    // A part that is not all digits comes back as -1 and an unknown month as 0; the validity tests
    // below refuse both.
    const int hour = DigitsAt(stamp, 0, 2);
    const int minute = DigitsAt(stamp, 3, 2);
    const int second = DigitsAt(stamp, 6, 2);
    const int day = DigitsAt(stamp, d, 2);
    const int month = MonthOf(stamp.sliced(d + 3, 3));
    const int year = DigitsAt(stamp, d + 7, 4);
    // QDate takes a negative year (before the common era) for valid: one that is no digits
    // must not pass.
    if (year < 0 || !QTime::isValid(hour, minute, second) || !QDate::isValid(year, month, day))
        return {};
    QByteArray iso;
    iso.reserve(19);
    AppendDigits(iso, year, 4);
    iso += '-';
    AppendDigits(iso, month, 2);
    iso += '-';
    AppendDigits(iso, day, 2);
    iso += 'T';
    AppendDigits(iso, hour, 2);
    iso += ':';
    AppendDigits(iso, minute, 2);
    iso += ':';
    AppendDigits(iso, second, 2);
    return iso;
}

bool IsCommentLine(QByteArrayView line, QByteArrayView &comment)
{
    constexpr QByteArrayView word("Comment:");
    if (!line.startsWith(word))
        return false;
    comment = line.sliced(word.size());
    // Only one TAB is dropped; further ones belong to the comment.
    if (comment.startsWith('\t'))
        comment = comment.sliced(1);
    return true;
}

QByteArrayView AfterFirstTab(QByteArrayView line)
{
    const qsizetype tab = line.indexOf('\t');
    return tab < 0 ? QByteArrayView() : line.sliced(tab + 1);
}

char SeparatorOf(CsvLayout layout)
{
    return layout == CsvLayout::Semicolon ? ';' : ',';
}

QByteArray QuotedField(QByteArrayView text, bool alwaysQuoted)
{
    // The 'x' stands in for an empty text and matches none of the tests, so an empty text stays
    // unquoted unless `alwaysQuoted` is set.
    const char first = text.isEmpty() ? 'x' : text[0];
    const bool guarded = first == '=' || first == '+' || first == '-' || first == '@' ||
                         first == '\t' || first == '\r';
    bool quoted = alwaysQuoted || guarded;
    for (qsizetype i = 0; i < text.size() && !quoted; ++i) {
        const char c = text[i];
        quoted = c == ',' || c == ';' || c == '\t' || c == '"' || c == '\r' || c == '\n';
    }
    if (!quoted)
        return text.toByteArray();
    QByteArray field;
    field.reserve(text.size() + 4);
    field += '"';
    if (guarded)
        field += '\'';
    for (const char c : text) {
        if (c == '"')
            field += '"';
        field += c;
    }
    field += '"';
    return field;
}

void AppendNumber(QByteArray &out, QByteArrayView number, CsvLayout layout)
{
    const qsizetype point = layout == CsvLayout::Semicolon ? number.indexOf('.') : -1;
    if (point < 0) {
        out += number;
        return;
    }
    out += '"';
    out += number.first(point);
    out += ',';
    out += number.sliced(point + 1);
    out += '"';
}

namespace {

// Three bytes are enough, because no Windows-1252 character lies above U+FFFF; the euro sign takes
// all three.
struct Utf8Char
{
    char Bytes[3];
    uint8_t Size;
};

// The program's decoder, byte by byte, once.
const std::array<Utf8Char, 256> &Utf8Table()
{
    static const std::array<Utf8Char, 256> table = [] {
        std::array<Utf8Char, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const QByteArray utf8 = b == 0
                                        ? QByteArrayLiteral("\xEF\xBF\xBD")
                                        : FromCp1252(QByteArray(1, static_cast<char>(b))).toUtf8();
            t[b].Size = static_cast<uint8_t>(utf8.size());
            std::memcpy(t[b].Bytes, utf8.constData(), static_cast<size_t>(utf8.size()));
        }
        return t;
    }();
    return table;
}

} // namespace

void AppendUtf8(QByteArray &out, QByteArrayView cp1252)
{
    const std::array<Utf8Char, 256> &table = Utf8Table();
    for (const char c : cp1252) {
        const Utf8Char &u = table[static_cast<unsigned char>(c)];
        out.append(u.Bytes, u.Size);
    }
}

} // namespace korvalen::measure::csv

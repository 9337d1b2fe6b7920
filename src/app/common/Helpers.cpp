/*
 * Converts between text and numbers, formats and reads time stamps, and builds file paths, with a
 * small sort and a logarithm beside them. The functions keep no state between calls.
 * ReadIntegerText and ReadSingleValue demand that the whole text is a number and on failure leave
 * the output untouched, while LeadingNumber takes what it can from the start and falls back to 0.
 * The time stamps use the C locale, so the user's language does not change the month names.
 */
#include "app/common/Helpers.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>

#include <cmath>
#include <cstdio>
#include <limits>

namespace korvalen {

// Scientific form serves values from largeLimit up and those strictly between zeroLimit and
// smallLimit. With limits 0.001, 0.1 and 10000, 0.05 gives "5.00E-02", while 0.0005 counts as zero
// and gives "0.0".
QString FormatReading(float value, float zeroLimit, float smallLimit, float largeLimit)
{
    const float magnitude = std::fabs(value);
    if (magnitude >= largeLimit || (magnitude < smallLimit && magnitude > zeroLimit)) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.2E", static_cast<double>(value));
        return QString::fromLatin1(buffer);
    }
    // "0.0": at least one integer digit, one decimal, negative zero shown without its sign.
    double shown = std::round(static_cast<double>(value) * 10.0) / 10.0;
    if (shown == 0.0)
        shown = 0.0;
    return QString::number(shown, 'f', 1);
}

// Strips codes up to 32, the space included, from both ends; if the text holds nothing else, first
// meets last and the result is empty.
QString TrimControlChars(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= 32)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 32)
        --last;
    return text.mid(first, last - first);
}

double Log10(double value)
{
    return std::log(value) / std::log(10.0);
}

// Sorts keys ascending from lo to hi, both inclusive, and moves values along. After each pass the
// keys from lo to i are in order: 2,3,1 becomes 3,2,1, then 2,3,1, then 1,2,3. The inner loop has
// to start at lo; starting past i with the same comparison would sort descending.
void SortPairs(int lo, int hi, float *keys, float *values)
{
    for (int i = lo; i <= hi; ++i) {
        for (int j = lo; j <= hi; ++j) {
            if (keys[i] < keys[j]) {
                std::swap(keys[i], keys[j]);
                std::swap(values[i], values[j]);
            }
        }
    }
}

namespace {

// Parses the whole trimmed text as a number; "." is the only decimal separator.
bool ParseWholeNumber(const QString &text, double &out)
{
    const QString trimmed = TrimControlChars(text);
    if (trimmed.isEmpty())
        return false;
    bool ok = false;
    const double v = QLocale::c().toDouble(trimmed, &ok);
    // Infinity and NaN are refused here, so the callers' range checks deal with finite numbers.
    if (!ok || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

} // namespace

bool ReadIntegerText(const QString &text, int16_t &out)
{
    double v = 0.0;
    if (!ParseWholeNumber(text, v))
        return false;
    const double rounded = std::nearbyint(v); // the default rounding mode: halves to even
    // 32767.4 has become 32767 and passes; 32767.5 has become 32768 and fails. The check precedes
    // the cast, which is undefined for a value outside the target range.
    if (rounded < std::numeric_limits<int16_t>::min() ||
        rounded > std::numeric_limits<int16_t>::max())
        return false;
    out = static_cast<int16_t>(rounded);
    return true;
}

bool ReadSingleValue(const QString &text, float &out)
{
    double v = 0.0;
    if (!ParseWholeNumber(text, v))
        return false;
    if (std::fabs(v) > std::numeric_limits<float>::max())
        return false;
    out = static_cast<float>(v);
    return true;
}

// Collects the characters of a number and stops at the first that does not fit: "12abc" gives 12.
// Spaces, tabs and line feeds are skipped even between digits, so "1 234" gives 1234. D marks an
// exponent as E does: "1.5D3" gives 1500. A result too large for a double gives 0.
double LeadingNumber(const QString &text)
{
    QByteArray digits;
    digits.reserve(text.size());
    bool seenDigit = false;
    bool seenPoint = false;
    bool inExponent = false;
    bool exponentDigit = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        const char16_t c = ch.unicode();
        if (c == ' ' || c == '\t' || c == '\n')
            continue;
        if (c >= '0' && c <= '9') {
            digits.append(static_cast<char>(c));
            if (inExponent)
                exponentDigit = true;
            else
                seenDigit = true;
            continue;
        }
        // A sign fits at the very start or right after the exponent mark; elsewhere it ends the
        // number, so "5-3" gives 5.
        if ((c == '+' || c == '-') && (digits.isEmpty() || (inExponent && digits.endsWith('E')))) {
            digits.append(static_cast<char>(c));
            continue;
        }
        if (c == '.' && !seenPoint && !inExponent) {
            seenPoint = true;
            digits.append('.');
            continue;
        }
        if ((c == 'E' || c == 'e' || c == 'D' || c == 'd') && seenDigit && !inExponent) {
            inExponent = true;
            digits.append('E');
            continue;
        }
        break;
    }
    if (!seenDigit)
        return 0.0;
    if (inExponent && !exponentDigit) {
        // A dangling exponent marker (and its sign) adds nothing.
        while (!digits.isEmpty() &&
               (digits.endsWith('E') || digits.endsWith('+') || digits.endsWith('-')))
            digits.chop(1);
    }
    const double v = std::strtod(digits.constData(), nullptr);
    return std::isfinite(v) ? v : 0.0;
}

int16_t RoundToInt16(double value)
{
    const double rounded = std::nearbyint(value);
    // The negated test also catches NaN, which fails the comparison and gives 0; other values that
    // get here are below the range and give its lower bound.
    if (!(rounded >= std::numeric_limits<int16_t>::min()))
        return rounded != rounded ? 0 : std::numeric_limits<int16_t>::min();
    if (rounded > std::numeric_limits<int16_t>::max())
        return std::numeric_limits<int16_t>::max();
    return static_cast<int16_t>(rounded);
}

// Lets %e do the rounding and then places the digits itself, so the exponent is that of the
// rounded value: at 7 digits, 9999999.6 becomes 1.000000e+07 and prints as "1E+07". Zero, NaN and
// the infinities give "0".
QString FormatGeneral(double value, int significantDigits)
{
    if (value == 0.0 || !std::isfinite(value))
        return QStringLiteral("0");
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", significantDigits - 1, value);
    // buffer: [-]d.dddddde[+-]xx
    QByteArray text(buffer);
    const qsizetype ePos = text.indexOf('e');
    const int exponent = std::atoi(text.constData() + ePos + 1);
    QByteArray mantissa = text.left(ePos);
    const bool negative = mantissa.startsWith('-');
    if (negative)
        mantissa.remove(0, 1);
    QByteArray mantissaDigits = mantissa;
    mantissaDigits.remove(1, 1); // drop the point: d dddddd
    while (mantissaDigits.size() > 1 && mantissaDigits.endsWith('0'))
        mantissaDigits.chop(1);

    QByteArray out;
    if (exponent >= -4 && exponent < 7) {
        if (exponent >= 0) {
            // 1234.5 has the digits 12345 and exponent 3, which splits into 1234 and 5; 100 has
            // the one digit 1 and exponent 2, so two zeros are appended.
            QByteArray intPart = mantissaDigits.left(exponent + 1);
            while (intPart.size() < exponent + 1)
                intPart.append('0');
            const QByteArray fraction = mantissaDigits.mid(exponent + 1);
            out = intPart;
            if (!fraction.isEmpty())
                out += '.' + fraction;
        } else {
            // 0.00012 has the digits 12 and exponent -4, so three zeros go before them.
            out = "0." + QByteArray(-exponent - 1, '0') + mantissaDigits;
        }
    } else {
        out = mantissaDigits.left(1);
        if (mantissaDigits.size() > 1)
            out += '.' + mantissaDigits.mid(1);
        char exp[16];
        std::snprintf(exp, sizeof exp, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += exp;
    }
    if (negative)
        out.prepend('-');
    return QString::fromLatin1(out);
}

// Seven digits hide the tail that widening to double brings out: 0.1f prints as "0.1".
QString FormatGeneral(float value)
{
    return FormatGeneral(static_cast<double>(value), 7);
}

QString FormatStamp(const QDateTime &t)
{
    return QLocale::c().toString(t, QStringLiteral("hh:mm:ss dd.MMM.yyyy"));
}

QString FormatHeadStamp(const QDateTime &t)
{
    return QLocale::c().toString(t, QStringLiteral("hh:mm:ss  dd.MMM.yyyy"));
}

QString FormatClock(const QDateTime &t)
{
    return QLocale::c().toString(t, QStringLiteral("h:mm:ss dd.MMM.yyyy"));
}

QString FormatDateOnly(const QDateTime &t)
{
    return QLocale::c().toString(t, QStringLiteral("dd.MMM.yyyy"));
}

// The pattern has to stay that of FormatStamp for its output to be read back; text that does not
// match gives an invalid QDateTime.
QDateTime ParseStamp(const QString &text)
{
    return QLocale::c().toDateTime(TrimControlChars(text), QStringLiteral("hh:mm:ss dd.MMM.yyyy"));
}

QString JoinPath(const QString &folder, const QString &fileName)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + fileName;
    return folder + QLatin1Char('/') + fileName;
}

#ifndef KORVALEN_DATA_DIR
#define KORVALEN_DATA_DIR ""
#endif

QString AppFilePath(const QString &fileName)
{
    return AppFilePath(fileName, QCoreApplication::applicationDirPath(),
                       QStringLiteral(KORVALEN_DATA_DIR));
}

// A file beside the program wins over one in dataDir. When neither exists the path beside the
// program is returned, so a result does not prove that the file is there.
QString AppFilePath(const QString &fileName, const QString &programDir, const QString &dataDir)
{
    const QString beside = JoinPath(programDir, fileName);
    if (dataDir.isEmpty() || QFile::exists(beside))
        return beside;
    const QString shared = JoinPath(dataDir, fileName);
    return QFile::exists(shared) ? shared : beside;
}

// Tests by opening, so a file that exists but cannot be read counts as absent.
bool FileExists(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    f.close();
    return true;
}

} // namespace korvalen

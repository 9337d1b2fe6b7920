// Numbers read from and written to files, frames and boxes. "." is the decimal separator
// whatever the desktop's locale: nothing here goes through the C library's locale-aware
// routines, whose LC_NUMERIC the application object switches to the user's and a plug-in or a
// dialog may switch again.
#include "common/Helpers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace korvalen {

namespace {

// A decimal number as a scanner found it: "-" or nothing, digits with at most one ".", and
// the exponent's digits (none when there is no exponent).
struct DecimalParts
{
    bool negative = false;
    std::string mantissa;
    bool exponentNegative = false;
    std::string exponent;
};

// The power of ten of the first significant digit; only its sign matters to the caller.
long long DecimalOrder(const DecimalParts &parts)
{
    long long exponent = 0;
    for (const char c : parts.exponent)
        exponent = std::min<long long>(exponent * 10 + (c - '0'), 1'000'000'000);
    if (parts.exponentNegative)
        exponent = -exponent;
    const auto point = parts.mantissa.find('.');
    const auto intDigits =
        static_cast<long long>(point == std::string::npos ? parts.mantissa.size() : point);
    const auto first = parts.mantissa.find_first_not_of("0.");
    if (first == std::string::npos)
        return 0;
    const auto at = static_cast<long long>(first);
    return exponent + (at < intDigits ? intDigits - at - 1 : intDigits - at);
}

// nullopt when the magnitude is too large for a double; one too small for it reads as 0.
std::optional<double> ValueOf(const DecimalParts &parts)
{
    std::string text;
    text.reserve(parts.mantissa.size() + parts.exponent.size() + 3);
    if (parts.negative)
        text += '-';
    text += parts.mantissa;
    if (!parts.exponent.empty()) {
        text += parts.exponentNegative ? "e-" : "e";
        text += parts.exponent;
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
        if (DecimalOrder(parts) > 0)
            return std::nullopt;
        return parts.negative ? -0.0 : 0.0;
    }
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt; // the scanners never build such a text
    return value;
}

bool IsDigit(char16_t c)
{
    return c >= '0' && c <= '9';
}

// The whole trimmed text as one number: a sign, digits with an optional "." and fraction, an
// optional exponent "E"/"e" with a sign. No group separators, no blanks inside.
std::optional<double> WholeNumber(const QString &text)
{
    const QString trimmed = TrimControlChars(text);
    DecimalParts parts;
    qsizetype i = 0;
    const qsizetype n = trimmed.size();
    if (i < n && (trimmed[i] == u'+' || trimmed[i] == u'-'))
        parts.negative = trimmed[i++] == u'-';
    bool digit = false;
    bool point = false;
    for (; i < n; ++i) {
        const char16_t c = trimmed[i].unicode();
        if (IsDigit(c)) {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
        parts.mantissa += static_cast<char>(c);
    }
    if (!digit)
        return std::nullopt;
    if (i < n && (trimmed[i] == u'E' || trimmed[i] == u'e')) {
        ++i;
        if (i < n && (trimmed[i] == u'+' || trimmed[i] == u'-'))
            parts.exponentNegative = trimmed[i++] == u'-';
        for (; i < n && IsDigit(trimmed[i].unicode()); ++i)
            parts.exponent += static_cast<char>(trimmed[i].unicode());
        if (parts.exponent.empty())
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    return ValueOf(parts);
}

} // namespace

QString FormatReading(float value, float zeroLimit, float smallLimit, float largeLimit)
{
    const float magnitude = std::fabs(value);
    if (magnitude >= largeLimit || (magnitude < smallLimit && magnitude > zeroLimit)) {
        char buffer[32];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                       std::chars_format::scientific, 2)
                             .ptr;
        return QString::fromLatin1(buffer, end - buffer).toUpper(); // "5.00e-03" → "5.00E-03"
    }
    // "0.0": at least one integer digit, one decimal, negative zero shown without its sign.
    double shown = std::round(static_cast<double>(value) * 10.0) / 10.0;
    if (shown == 0.0)
        shown = 0.0;
    return QString::number(shown, 'f', 1);
}

bool ReadIntegerText(const QString &text, int16_t &out)
{
    const auto v = WholeNumber(text);
    if (!v)
        return false;
    const double rounded = std::nearbyint(*v); // the default rounding mode: halves to even
    if (!(rounded >= std::numeric_limits<int16_t>::min() &&
          rounded <= std::numeric_limits<int16_t>::max()))
        return false;
    out = static_cast<int16_t>(rounded);
    return true;
}

bool ReadSingleValue(const QString &text, float &out)
{
    const auto v = WholeNumber(text);
    if (!v || !(std::fabs(*v) <= std::numeric_limits<float>::max()))
        return false;
    out = static_cast<float>(*v);
    return true;
}

std::optional<double> ReadLeadingNumber(const QString &text)
{
    DecimalParts parts;
    bool sign = false;
    bool point = false;
    bool inExponent = false;
    bool exponentSign = false;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == ' ' || c == '\t' || c == '\n')
            continue;
        if (IsDigit(c)) {
            (inExponent ? parts.exponent : parts.mantissa) += static_cast<char>(c);
            continue;
        }
        if (c == '+' || c == '-') {
            // A sign stands first, or right after the exponent's letter.
            if (!inExponent && !sign && parts.mantissa.empty() && !point) {
                sign = true;
                parts.negative = c == '-';
                continue;
            }
            if (inExponent && !exponentSign && parts.exponent.empty()) {
                exponentSign = true;
                parts.exponentNegative = c == '-';
                continue;
            }
            break;
        }
        if (c == '.' && !point && !inExponent) {
            point = true;
            parts.mantissa += '.';
            continue;
        }
        const bool mantissaDigit = parts.mantissa.find_first_not_of('.') != std::string::npos;
        if ((c == 'E' || c == 'e' || c == 'D' || c == 'd') && mantissaDigit && !inExponent) {
            inExponent = true;
            continue;
        }
        break;
    }
    if (parts.mantissa.find_first_not_of('.') == std::string::npos)
        return 0.0;        // no leading number
    return ValueOf(parts); // a dangling exponent letter (and its sign) adds nothing
}

double LeadingNumber(const QString &text)
{
    return ReadLeadingNumber(text).value_or(0.0);
}

float LeadingSingle(const QString &text)
{
    const double v = LeadingNumber(text);
    return std::fabs(v) <= std::numeric_limits<float>::max() ? static_cast<float>(v) : 0.0f;
}

int16_t RoundToInt16(double value)
{
    const double rounded = std::nearbyint(value);
    if (!(rounded >= std::numeric_limits<int16_t>::min()))
        return rounded != rounded ? 0 : std::numeric_limits<int16_t>::min();
    if (rounded > std::numeric_limits<int16_t>::max())
        return std::numeric_limits<int16_t>::max();
    return static_cast<int16_t>(rounded);
}

QString FormatGeneral(double value, int significantDigits)
{
    if (value == 0.0 || !std::isfinite(value))
        return QStringLiteral("0");
    // The general form drops trailing zeros and takes the exponent from -5 down and from the
    // digit count up: 40.078, 0.0001, 1e-05, 1.234568e+07.
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value,
                                   std::chars_format::general, significantDigits)
                         .ptr;
    return QString::fromLatin1(buffer, end - buffer).toUpper();
}

QString FormatGeneral(float value)
{
    return FormatGeneral(static_cast<double>(value), 7);
}

} // namespace korvalen

// Small routines shared by every subsystem: reading formats, trimming, logarithms, sorting of
// paired arrays, number reading and writing, date texts and file tests. None of them touches a
// window; the window helpers live in WindowHelpers.h.
#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

namespace korvalen {

// "0.00E+00" when |value| >= largeLimit, or when zeroLimit < |value| < smallLimit; else "0.0".
QString FormatReading(float value, float zeroLimit, float smallLimit, float largeLimit);

// The limit sets the pages use (zero limit 0, large limit 10000 in all).
inline QString FormatMilliVolts(float v)
{
    return FormatReading(v, 0.0f, 0.01f, 10000.0f);
}
inline QString FormatPpm(float v)
{
    return FormatReading(v, 0.0f, 0.0001f, 10000.0f);
}
inline QString FormatTemperature(float v)
{
    return FormatReading(v, 0.0f, 0.0001f, 10000.0f);
}
inline QString FormatMolPerLitre(float v)
{
    return FormatReading(v, 0.0f, 0.1f, 10000.0f);
}

// Strips every character with code 32 or below from both ends.
QString TrimControlChars(const QString &text);

double Log10(double value);

// Full n² exchange pass over keys[lo..hi], each value moving with its key.
void SortPairs(int lo, int hi, float *keys, float *values);

// Number routines never follow the desktop's locale: "." is the one decimal separator, and
// group separators are not numbers ("1,5" and "1,500" are refused, never read as 15 or 1500).
// Text to a 16-bit integer, rounded half to even; false (out unchanged) when not a number or
// out of range.
bool ReadIntegerText(const QString &text, int16_t &out);
// Text to a single float; false (out unchanged) when not a number.
bool ReadSingleValue(const QString &text, float &out);

// The leading-number rule of stored list values and frame texts: blanks, tabs and line feeds
// are skipped wherever they stand; then an optional sign, digits with an optional "." and
// fraction, an optional exponent ("E" or "D"). Text without a leading number reads as 0.
// nullopt when the number is too large for a double ("1E400"); one too small reads as 0.
std::optional<double> ReadLeadingNumber(const QString &text);
// The same, a number too large for a double reading as 0.
double LeadingNumber(const QString &text);
// The same as a single float, a number beyond the single-float range reading as 0: a stored
// value that large is no reading, and is never shown or drawn as an infinite one.
float LeadingSingle(const QString &text);
// Round half to even into a 16-bit integer, saturating at the type's range.
int16_t RoundToInt16(double value);

// Shortest general form with up to 7 significant digits and "." as separator: plain decimals
// for 0.0001 <= |v| < 1E+07, mantissa and exponent otherwise (40.078, -123.4567, 1E-05).
QString FormatGeneral(float value);
QString FormatGeneral(double value, int significantDigits);

// Date texts. Month abbreviations are the English ones whatever the locale.
QString FormatStamp(const QDateTime &t);     // "hh:mm:ss dd.mmm.yyyy"
QString FormatHeadStamp(const QDateTime &t); // "hh:mm:ss  dd.mmm.yyyy"
QString FormatClock(const QDateTime &t);     // "h:mm:ss dd.mmm.yyyy"
QString FormatDateOnly(const QDateTime &t);  // "dd.mmm.yyyy"
// Parses "hh:mm:ss dd.mmm.yyyy"; an invalid QDateTime when the text has another form.
QDateTime ParseStamp(const QString &text);

// The program's folder joined with a file name, with exactly one separator between them. When
// no such file is beside the program (an installed program), the file of that name in the
// installed data folder (/usr/share/korvalen) when there is one.
// The folder of the help texts of an installed program: share/korvalen beside the program's
// bin folder (/usr/bin → /usr/share/korvalen, /usr/local/bin → /usr/local/share/korvalen), or
// empty when there is none, as for a program run from its build folder.
QString InstalledDataDir(const QString &programDir);
QString AppFilePath(const QString &fileName);
QString AppFilePath(const QString &fileName, const QString &programDir, const QString &dataDir);
QString JoinPath(const QString &folder, const QString &fileName);

// True when the file can be opened for reading.
bool FileExists(const QString &path);

} // namespace korvalen

/*
 * Small text, sorting, date and file routines that keep no state between calls. The date routines
 * all use the C locale, so month names stay English, and ParseStamp reads back the form
 * FormatStamp writes. File lookup tries the program's own folder before the installed data folder.
 */
#include "common/Helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cmath>
#include <utility>

namespace korvalen {

QString TrimControlChars(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= 32)
        ++first;
    // Stopping at first gives a text of blanks alone the length 0, never a negative one.
    while (last > first && text.at(last - 1).unicode() <= 32)
        --last;
    return text.mid(first, last - first);
}

double Log10(double value)
{
    return std::log(value) / std::log(10.0);
}

void SortPairs(int lo, int hi, float *keys, float *values)
{
    // After each pass keys[i] holds the largest key and lo..i is ascending: 3, 1, 2 stays, then
    // becomes 1, 3, 2, then 1, 2, 3. Both bounds are inclusive.
    for (int i = lo; i <= hi; ++i) {
        for (int j = lo; j <= hi; ++j) {
            if (keys[i] < keys[j]) {
                std::swap(keys[i], keys[j]);
                std::swap(values[i], values[j]);
            }
        }
    }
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

QString InstalledDataDir(const QString &programDir)
{
    const QString shared =
        QDir::cleanPath(JoinPath(programDir, QStringLiteral("../share/korvalen")));
    return QFileInfo(shared).isDir() ? shared : QString();
}

QString AppFilePath(const QString &fileName)
{
    const QString programDir = QCoreApplication::applicationDirPath();
    return AppFilePath(fileName, programDir, InstalledDataDir(programDir));
}

QString AppFilePath(const QString &fileName, const QString &programDir, const QString &dataDir)
{
    const QString beside = JoinPath(programDir, fileName);
    if (dataDir.isEmpty() || QFile::exists(beside))
        return beside;
    const QString shared = JoinPath(dataDir, fileName);
    // With neither file present the path beside the program is returned, so the result may name a
    // file that does not exist.
    return QFile::exists(shared) ? shared : beside;
}

bool FileExists(const QString &path)
{
    // Opening also fails for a file that is there but may not be read.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    f.close();
    return true;
}

} // namespace korvalen

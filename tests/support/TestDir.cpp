/*
 * Gives a test its own folder and raw access to files, with no newline translation, so
 * expectations can compare exact bytes.
 */
#include "support/TestDir.h"

#include <QFile>

namespace korvalen::test {

TestDir::TestDir()
    : dir_(QDir::tempPath() + QStringLiteral("/korvalen-test-XXXXXX"))
{
}

QByteArray TestDir::ReadBytes(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads the same as an empty one.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void TestDir::WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

QStringList TestDir::EntryNames(const QString &folder, QDir::Filters filters)
{
    return QDir(folder).entryList(filters | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace korvalen::test

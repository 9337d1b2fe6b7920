// A fresh temporary folder per test, removed afterwards, with small file helpers.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace korvalen::test {

class TestDir
{
public:
    TestDir();
    QString Path() const { return dir_.path(); }
    QString File(const QString &name) const { return dir_.filePath(name); }

    static QByteArray ReadBytes(const QString &path);
    static void WriteBytes(const QString &path, const QByteArray &bytes);
    // The names of a folder's entries of the given kinds (QDir::Files, QDir::AllEntries, ...),
    // hidden ones included, without "." and "..", in name order.
    static QStringList EntryNames(const QString &folder, QDir::Filters filters);

private:
    QTemporaryDir dir_;
};

} // namespace korvalen::test

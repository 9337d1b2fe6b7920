// A fresh temporary folder per test, removed afterwards, with small file helpers.
#pragma once

#include <QByteArray>
#include <QString>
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

private:
    QTemporaryDir dir_;
};

} // namespace korvalen::test

// A private-profile file: "[Section]" lines open sections, "Key=Value" lines hold values.
// Sections and keys match without regard to case; a value is read and written whole as bytes
// (8-bit text, the 0x0F list separator included); writing creates the file, the section and the
// key as needed and replaces an existing value in place; every other line stays as it was.
// Lines are written with CR LF.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace korvalen {

class ProfileFile
{
public:
    explicit ProfileFile(QString path)
        : path_(std::move(path))
    {
    }

    const QString &Path() const { return path_; }

    // nullopt when the file, the section or the key is missing.
    std::optional<QByteArray> Read(const QByteArray &section, const QByteArray &key) const;
    // false when the file cannot be written (the caller does not report it).
    bool Write(const QByteArray &section, const QByteArray &key, const QByteArray &value);

private:
    QString path_;
};

} // namespace korvalen

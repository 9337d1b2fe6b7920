// A private-profile file: "[Section]" lines open sections, "Key=Value" lines hold values.
// Sections and keys match without regard to case; a value is read and written whole as bytes
// (8-bit text, the 0x0F list separator included); writing creates the file, the section and the
// key as needed and replaces an existing value in place; every other line stays as it was.
// Lines are written with CR LF; reading accepts LF or CR LF.
//
// How lines are recognised:
// - A line whose first non-blank byte is "[" opens a section; its name runs to the first "]"
//   (or to the end of the line), blanks around it stripped.
// - Inside a section, a line holding "=" is a key line: the key is the text before the first
//   "=", the value everything after it, each with blanks (space, tab, CR, VT, FF) stripped from
//   both ends, as the Windows private-profile calls do. Quotes around a value are kept.
// - Any other line (comments, text without "=", lines before the first section) holds nothing
//   and is never touched.
// - When a section or key occurs twice, the first one is read and written.
//
// Each Write re-reads the file, changes one line and replaces the file atomically, so that two
// copies of the program sharing the machine-wide file do not lose each other's keys. The file
// is left readable and writable by everybody (0666): all users of the machine share it.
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
    // false when the file cannot be written (the caller does not report it). A file that
    // exists but cannot be read is left alone rather than replaced. CR and LF inside the
    // value would split the line, so they are written as blanks.
    bool Write(const QByteArray &section, const QByteArray &key, const QByteArray &value);

private:
    QString path_;
};

} // namespace korvalen

// A private-profile file: "[Section]" lines open sections, "Key=Value" lines hold values.
// Sections and keys match without regard to case; a value is read and written whole as bytes
// (8-bit text, the 0x0F list separator included); writing creates the file, the section and the
// key as needed and replaces an existing value in place; every other line stays as it was.
// Lines are written with CR LF; reading accepts LF or CR LF.
//
// How lines are recognised, as the Windows private-profile calls do:
// - A line whose first non-blank byte is "[" and which holds a "]" opens a section; its name
//   runs to the first "]", blanks around it stripped. A "[" line without "]" is no header.
// - Inside a section, any other line holding "=" is a key line: the key is the text before the
//   first "=", the value everything after it, each with blanks (space, tab, CR, VT, FF)
//   stripped from both ends. A value enclosed in one pair of matching double or single quotes
//   reads without them ("Soil" reads as Soil); the file keeps them.
// - Any other line (comments, text without "=", lines before the first section) holds nothing
//   and is never touched.
// - When a section or key occurs twice, the first one is read and written.
// Every search stays within its line, so reading a file takes time in proportion to its size
// whatever it holds.
//
// Each Write re-reads the file, changes one line and replaces the file atomically, so that two
// copies of the program sharing the machine-wide file do not lose each other's keys. A Write
// that would not change what the key reads leaves the file alone, its spelling and line ends
// included. In a folder that other users can change no link is followed and only a regular
// file is read or written (ProfileStorage.h); the file there is left readable and writable by
// everybody (0666): all users of the machine share it.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <string_view>
#include <unordered_map>

namespace korvalen {

// One reading of the whole file, for many look-ups at the cost of one. Only the first section
// of each name and the first key of each name in it can be read, so only those are indexed.
class ProfileSnapshot
{
public:
    explicit ProfileSnapshot(QByteArray bytes = {});
    ProfileSnapshot(ProfileSnapshot &&) = default;
    ProfileSnapshot &operator=(ProfileSnapshot &&) = default;

    // nullopt when the section or the key is missing.
    std::optional<QByteArray> Read(QByteArrayView section, QByteArrayView key) const;

    // Where a key lives, in byte offsets into the file; -1 where there is no such line.
    struct Place
    {
        qsizetype valueStart = -1; // the byte after "=" of the key line
        qsizetype keyEnd = -1;     // end of the key line's content, before CR LF / LF
        qsizetype keyNext = -1;    // start of the line after the key line
        qsizetype fillEnd = -1;    // the section's last line that holds anything: its end...
        qsizetype fillNext = -1;   // ...and the start of the line after it
    };
    Place Find(QByteArrayView section, QByteArrayView key) const;

private:
    struct KeyLine
    {
        qsizetype valueStart, end, next;
    };
    struct Section
    {
        qsizetype fillEnd, fillNext;
        std::unordered_map<std::string_view, KeyLine> keys; // by folded name
    };
    const Section *FindSection(QByteArrayView name) const;

    QByteArray bytes_;
    QByteArray folded_; // the bytes with letters folded: equal names are equal bytes here
    std::unordered_map<std::string_view, Section> sections_;
};

class ProfileFile
{
public:
    explicit ProfileFile(QString path)
        : path_(std::move(path))
    {
    }

    const QString &Path() const { return path_; }

    // The whole file as it is now; empty when it is missing or cannot be read, and then
    // `failure` (when given) says why.
    ProfileSnapshot Snapshot(QString *failure = nullptr) const;
    // nullopt when the file, the section or the key is missing.
    std::optional<QByteArray> Read(QByteArrayView section, QByteArrayView key) const;
    // false, with the reason in `failure` when given, when the file cannot be written, and when
    // a name could not be read back: a key or section name holding "=", CR or LF, blanks at
    // either end or a leading "[", and a section name holding "]". A file that exists but
    // cannot be read is left alone rather than replaced. CR and LF inside the value would
    // split the line, so they are written as blanks.
    bool Write(QByteArrayView section, QByteArrayView key, QByteArrayView value,
               QString *failure = nullptr);

    static bool IsHoldableName(QByteArrayView name, bool sectionName);

private:
    bool WriteLine(QByteArrayView section, QByteArrayView key, QByteArrayView value,
                   QString &failure);

    QString path_;
};

} // namespace korvalen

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
#include <QVarLengthArray>

#include <cstdint>
#include <optional>
#include <vector>

namespace korvalen {

// One reading of the whole file, for many look-ups at the cost of one. Only the first section
// of each name and the first key of each name in it can be read, so only those are indexed.
// The index holds one offset into the file per name, so that a large file costs little more
// memory than its bytes.
class ProfileSnapshot
{
public:
    explicit ProfileSnapshot(QByteArray bytes = {});
    ProfileSnapshot(ProfileSnapshot &&) = default;
    ProfileSnapshot &operator=(ProfileSnapshot &&) = default;

    // nullopt when the section or the key is missing.
    std::optional<QByteArray> Read(QByteArrayView section, QByteArrayView key) const;

private:
    // Open addressing over offsets into the file (stored plus one: 0 marks a free cell).
    struct Cells
    {
        std::vector<uint32_t> cells;
        size_t used = 0;
    };
    using FoldedName = QVarLengthArray<char, 256>; // a name with its letters folded
    // The cell that holds the entry `matches` accepts, or the free cell where it would go.
    template <class Matches> size_t Probe(const Cells &table, size_t hash, Matches matches) const;
    // Makes room for one more entry; `hashOf` gives each entry's hash again.
    template <class Rehash> void Grow(Cells &table, Rehash hashOf);
    size_t SectionHash(uint32_t section) const;
    size_t KeyHash(uint32_t first) const;
    // The section a key line belongs to: the last one that begins before it.
    int64_t SectionOf(uint32_t first) const;
    // An index into sections_, or the first byte of the key line; -1 when missing.
    int64_t FindSection(const FoldedName &folded, size_t hash) const;
    int64_t FindKey(const FoldedName &folded, size_t nameHash, int64_t section) const;

    QByteArray bytes_;
    size_t seed_;
    std::vector<uint32_t> sections_; // first byte of each section's header line, in file order
    Cells sectionCells_;             // over indices into sections_
    Cells keyCells_;                 // over the first byte of each key line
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

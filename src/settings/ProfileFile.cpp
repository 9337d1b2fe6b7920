#include "settings/ProfileFile.h"

#include "common/Cp1252.h"
#include "settings/ProfileStorage.h"

#include <QHashFunctions>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace korvalen {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

QByteArrayView StripBlanks(QByteArrayView bytes)
{
    qsizetype from = 0;
    qsizetype to = bytes.size();
    while (from < to && IsBlank(bytes[from]))
        ++from;
    while (to > from && IsBlank(bytes[to - 1]))
        --to;
    return bytes.sliced(from, to - from);
}

// Names are 8-bit text matched without regard to case as Windows-1252, so accented letters
// fold as well. Every byte is one character there: folding byte by byte through this table
// (each byte to the first byte of its case class) makes equal names equal bytes.
using FoldBytes = std::array<char, 256>;

FoldBytes MakeFoldTable()
{
    QByteArray all(256, '\0');
    for (int b = 0; b < 256; ++b)
        all[b] = static_cast<char>(b);
    const QString chars = FromCp1252(all);
    FoldBytes t{};
    for (int b = 0; b < 256; ++b) {
        const QChar folded = chars.at(b).toCaseFolded();
        int first = 0;
        while (chars.at(first).toCaseFolded() != folded)
            ++first;
        t[b] = static_cast<char>(first);
    }
    return t;
}

// Asked for once per name: kept small enough to be inlined.
const FoldBytes &FoldTable()
{
    static const FoldBytes table = MakeFoldTable();
    return table;
}

char Fold(const FoldBytes &fold, char c)
{
    return fold[static_cast<unsigned char>(c)];
}

// A name as folded bytes, for hashing; names are short, so this rarely allocates.
using FoldedName = QVarLengthArray<char, 256>;

FoldedName Folded(QByteArrayView name)
{
    const FoldBytes &fold = FoldTable();
    FoldedName out(name.size());
    for (qsizetype i = 0; i < name.size(); ++i)
        out[i] = Fold(fold, name[i]);
    return out;
}

bool SameName(QByteArrayView name, const FoldedName &folded)
{
    if (name.size() != folded.size())
        return false;
    const FoldBytes &fold = FoldTable();
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (Fold(fold, name[i]) != folded[i])
            return false;
    }
    return true;
}

// Seeded per run: a file made to collide its names in the index cannot be prepared beforehand.
size_t HashOf(const FoldedName &folded, size_t seed)
{
    return qHashBits(folded.constData(), size_t(folded.size()), seed);
}

// One line as the reader sees it.
struct Line
{
    enum Kind { Blank, Header, Key, Text };
    Kind kind = Blank;
    qsizetype first = 0; // the first byte that is not blank
    qsizetype end = 0;   // end of the content, before CR LF or LF
    qsizetype next = 0;  // start of the next line
    QByteArrayView name; // of a section or a key, blanks stripped
    qsizetype valueStart = -1;
};

Line ReadLine(const char *data, qsizetype size, qsizetype pos)
{
    Line line;
    line.end = line.next = size;
    if (const void *lf = std::memchr(data + pos, '\n', size - pos)) {
        const qsizetype at = static_cast<const char *>(lf) - data;
        line.end = (at > pos && data[at - 1] == '\r') ? at - 1 : at;
        line.next = at + 1;
    }
    qsizetype first = pos;
    while (first < line.end && IsBlank(data[first]))
        ++first;
    line.first = first;
    if (first == line.end)
        return line;
    if (data[first] == '[') {
        if (const void *close = std::memchr(data + first + 1, ']', line.end - first - 1)) {
            line.kind = Line::Header;
            line.name = StripBlanks(QByteArrayView(
                data + first + 1, static_cast<const char *>(close) - data - first - 1));
            return line;
        }
    }
    if (const void *eq = std::memchr(data + first, '=', line.end - first)) {
        const qsizetype at = static_cast<const char *>(eq) - data;
        line.kind = Line::Key;
        line.name = StripBlanks(QByteArrayView(data + first, at - first));
        line.valueStart = at + 1;
        return line;
    }
    line.kind = Line::Text;
    return line;
}

// The name in the header or key line whose first byte that is not blank is `first`. That line
// holds its "]" or "=", so the first one behind `first` is the line's own.
QByteArrayView HeaderName(const QByteArray &bytes, qsizetype first)
{
    const char *data = bytes.constData();
    const auto *close =
        static_cast<const char *>(std::memchr(data + first + 1, ']', bytes.size() - first - 1));
    return StripBlanks(QByteArrayView(data + first + 1, close));
}

QByteArrayView KeyName(const QByteArray &bytes, qsizetype first)
{
    const char *data = bytes.constData();
    const auto *eq =
        static_cast<const char *>(std::memchr(data + first, '=', bytes.size() - first));
    return StripBlanks(QByteArrayView(data + first, eq));
}

// Where a key lives, in byte offsets into the file; -1 where there is no such line.
struct Place
{
    qsizetype valueStart = -1; // the byte after "=" of the key line
    qsizetype keyEnd = -1;     // end of the key line's content, before CR LF / LF
    qsizetype keyNext = -1;    // start of the line after the key line
    qsizetype fillEnd = -1;    // the section's last line that holds anything: its end...
    qsizetype fillNext = -1;   // ...and the start of the line after it
};

// One look-up in one pass, without an index: what a single read or write needs.
Place FindPlace(QByteArrayView bytes, QByteArrayView section, QByteArrayView key)
{
    const FoldedName wantedSection = Folded(section);
    const FoldedName wantedKey = Folded(key);
    Place place;
    bool inside = false;
    for (qsizetype pos = 0; pos < bytes.size();) {
        const Line line = ReadLine(bytes.data(), bytes.size(), pos);
        pos = line.next;
        if (line.kind == Line::Header) {
            if (inside)
                break; // only the first section of a name counts
            inside = SameName(line.name, wantedSection);
            if (inside) {
                place.fillEnd = line.end;
                place.fillNext = line.next;
            }
            continue;
        }
        if (!inside || line.kind == Line::Blank)
            continue;
        place.fillEnd = line.end;
        place.fillNext = line.next;
        if (line.kind == Line::Key && place.valueStart < 0 && SameName(line.name, wantedKey)) {
            place.valueStart = line.valueStart;
            place.keyEnd = line.end;
            place.keyNext = line.next;
        }
    }
    return place;
}

// One pair of matching quotes around a value is not part of it.
QByteArray Unquote(QByteArrayView value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.sliced(1, value.size() - 2);
    return value.toByteArray();
}

QByteArray ValueOf(QByteArrayView bytes, qsizetype valueStart, qsizetype end)
{
    return Unquote(StripBlanks(bytes.sliced(valueStart, end - valueStart)));
}

QByteArray OneLine(QByteArrayView text)
{
    QByteArray line = text.toByteArray();
    line.replace('\r', ' ');
    line.replace('\n', ' ');
    return line;
}

const QByteArray CrLf = QByteArrayLiteral("\r\n");

// Linear probing stays short while a table is at most this full (in tenths).
constexpr size_t MaxLoadTenths = 7;

// Keys of the same name in different sections are different entries.
size_t WithSection(size_t nameHash, size_t section)
{
    return nameHash ^ ((section + 1) * 0x9E3779B97F4A7C15ull);
}

} // namespace

template <class Matches>
size_t ProfileSnapshot::Probe(const Cells &table, size_t hash, Matches matches) const
{
    const size_t mask = table.cells.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const uint32_t cell = table.cells[at];
        if (cell == 0 || matches(cell - 1))
            return at;
    }
}

template <class Rehash> void ProfileSnapshot::Grow(Cells &table, Rehash hashOf)
{
    if ((table.used + 1) * 10 <= table.cells.size() * MaxLoadTenths)
        return;
    std::vector<uint32_t> old(std::max<size_t>(16, table.cells.size() * 2), 0);
    old.swap(table.cells);
    const size_t mask = table.cells.size() - 1;
    for (const uint32_t cell : old) {
        if (cell == 0)
            continue;
        size_t at = hashOf(cell - 1) & mask;
        while (table.cells[at] != 0)
            at = (at + 1) & mask;
        table.cells[at] = cell;
    }
}

size_t ProfileSnapshot::SectionHash(uint32_t section) const
{
    return HashOf(Folded(HeaderName(bytes_, sections_[section])), seed_);
}

int64_t ProfileSnapshot::SectionOf(uint32_t first) const
{
    return std::upper_bound(sections_.begin(), sections_.end(), first) - sections_.begin() - 1;
}

size_t ProfileSnapshot::KeyHash(uint32_t first) const
{
    return WithSection(HashOf(Folded(KeyName(bytes_, first)), seed_), size_t(SectionOf(first)));
}

int64_t ProfileSnapshot::FindSection(const FoldedName &folded, size_t hash) const
{
    if (sectionCells_.cells.empty())
        return -1;
    const uint32_t cell = sectionCells_.cells[Probe(sectionCells_, hash, [&](uint32_t i) {
        return SameName(HeaderName(bytes_, sections_[i]), folded);
    })];
    return int64_t(cell) - 1;
}

int64_t ProfileSnapshot::FindKey(const FoldedName &folded, size_t nameHash, int64_t section) const
{
    if (keyCells_.cells.empty())
        return -1;
    const uint32_t cell =
        keyCells_.cells[Probe(keyCells_, WithSection(nameHash, size_t(section)), [&](uint32_t k) {
            return SameName(KeyName(bytes_, k), folded) && SectionOf(k) == section;
        })];
    return int64_t(cell) - 1;
}

ProfileSnapshot::ProfileSnapshot(QByteArray bytes)
    : bytes_(std::move(bytes))
    , seed_(QHashSeed::globalSeed())
{
    // Offsets are kept in 32 bits; a settings file is far smaller (profile::MaxFileSize).
    const qsizetype size =
        std::min<qsizetype>(bytes_.size(), std::numeric_limits<uint32_t>::max() - 1);
    const char *data = bytes_.constData();
    int64_t current = -1;   // the section being read; -1 before the first and in a repeated one
    QByteArrayView lastKey; // in the current section; a damaged file repeats one line at length
    for (qsizetype pos = 0; pos < size;) {
        const Line line = ReadLine(data, size, pos);
        pos = line.next;
        if (line.kind == Line::Header) {
            const FoldedName folded = Folded(line.name);
            const size_t hash = HashOf(folded, seed_);
            current = FindSection(folded, hash);
            if (current >= 0) {
                current = -1; // a repeated section is never read
                continue;
            }
            Grow(sectionCells_, [this](uint32_t s) { return SectionHash(s); });
            current = int64_t(sections_.size());
            lastKey = {};
            sections_.push_back(uint32_t(line.first));
            sectionCells_.cells[Probe(sectionCells_, hash, [](uint32_t) { return false; })] =
                uint32_t(current + 1);
            ++sectionCells_.used;
        } else if (line.kind == Line::Key && current >= 0) {
            if (line.name == lastKey && !lastKey.isNull())
                continue;
            lastKey = line.name;
            const FoldedName folded = Folded(line.name);
            const size_t hash = HashOf(folded, seed_);
            if (FindKey(folded, hash, current) >= 0)
                continue; // only the first key of a name is read
            Grow(keyCells_, [this](uint32_t k) { return KeyHash(k); });
            keyCells_.cells[Probe(keyCells_, WithSection(hash, size_t(current)),
                                  [](uint32_t) { return false; })] = uint32_t(line.first + 1);
            ++keyCells_.used;
        }
    }
    sections_.shrink_to_fit();
}

std::optional<QByteArray> ProfileSnapshot::Read(QByteArrayView section, QByteArrayView key) const
{
    const FoldedName foldedSection = Folded(section);
    const int64_t found = FindSection(foldedSection, HashOf(foldedSection, seed_));
    if (found < 0)
        return std::nullopt;
    const FoldedName foldedKey = Folded(key);
    const int64_t first = FindKey(foldedKey, HashOf(foldedKey, seed_), found);
    if (first < 0)
        return std::nullopt;
    const Line line = ReadLine(bytes_.constData(), bytes_.size(), qsizetype(first));
    return ValueOf(bytes_, line.valueStart, line.end);
}

bool ProfileFile::IsHoldableName(QByteArrayView name, bool sectionName)
{
    if (!name.isEmpty() && (IsBlank(name.front()) || IsBlank(name.back()) || name.front() == '['))
        return false;
    for (const char c : name) {
        if (c == '=' || c == '\r' || c == '\n' || (sectionName && c == ']'))
            return false;
    }
    return true;
}

ProfileSnapshot ProfileFile::Snapshot(QString *failure) const
{
    QByteArray bytes;
    QString why;
    if (!profile::LoadBytes(path_, bytes, why))
        bytes.clear();
    if (failure)
        *failure = why;
    return ProfileSnapshot(std::move(bytes));
}

std::optional<QByteArray> ProfileFile::Read(QByteArrayView section, QByteArrayView key) const
{
    QByteArray bytes;
    QString failure;
    if (!profile::LoadBytes(path_, bytes, failure))
        return std::nullopt;
    const Place place = FindPlace(bytes, section, key);
    if (place.valueStart < 0)
        return std::nullopt;
    return ValueOf(bytes, place.valueStart, place.keyEnd);
}

bool ProfileFile::Write(QByteArrayView section, QByteArrayView key, QByteArrayView value,
                        QString *failure)
{
    QString why;
    const bool written = WriteLine(section, key, value, why);
    if (failure)
        *failure = why;
    return written;
}

bool ProfileFile::WriteLine(QByteArrayView section, QByteArrayView key, QByteArrayView value,
                            QString &failure)
{
    if (!IsHoldableName(section, true) || !IsHoldableName(key, false)) {
        failure = QStringLiteral("the name [%1] %2 cannot be held in a settings file")
                      .arg(FromCp1252(section.toByteArray()), FromCp1252(key.toByteArray()));
        return false;
    }
    const QByteArray line = OneLine(value);
    QByteArray bytes;
    // Room for the longest change below: a new section with its key.
    if (!profile::LoadBytes(path_, bytes, failure, section.size() + key.size() + line.size() + 16))
        return false;
    const Place place = FindPlace(bytes, section, key);

    // The file's bytes are changed where they are: a large file is not copied.
    if (place.valueStart >= 0) {
        const QByteArrayView stored(bytes.constData() + place.valueStart,
                                    place.keyEnd - place.valueStart);
        if (StripBlanks(stored) == StripBlanks(line))
            return true; // reads the same already: the line keeps its spelling and line end
        // Keep the key as the file spells it; only the value changes.
        bytes.replace(place.valueStart, place.keyNext - place.valueStart, line + CrLf);
    } else if (place.fillEnd >= 0) {
        const bool unterminated = place.fillNext == place.fillEnd; // last line, no line end
        bytes.insert(place.fillNext,
                     (unterminated ? CrLf : QByteArray()) + key.toByteArray() + '=' + line + CrLf);
    } else {
        if (!bytes.isEmpty() && !bytes.endsWith('\n'))
            bytes += CrLf;
        bytes += '[' + section.toByteArray() + ']' + CrLf + key.toByteArray() + '=' + line + CrLf;
    }
    return profile::StoreBytes(path_, std::move(bytes), failure);
}

} // namespace korvalen

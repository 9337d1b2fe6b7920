#include "settings/ProfileFile.h"

#include "app/common/Cp1252.h"

#include <QFile>
#include <QSaveFile>

#include <vector>

namespace korvalen {

namespace {

struct Line
{
    qsizetype begin = 0; // first byte
    qsizetype end = 0;   // one past the content, before CR LF / LF
    qsizetype next = 0;  // start of the following line
};

enum class Kind { Other, Section, Key };

struct ParsedLine
{
    Kind kind = Kind::Other;
    QByteArray name;          // section or key name, blanks stripped
    qsizetype valueStart = 0; // byte after "=" of a key line
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

QByteArray StripBlanks(const QByteArray &bytes, qsizetype from, qsizetype to)
{
    while (from < to && IsBlank(bytes.at(from)))
        ++from;
    while (to > from && IsBlank(bytes.at(to - 1)))
        --to;
    return bytes.mid(from, to - from);
}

std::vector<Line> SplitLines(const QByteArray &bytes)
{
    std::vector<Line> lines;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        Line line;
        line.begin = pos;
        const qsizetype lf = bytes.indexOf('\n', pos);
        if (lf < 0) {
            line.end = bytes.size();
            line.next = bytes.size();
        } else {
            line.end = (lf > pos && bytes.at(lf - 1) == '\r') ? lf - 1 : lf;
            line.next = lf + 1;
        }
        lines.push_back(line);
        pos = line.next;
    }
    return lines;
}

ParsedLine ParseLine(const QByteArray &bytes, const Line &line)
{
    ParsedLine parsed;
    qsizetype first = line.begin;
    while (first < line.end && IsBlank(bytes.at(first)))
        ++first;
    if (first < line.end && bytes.at(first) == '[') {
        qsizetype close = bytes.indexOf(']', first + 1);
        if (close < 0 || close > line.end)
            close = line.end;
        parsed.kind = Kind::Section;
        parsed.name = StripBlanks(bytes, first + 1, close);
        return parsed;
    }
    const qsizetype eq = bytes.indexOf('=', first);
    if (eq >= 0 && eq < line.end) {
        parsed.kind = Kind::Key;
        parsed.name = StripBlanks(bytes, first, eq);
        parsed.valueStart = eq + 1;
    }
    return parsed;
}

// Names are 8-bit text: compare them as Windows-1252 so accented letters fold as well.
bool SameName(const QByteArray &a, const QByteArray &b)
{
    return FromCp1252(a).compare(FromCp1252(b), Qt::CaseInsensitive) == 0;
}

// Where a key lives: its section's header line, the key line, and the section's last line
// that holds anything (the place a new key goes).
struct Location
{
    int section = -1;
    int key = -1;
    int lastFilled = -1;
};

Location Locate(const QByteArray &bytes, const std::vector<Line> &lines, const QByteArray &section,
                const QByteArray &key)
{
    Location loc;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        const ParsedLine parsed = ParseLine(bytes, lines[i]);
        if (parsed.kind == Kind::Section) {
            if (loc.section >= 0)
                break; // the section ended
            if (SameName(parsed.name, section))
                loc.section = loc.lastFilled = i;
            continue;
        }
        if (loc.section < 0)
            continue;
        if (!StripBlanks(bytes, lines[i].begin, lines[i].end).isEmpty())
            loc.lastFilled = i;
        if (parsed.kind == Kind::Key && SameName(parsed.name, key)) {
            loc.key = i;
            break;
        }
    }
    return loc;
}

QByteArray OneLine(QByteArray text)
{
    text.replace('\r', ' ');
    text.replace('\n', ' ');
    return text;
}

// A file that is missing reads as empty; one that exists but cannot be read is an error.
bool LoadBytes(const QString &path, QByteArray &bytes)
{
    QFile file(path);
    if (!file.exists()) {
        bytes.clear();
        return true;
    }
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

bool StoreBytes(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // A folder that only lets us rewrite the file itself still gets the value.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    // Best effort: only the file's owner may change its mode.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                    QFileDevice::ReadOther | QFileDevice::WriteOther);
    return true;
}

const QByteArray CrLf = QByteArrayLiteral("\r\n");

} // namespace

std::optional<QByteArray> ProfileFile::Read(const QByteArray &section, const QByteArray &key) const
{
    QByteArray bytes;
    if (!LoadBytes(path_, bytes))
        return std::nullopt;
    const std::vector<Line> lines = SplitLines(bytes);
    const Location loc = Locate(bytes, lines, section, key);
    if (loc.key < 0)
        return std::nullopt;
    const Line &line = lines[loc.key];
    return StripBlanks(bytes, ParseLine(bytes, line).valueStart, line.end);
}

bool ProfileFile::Write(const QByteArray &section, const QByteArray &key, const QByteArray &value)
{
    QByteArray bytes;
    if (!LoadBytes(path_, bytes))
        return false;
    const QByteArray keyLine = OneLine(key) + '=' + OneLine(value) + CrLf;
    const std::vector<Line> lines = SplitLines(bytes);
    const Location loc = Locate(bytes, lines, section, key);

    QByteArray updated;
    if (loc.key >= 0) {
        // Keep the key as the file spells it; only the value changes.
        const Line &line = lines[loc.key];
        const qsizetype valueStart = ParseLine(bytes, line).valueStart;
        updated = bytes.left(valueStart) + OneLine(value) + CrLf + bytes.mid(line.next);
    } else if (loc.section >= 0) {
        const Line &after = lines[loc.lastFilled];
        const bool unterminated = after.next == after.end; // last line without a line end
        updated = bytes.left(after.next) + (unterminated ? CrLf : QByteArray()) + keyLine +
                  bytes.mid(after.next);
    } else {
        updated = bytes;
        if (!updated.isEmpty() && !updated.endsWith('\n'))
            updated += CrLf;
        updated += '[' + OneLine(section) + ']' + CrLf + keyLine;
    }
    if (updated == bytes)
        return true;
    return StoreBytes(path_, updated);
}

} // namespace korvalen

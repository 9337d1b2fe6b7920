#include "settings/ProfileFile.h"

#include "app/common/Cp1252.h"
#include "settings/ProfileStorage.h"

#include <array>
#include <cstring>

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
const std::array<char, 256> &FoldTable()
{
    static const std::array<char, 256> table = [] {
        QByteArray all(256, '\0');
        for (int b = 0; b < 256; ++b)
            all[b] = static_cast<char>(b);
        const QString chars = FromCp1252(all);
        std::array<char, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const QChar folded = chars.at(b).toCaseFolded();
            int first = 0;
            while (chars.at(first).toCaseFolded() != folded)
                ++first;
            t[b] = static_cast<char>(first);
        }
        return t;
    }();
    return table;
}

QByteArray Folded(QByteArrayView bytes)
{
    const std::array<char, 256> &fold = FoldTable();
    QByteArray out(bytes.size(), Qt::Uninitialized);
    char *to = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        to[i] = fold[static_cast<unsigned char>(bytes[i])];
    return out;
}

std::string_view ViewOf(const QByteArray &bytes, qsizetype begin, qsizetype size)
{
    return std::string_view(bytes.constData() + begin, static_cast<size_t>(size));
}

// One pair of matching quotes around a value is not part of it.
QByteArray Unquote(QByteArrayView value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.sliced(1, value.size() - 2);
    return value.toByteArray();
}

QByteArray OneLine(QByteArrayView text)
{
    QByteArray line = text.toByteArray();
    line.replace('\r', ' ');
    line.replace('\n', ' ');
    return line;
}

const QByteArray CrLf = QByteArrayLiteral("\r\n");

} // namespace

ProfileSnapshot::ProfileSnapshot(QByteArray bytes)
    : bytes_(std::move(bytes))
    , folded_(Folded(bytes_))
{
    const char *data = bytes_.constData();
    const qsizetype size = bytes_.size();
    Section *current = nullptr; // null before the first section and in a repeated one
    qsizetype pos = 0;
    while (pos < size) {
        qsizetype end = size;
        qsizetype next = size;
        if (const void *lf = std::memchr(data + pos, '\n', size - pos)) {
            const qsizetype at = static_cast<const char *>(lf) - data;
            end = (at > pos && data[at - 1] == '\r') ? at - 1 : at;
            next = at + 1;
        }
        qsizetype first = pos;
        while (first < end && IsBlank(data[first]))
            ++first;
        pos = next;
        if (first == end)
            continue; // a blank line holds nothing
        if (data[first] == '[') {
            if (const void *close = std::memchr(data + first + 1, ']', end - first - 1)) {
                const auto nameEnd = static_cast<const char *>(close) - data;
                const QByteArrayView name =
                    StripBlanks(QByteArrayView(data + first + 1, nameEnd - first - 1));
                const auto [it, isNew] = sections_.try_emplace(
                    ViewOf(folded_, name.data() - data, name.size()), Section{end, next, {}});
                current = isNew ? &it->second : nullptr;
                continue;
            }
        }
        if (!current)
            continue;
        current->fillEnd = end;
        current->fillNext = next;
        if (const void *eq = std::memchr(data + first, '=', end - first)) {
            const auto at = static_cast<const char *>(eq) - data;
            const QByteArrayView name = StripBlanks(QByteArrayView(data + first, at - first));
            current->keys.try_emplace(ViewOf(folded_, name.data() - data, name.size()),
                                      KeyLine{at + 1, end, next});
        }
    }
}

const ProfileSnapshot::Section *ProfileSnapshot::FindSection(QByteArrayView name) const
{
    const QByteArray folded = Folded(name);
    const auto it = sections_.find(ViewOf(folded, 0, folded.size()));
    return it == sections_.end() ? nullptr : &it->second;
}

ProfileSnapshot::Place ProfileSnapshot::Find(QByteArrayView section, QByteArrayView key) const
{
    Place place;
    const Section *found = FindSection(section);
    if (!found)
        return place;
    place.fillEnd = found->fillEnd;
    place.fillNext = found->fillNext;
    const QByteArray folded = Folded(key);
    const auto it = found->keys.find(ViewOf(folded, 0, folded.size()));
    if (it != found->keys.end()) {
        place.valueStart = it->second.valueStart;
        place.keyEnd = it->second.end;
        place.keyNext = it->second.next;
    }
    return place;
}

std::optional<QByteArray> ProfileSnapshot::Read(QByteArrayView section, QByteArrayView key) const
{
    const Place place = Find(section, key);
    if (place.valueStart < 0)
        return std::nullopt;
    return Unquote(StripBlanks(
        QByteArrayView(bytes_.constData() + place.valueStart, place.keyEnd - place.valueStart)));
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
    return Snapshot().Read(section, key);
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
    QByteArray bytes;
    if (!profile::LoadBytes(path_, bytes, failure))
        return false;
    const ProfileSnapshot snapshot(bytes);
    const ProfileSnapshot::Place place = snapshot.Find(section, key);
    const QByteArray line = OneLine(value);

    QByteArray updated;
    if (place.valueStart >= 0) {
        const QByteArrayView stored(bytes.constData() + place.valueStart,
                                    place.keyEnd - place.valueStart);
        if (StripBlanks(stored) == StripBlanks(line))
            return true; // reads the same already: the line keeps its spelling and line end
        // Keep the key as the file spells it; only the value changes.
        updated = bytes.left(place.valueStart) + line + CrLf + bytes.mid(place.keyNext);
    } else if (place.fillEnd >= 0) {
        const bool unterminated = place.fillNext == place.fillEnd; // last line, no line end
        updated = bytes.left(place.fillNext) + (unterminated ? CrLf : QByteArray()) +
                  key.toByteArray() + '=' + line + CrLf + bytes.mid(place.fillNext);
    } else {
        updated = bytes;
        if (!updated.isEmpty() && !updated.endsWith('\n'))
            updated += CrLf;
        updated += '[' + section.toByteArray() + ']' + CrLf + key.toByteArray() + '=' + line + CrLf;
    }
    return profile::StoreBytes(path_, updated, failure);
}

} // namespace korvalen

#include "ProfileModel.h"

#include "common/Cp1252.h"

#include <QList>

namespace korvalen::fuzz {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

bool IsQuoted(QByteArrayView text)
{
    return text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
           text.back() == text.front();
}

} // namespace

QByteArrayView ProfileModel::StripBlanks(QByteArrayView text)
{
    while (!text.isEmpty() && IsBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && IsBlank(text.back()))
        text.chop(1);
    return text;
}

QString ProfileModel::Fold(QByteArrayView name)
{
    QString text = FromCp1252(name.toByteArray());
    for (QChar &c : text)
        c = c.toCaseFolded();
    return text;
}

bool ProfileModel::IsHoldableName(QByteArrayView name, bool section)
{
    if (name.contains('=') || name.contains('\r') || name.contains('\n'))
        return false;
    if (section && name.contains(']'))
        return false;
    if (name.startsWith('['))
        return false;
    return StripBlanks(name).size() == name.size();
}

bool ProfileModel::IsHoldableValue(QByteArrayView value)
{
    return !value.contains('\r') && !value.contains('\n') &&
           StripBlanks(value).size() == value.size() && !IsQuoted(value);
}

QByteArray ProfileModel::ReadsAs(QByteArrayView written)
{
    QByteArray line = written.toByteArray();
    line.replace('\r', ' ').replace('\n', ' ');
    QByteArrayView value = StripBlanks(line);
    if (IsQuoted(value))
        value = value.sliced(1, value.size() - 2);
    return value.toByteArray();
}

ProfileModel::ProfileModel(QByteArrayView bytes)
{
    Section *current = nullptr;
    for (const QByteArrayView whole : QByteArray(bytes.toByteArray()).split('\n')) {
        QByteArrayView line = whole;
        while (!line.isEmpty() && IsBlank(line.front()))
            line = line.sliced(1);
        if (line.isEmpty())
            continue;
        const qsizetype close = line.indexOf(']');
        if (line.front() == '[' && close > 0) {
            const QByteArrayView name = StripBlanks(line.sliced(1, close - 1));
            sections_.push_back(name.toByteArray());
            Section section{Fold(name), true, {}};
            for (const Section &s : parsed_)
                section.First = section.First && s.Folded != section.Folded;
            parsed_.push_back(std::move(section));
            current = &parsed_.back();
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (!current || eq < 0)
            continue;
        const QByteArrayView key = StripBlanks(line.first(eq));
        names_.push_back({sections_.back(), key.toByteArray()});
        QByteArrayView value = StripBlanks(line.sliced(eq + 1));
        if (IsQuoted(value))
            value = value.sliced(1, value.size() - 2);
        current->Keys.push_back({Fold(key), value.toByteArray()});
    }
}

std::optional<QByteArray> ProfileModel::Read(QByteArrayView section, QByteArrayView key) const
{
    const QString s = Fold(section);
    const QString k = Fold(key);
    for (const Section &sec : parsed_) {
        if (!sec.First || sec.Folded != s)
            continue;
        for (const Key &entry : sec.Keys) {
            if (entry.Folded == k)
                return entry.Value;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace korvalen::fuzz

// A second reading of the settings file's rules, written plainly (one line at a time, names
// compared as folded text) for the harnesses to hold the real reader and writer against.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

namespace korvalen::fuzz {

class ProfileModel
{
public:
    explicit ProfileModel(QByteArrayView bytes);

    std::optional<QByteArray> Read(QByteArrayView section, QByteArrayView key) const;

    struct Name
    {
        QByteArray Section;
        QByteArray Key;
    };
    // Every key line under a section header, first or repeated, as the file spells the names.
    const std::vector<Name> &Names() const { return names_; }
    // Every section header's name.
    const std::vector<QByteArray> &Sections() const { return sections_; }

    static QString Fold(QByteArrayView name);
    static QByteArrayView StripBlanks(QByteArrayView text);
    // The writer's rules: the names a file can hold, and the values that read back as written.
    static bool IsHoldableName(QByteArrayView name, bool section);
    static bool IsHoldableValue(QByteArrayView value);
    // What a value reads as once written.
    static QByteArray ReadsAs(QByteArrayView written);

private:
    struct Key
    {
        QString Folded;
        QByteArray Value;
    };
    struct Section
    {
        QString Folded;
        bool First = false; // only the first section of a name is read
        std::vector<Key> Keys;
    };
    std::vector<Section> parsed_;
    std::vector<Name> names_;
    std::vector<QByteArray> sections_;
};

} // namespace korvalen::fuzz

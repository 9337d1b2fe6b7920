// What a screen reader hears of a widget: its accessible name and description, comparable and
// printable in test expectations.
#pragma once

#include <QAccessible>
#include <QString>
#include <QWidget>

#include <ostream>

namespace korvalen::test {

struct Heard
{
    QString Name;
    QString Description;
    bool operator==(const Heard &) const = default;
};

inline void PrintTo(const Heard &h, std::ostream *os)
{
    *os << '"' << h.Name.toStdString() << "\": \"" << h.Description.toStdString() << '"';
}

inline Heard HeardOf(QWidget *widget)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    if (!face)
        return {};
    return {face->text(QAccessible::Name), face->text(QAccessible::Description)};
}

} // namespace korvalen::test

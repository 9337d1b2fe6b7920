// A run-time error of a routine that the user's action handlers catch and report as
// "Unexpected Error - " + text + line feed + "Error location - " + the routine last entered.
#pragma once

#include <QString>

#include <stdexcept>

namespace korvalen {

class RunError : public std::runtime_error
{
public:
    explicit RunError(const QString &text)
        : std::runtime_error(text.toStdString())
        , text_(text)
    {
    }
    const QString &Text() const { return text_; }

private:
    QString text_;
};

} // namespace korvalen

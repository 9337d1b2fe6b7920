// The report's "&Tools": the first calculator or text editor installed on the machine,
// started without waiting and without a shell; and the help file in the desktop's viewer.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace korvalen::report {

inline const QStringList Calculators = {
    QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),
    QStringLiteral("galculator"),       QStringLiteral("mate-calc"),
    QStringLiteral("qalculate-gtk"),    QStringLiteral("xcalc")};
inline const QStringList TextEditors = {QStringLiteral("gedit"), QStringLiteral("kate"),
                                        QStringLiteral("mousepad"), QStringLiteral("pluma"),
                                        QStringLiteral("gnome-text-editor")};

// How other programs are found and started; tests put their own in.
struct ProgramLauncher
{
    // The full path of an installed program, empty when it is not installed.
    std::function<QString(const QString &name)> Find;
    // Starts the program with its arguments, without waiting; false with the system's text.
    std::function<bool(const QString &program, const QStringList &arguments, QString &error)> Start;
    // Shows a file in the desktop's viewer for its kind.
    std::function<bool(const QUrl &url)> OpenUrl;
};

// Finds programs on the search path, starts them with QProcess, opens files through the
// desktop services.
ProgramLauncher SystemLauncher();

enum class StartResult { Started, NotInstalled, Failed };
// Starts the first of `candidates` that is installed, with no arguments.
StartResult StartFirstInstalled(const QStringList &candidates, const ProgramLauncher &launcher,
                                QString &error);

} // namespace korvalen::report

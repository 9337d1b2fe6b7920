/*
 * Finds and starts outside programs through a launcher whose calls can be replaced; SystemLauncher
 * supplies the ones that use Qt.
 */
#include "report/ToolPrograms.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace korvalen::report {

ProgramLauncher SystemLauncher()
{
    ProgramLauncher launcher;
    launcher.Find = [](const QString &name) { return QStandardPaths::findExecutable(name); };
    launcher.Start = [](const QString &program, const QStringList &arguments, QString &error) {
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        // Detaches the program from the application's own input and output streams.
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        // The program runs on after the local QProcess is gone; true means that it started, not
        // how it ended.
        if (process.startDetached())
            return true;
        error = process.errorString();
        return false;
    };
    launcher.OpenUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return launcher;
}

StartResult StartFirstInstalled(const QStringList &candidates, const ProgramLauncher &launcher,
                                QString &error)
{
    for (const QString &name : candidates) {
        const QString path = launcher.Find ? launcher.Find(name) : QString();
        if (path.isEmpty())
            continue;
        // The first candidate found decides the result: if it does not start, later names are not
        // tried. NotInstalled leaves error unchanged.
        if (launcher.Start && launcher.Start(path, {}, error))
            return StartResult::Started;
        return StartResult::Failed;
    }
    return StartResult::NotInstalled;
}

} // namespace korvalen::report

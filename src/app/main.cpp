// Start-up: the options fix the channel count and the simulation mode before anything else
// runs; then the application object takes over. A CSV conversion ends before any of that.
#include "app/Application.h"
#include "app/StartupOptions.h"
#include "measurefile/CsvExport.h"
#include "settings/SettingsStore.h"
#include "store/StoreCommands.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <cstdio>

int main(int argc, char **argv)
{
    using namespace korvalen;

    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    StartupOptions options;
    QString error;
    if (!ParseStartupOptions(arguments, options, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    if (options.ShowHelp) {
        std::fputs(qPrintable(UsageText()), stdout);
        return 0;
    }
    if (options.ShowVersion) {
        std::printf("%s\n", qPrintable(VersionText));
        return 0;
    }
    if (options.ExportCsv) {
        // A conversion only: no window, no settings, no folders, no recovered recordings.
        QCoreApplication app(argc, argv);
        const measure::CsvExportResult result =
            measure::ExportCsv(options.ExportCsvIn, options.ExportCsvOut, options.CsvFormat);
        if (!result.Ok) {
            std::fprintf(stderr, "korvalen: %s\n", qPrintable(result.Error));
            return 1;
        }
        // The table holds every whole record that could be read; what it lacks is told, and
        // the exit code says it is incomplete.
        const QString in = QDir::toNativeSeparators(options.ExportCsvIn);
        for (const QString &gap : result.Gaps)
            std::fprintf(stderr, "korvalen: %s: %s\n", qPrintable(in), qPrintable(gap));
        return result.Gaps.isEmpty() ? 0 : 3;
    }

    if (options.StoreCheck || !options.StoreImportFiles.isEmpty()) {
        // The lab's store only, as the conversion: no window, no settings, no recordings.
        QCoreApplication app(argc, argv);
        const store::StoreConfig config = store::ReadStoreConfig();
        return options.StoreCheck
                   ? store::StoreCheck(config, stdout, stderr)
                   : store::StoreImport(config, options.StoreImportFiles, stdout, stderr);
    }

    // Without a display Qt's window system would abort the program with a message about
    // reinstalling it; say what is wrong instead.
    const QString noDisplay =
        NoDisplayMessage(qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("DISPLAY"),
                         qEnvironmentVariable("WAYLAND_DISPLAY"));
    if (!noDisplay.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(noDisplay));
        return 2;
    }

    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Korvalen"));
    QCoreApplication::setApplicationName(QStringLiteral("korvalen"));
    QCoreApplication::setApplicationVersion(VersionText);
    // Ties the windows to their menu entry (its icon and name) on desktops that ask.
    QGuiApplication::setDesktopFileName(options.ChannelCount == 8 ? QStringLiteral("korvalen-8")
                                                                  : QStringLiteral("korvalen"));
    QApplication::setQuitOnLastWindowClosed(false); // the main window's exit decides

    QString notice;
    AppConfig config;
    config.ChannelCount = options.ChannelCount;
    config.SimulationMode = options.SimulationMode;
    config.SettingsDir = ResolveSettingsFolder(
        options.SettingsDir, CommonSettingsDir,
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
            .filePath(QStringLiteral("Korvalen")),
        &notice, &config.SettingsWarning);
    if (!notice.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(notice));

    Application application(config);
    application.Start();
    return app.exec();
}

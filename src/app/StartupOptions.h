// The start-up options, read before anything else runs: they fix the channel count and the
// simulation mode for the whole run, or ask for a conversion that needs neither.
#pragma once

#include "measurefile/CsvCells.h"

#include <QString>
#include <QStringList>

namespace korvalen {

struct StartupOptions
{
    int ChannelCount = 4;
    bool SimulationMode = true;
    QString SettingsDir; // empty: the machine-wide folder
    bool ShowHelp = false;
    bool ShowVersion = false;
    // --export-csv IN OUT: convert a measurement file and end, with no window and no settings.
    // OUT "-" is standard output.
    bool ExportCsv = false;
    QString ExportCsvIn;
    QString ExportCsvOut;
    // --csv-format comma|semicolon, with --export-csv only.
    measure::CsvLayout CsvFormat = measure::CsvLayout::Comma;
    // --store-check; --store-import FILE...: the lab's store, with no window and no settings.
    bool StoreCheck = false;
    QStringList StoreImportFiles; // every argument after --store-import
};

// Parses the arguments after the program name. On an unknown option or a bad value returns
// false with a one-line message in `error`, which quotes the argument with its control
// characters written as \xNN.
bool ParseStartupOptions(const QStringList &arguments, StartupOptions &options, QString &error);

QString UsageText();

// The one line to tell when the window system Qt would load has no display to reach (no
// DISPLAY for xcb, no WAYLAND_DISPLAY for wayland), or empty when it has one. `platform` is
// QT_QPA_PLATFORM: empty means Qt's own choice, which needs either; a list ("wayland;xcb") needs
// one of its entries; a plug-in that draws elsewhere (offscreen, vnc, eglfs ...) needs neither.
QString NoDisplayMessage(const QString &platform, const QString &display,
                         const QString &waylandDisplay);

} // namespace korvalen

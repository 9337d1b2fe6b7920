// The start-up options, read before anything else runs: they fix the channel count and the
// simulation mode for the whole run, or ask for a conversion that needs neither.
#pragma once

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
    bool ExportCsv = false;
    QString ExportCsvIn;
    QString ExportCsvOut;
    // --store-check; --store-import FILE...: the lab's store, with no window and no settings.
    bool StoreCheck = false;
    QStringList StoreImportFiles; // every argument after --store-import
};

// Parses the arguments after the program name. On an unknown option or a bad value returns
// false with a one-line message in `error`, which quotes the argument with its control
// characters written as \xNN.
bool ParseStartupOptions(const QStringList &arguments, StartupOptions &options, QString &error);

QString UsageText();

} // namespace korvalen

/*
 * Turns the command line into a StartupOptions and supplies the usage and no-display texts.
 * ParseStartupOptions walks the arguments once from left to right, writes into the caller's
 * options as it goes and stops at the first one it refuses; the rule that spans two options waits
 * until the walk is over. Free text from the user passes through Printable before a message quotes
 * it. NoDisplayMessage works apart from the parser, on values its caller hands in.
 */
#include "app/StartupOptions.h"

namespace korvalen {

namespace {

// An argument as the message quotes it: control characters and line separators written as
// \xNN or \uNNNN, so that the message stays one line whatever the argument holds.
QString Printable(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        const QChar::Category category = c.category();
        if (category != QChar::Other_Control && category != QChar::Separator_Line &&
            category != QChar::Separator_Paragraph) {
            out += c;
            continue;
        }
        const bool byte = c.unicode() <= 0xFF;
        out += (byte ? QStringLiteral("\\x%1") : QStringLiteral("\\u%1"))
                   .arg(c.unicode(), byte ? 2 : 4, 16, QLatin1Char('0'));
    }
    return out;
}

} // namespace

// Fills options in place, so after a refusal it may hold values from earlier arguments; use it
// only when the result is true.
bool ParseStartupOptions(const QStringList &arguments, StartupOptions &options, QString &error)
{
    // Kept apart from CsvFormat, whose default is Comma: the field alone could not tell an
    // explicit comma from no option.
    bool csvFormatGiven = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString argument = arguments.at(i);
        QString value;
        bool hasInlineValue = false;
        // Splits at the first equals sign, so --settings-dir=/a=b yields the folder /a=b. Without
        // the leading -- an argument stays whole, and -h=1 ends as an unknown option.
        if (argument.startsWith(QLatin1String("--")) && argument.contains(QLatin1Char('='))) {
            const qsizetype eq = argument.indexOf(QLatin1Char('='));
            value = argument.mid(eq + 1);
            argument = argument.left(eq);
            hasInlineValue = true;
        }
        // Yields the inline value or else the next argument; in that case i moves on, so that the
        // loop does not read the value as an option.
        auto takeValue = [&](QString &out) {
            if (hasInlineValue) {
                out = value;
                return true;
            }
            if (i + 1 >= arguments.size()) {
                // The name needs no Printable: takeValue runs only after argument has matched a
                // known option.
                error = QStringLiteral("korvalen: option %1 needs a value").arg(argument);
                return false;
            }
            out = arguments.at(++i);
            return true;
        };
        if (argument == QLatin1String("--channels")) {
            QString text;
            if (!takeValue(text))
                return false;
            if (text == QLatin1String("4")) {
                options.ChannelCount = 4;
            } else if (text == QLatin1String("8")) {
                options.ChannelCount = 8;
            } else {
                error = QStringLiteral("korvalen: --channels takes 4 or 8, not \"%1\"")
                            .arg(Printable(text));
                return false;
            }
        } else if (argument == QLatin1String("--settings-dir")) {
            QString text;
            if (!takeValue(text))
                return false;
            if (text.isEmpty()) {
                error = QStringLiteral("korvalen: --settings-dir needs a folder");
                return false;
            }
            options.SettingsDir = text;
        } else if (argument == QLatin1String("--export-csv")) {
            // Two values: the first may be given inline, the second always follows.
            if (!takeValue(options.ExportCsvIn) || i + 1 >= arguments.size() ||
                options.ExportCsvIn.isEmpty() || arguments.at(i + 1).isEmpty()) {
                // The order of the tests matters: takeValue runs first and may move i, so i + 1 is
                // then the place of OUT in both forms. This message replaces the one takeValue may
                // have set.
                error = QStringLiteral("korvalen: --export-csv needs a measurement file and a "
                                       "CSV file (--export-csv IN OUT)");
                return false;
            }
            // For --export-csv a b, i goes from 0 to 1 in takeValue and to 2 here; for
            // --export-csv=a b it goes from 0 to 1 here.
            options.ExportCsvOut = arguments.at(++i);
            options.ExportCsv = true;
        } else if (argument == QLatin1String("--csv-format")) {
            QString text;
            if (!takeValue(text))
                return false;
            if (text == QLatin1String("comma")) {
                options.CsvFormat = measure::CsvLayout::Comma;
            } else if (text == QLatin1String("semicolon")) {
                options.CsvFormat = measure::CsvLayout::Semicolon;
            } else {
                error =
                    QStringLiteral("korvalen: --csv-format takes comma or semicolon, not \"%1\"")
                        .arg(Printable(text));
                return false;
            }
            csvFormatGiven = true;
        } else if (argument == QLatin1String("--store-import")) {
            // Every argument that follows is a file; the first may be given inline.
            options.StoreImportFiles = arguments.mid(i + 1);
            if (hasInlineValue)
                options.StoreImportFiles.prepend(value);
            // A null QString compares equal to an empty one, so an empty name anywhere in the list
            // is refused.
            if (options.StoreImportFiles.isEmpty() ||
                options.StoreImportFiles.contains(QString())) {
                error = QStringLiteral("korvalen: --store-import needs one or more measurement "
                                       "files (--store-import FILE...)");
                return false;
            }
            // Words such as --help behind --store-import have been taken as file names, so other
            // options have to come before it.
            break;
        } else if (hasInlineValue) {
            // This branch has to stand before the plain switches: argument has lost its value by
            // now, and --help=1 would otherwise pass as --help.
            error = QStringLiteral("korvalen: option %1 takes no value").arg(Printable(argument));
            return false;
        } else if (argument == QLatin1String("--instrument")) {
            options.SimulationMode = false;
        } else if (argument == QLatin1String("--store-check")) {
            options.StoreCheck = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            options.ShowHelp = true;
        } else if (argument == QLatin1String("--version")) {
            options.ShowVersion = true;
        } else {
            error = QStringLiteral("korvalen: unknown option \"%1\" (try --help)")
                        .arg(Printable(argument));
            return false;
        }
    }
    // Checked after the loop so that --csv-format may stand before or after --export-csv.
    if (csvFormatGiven && !options.ExportCsv) {
        error = QStringLiteral("korvalen: --csv-format goes with --export-csv");
        return false;
    }
    return true;
}

// The defaults named here are set in StartupOptions and the option names in ParseStartupOptions; a
// change there has to be repeated in this text by hand.
QString UsageText()
{
    return QStringLiteral(
        "Usage: korvalen [--channels 4|8] [--instrument] [--settings-dir DIR]\n"
        "       korvalen --export-csv IN OUT [--csv-format comma|semicolon]\n"
        "       korvalen --store-check | --store-import FILE...\n"
        "\n"
        "Data acquisition for the laboratory ion meter.\n"
        "\n"
        "  --channels 4|8       the 4-channel (default) or the 8-channel variant\n"
        "  --instrument         read the instrument on its serial port; without it the\n"
        "                       readings are simulated and no instrument is needed\n"
        "  --settings-dir DIR   the folder that holds FourCh.ini (default /var/lib/korvalen,\n"
        "                       or ~/.config/Korvalen when that cannot be written)\n"
        "  --export-csv IN OUT  write the measurement file IN as the CSV file OUT (UTF-8,\n"
        "                       one row per record) and end, without opening a window;\n"
        "                       OUT - is standard output. Exit code 3: OUT lacks records\n"
        "                       of IN (standard error names them)\n"
        "  --csv-format semicolon\n"
        "                       semicolons between fields and a decimal comma, for\n"
        "                       spreadsheets that write numbers so (default: comma)\n"
        "  --store-check        connect to the lab's store (store.conf), create or upgrade\n"
        "                       its schema and print the server's and the schema's version\n"
        "  --store-import FILE...  send measurement files to the lab's store; a record the\n"
        "                       store has already is not added again\n"
        "  --help               this text\n"
        "  --version            the program's version\n");
}

QString NoDisplayMessage(const QString &platform, const QString &display,
                         const QString &waylandDisplay)
{
    const bool hasX = !display.isEmpty();
    const bool hasWayland = !waylandDisplay.isEmpty();
    bool reachable = false;
    const QStringList names = platform.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.isEmpty())
        reachable = hasX || hasWayland;
    // One usable entry is enough: for "wayland;xcb" with only DISPLAY set, wayland leaves
    // reachable false and xcb then makes it true.
    for (const QString &entry : names) {
        // Drops what follows a colon, so that an entry with plug-in parameters is judged by its
        // name alone.
        const QString name = entry.section(QLatin1Char(':'), 0, 0).trimmed();
        if (name == QLatin1String("xcb"))
            reachable = reachable || hasX;
        else if (name.startsWith(QLatin1String("wayland")))
            reachable = reachable || hasWayland;
        else
            reachable = true;
    }
    if (reachable)
        return {};
    return QStringLiteral("korvalen: no graphical display (DISPLAY or WAYLAND_DISPLAY is not set); "
                          "run it on the desktop, or use --export-csv, which needs none");
}

} // namespace korvalen

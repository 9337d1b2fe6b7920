// korvalen-instrument-emulator: an instrument on a pseudo-terminal, for trying the serial
// link without hardware. The first line on standard output is the device to map a port to.
#include "PtyInstrument.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

// Accepts exactly eight comma-separated numbers; spaces around a number are allowed, but an empty
// entry fails the conversion. Values are stored as they are read, so after a failure the array may
// be partly overwritten and should not be used.
bool ParseValues(const QString &text, emulator::FrameValues &values)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != emulator::ValueCount)
        return false;
    for (int i = 0; i < emulator::ValueCount; ++i) {
        bool ok = false;
        values[i] = parts.at(i).trimmed().toDouble(&ok);
        if (!ok)
            return false;
    }
    return true;
}

// An absent option counts as success and leaves `out` alone, which is how the defaults in Options
// survive. A given option must be a whole number of at least `low`; otherwise `out` also keeps its
// old value. Upper limits are left to the caller.
bool ParseCount(const QCommandLineParser &parser, const QString &name, int low, int &out)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < low)
        return false;
    out = value;
    return true;
}

// Only reports and hands back the exit status; the caller has to return it to end the program. The
// message goes to standard error because standard output is reserved for the device path.
int Fail(const QString &message)
{
    std::fprintf(stderr, "korvalen-instrument-emulator: %s\n", qPrintable(message));
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    // Must exist before the instrument, whose notifier and timers need it, and is destroyed after
    // it.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvalen-instrument-emulator"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Answers each request 0x02 0x00 on a pseudo-terminal with a 48-byte frame.\n"
                       "Frame order: channel 1, sensor 1, channel 2, sensor 2, ... sensor 4.\n"
                       "Prints the device path (for example /dev/pts/7) as its first line."));
    parser.addHelpOption();
    // Entries with a third string take an argument; drift, the last one and other entries without
    // it are plain switches.
    parser.addOptions({
        {QStringLiteral("values"), QStringLiteral("The eight values of every frame."),
         QStringLiteral("v1,...,v8")},
        {QStringLiteral("drift"),
         QStringLiteral("Let every value drift slowly (±5 over 600 frames).")},
        {QStringLiteral("noise"), QStringLiteral("Add uniform noise of ±A to every value."),
         QStringLiteral("A")},
        {QStringLiteral("fault"),
         QStringLiteral("silence | short | late | bad-end | garbage: answer wrongly; random: "
                        "each request whole (half of them) or one of the five faults."),
         QStringLiteral("mode")},
        {QStringLiteral("fault-every"),
         QStringLiteral("Apply the fault to every Nth request only (default 1)."),
         QStringLiteral("N")},
        {QStringLiteral("late-ms"), QStringLiteral("Delay of a late answer (default 6500)."),
         QStringLiteral("ms")},
        {QStringLiteral("chunk"), QStringLiteral("Write each answer in pieces of N bytes."),
         QStringLiteral("N")},
        {QStringLiteral("chunk-delay-ms"), QStringLiteral("Pause between pieces (default 20)."),
         QStringLiteral("ms")},
        {QStringLiteral("counter"),
         QStringLiteral("Value K (1..8) carries the request number (mod 1000) instead."),
         QStringLiteral("K")},
        {QStringLiteral("seed"),
         QStringLiteral("Seed of the random choices (fault kinds, noise, garbage), to repeat a "
                        "run."),
         QStringLiteral("S")},
        {QStringLiteral("verbose"),
         QStringLiteral("Log every request on standard error: number, kind, bytes.")},
    });
    // Handles --help and unknown options itself by ending the program, so the code below sees only
    // known options.
    parser.process(app);

    emulator::Options options;
    if (parser.isSet(QStringLiteral("values")) &&
        !ParseValues(parser.value(QStringLiteral("values")), options.Values))
        return Fail(QStringLiteral("--values needs eight numbers separated by commas"));
    options.Drift = parser.isSet(QStringLiteral("drift"));
    if (parser.isSet(QStringLiteral("noise"))) {
        bool ok = false;
        options.Noise = parser.value(QStringLiteral("noise")).toDouble(&ok);
        // The conversion flag is tested as well because a failed conversion yields 0, which would
        // pass as no noise.
        if (!ok || options.Noise < 0.0)
            return Fail(QStringLiteral("--noise needs a number of 0 or more"));
    }
    if (parser.isSet(QStringLiteral("fault"))) {
        // The name "none" is accepted here too and gives the same result as leaving the option
        // out.
        const auto fault = emulator::ParseFault(parser.value(QStringLiteral("fault")));
        if (!fault)
            return Fail(QStringLiteral("unknown --fault mode (silence, short, late, bad-end, "
                                       "garbage, random)"));
        options.FaultMode = *fault;
    }
    // The checks run in order and stop at the first bad value. ParseCount has no upper limit, so
    // the counter's is tested last: 9 passes ParseCount but fails here, while an absent option
    // leaves 0 and passes. A delay may be 0, but a piece needs at least one byte, so writing at
    // once is chosen by omitting --chunk.
    if (!ParseCount(parser, QStringLiteral("fault-every"), 1, options.FaultEvery) ||
        !ParseCount(parser, QStringLiteral("late-ms"), 0, options.LateMs) ||
        !ParseCount(parser, QStringLiteral("chunk"), 1, options.Chunk) ||
        !ParseCount(parser, QStringLiteral("chunk-delay-ms"), 0, options.ChunkDelayMs) ||
        !ParseCount(parser, QStringLiteral("counter"), 1, options.CounterPosition) ||
        options.CounterPosition > emulator::ValueCount)
        return Fail(QStringLiteral("a count option has a bad value (see --help)"));
    // Without this option Seed stays empty and the instrument takes a seed from the system
    // generator.
    if (parser.isSet(QStringLiteral("seed"))) {
        bool ok = false;
        options.Seed = parser.value(QStringLiteral("seed")).toUInt(&ok);
        if (!ok)
            return Fail(QStringLiteral("--seed needs a whole number from 0 to 4294967295"));
    }
    options.Verbose = parser.isSet(QStringLiteral("verbose"));

    // The instrument keeps its own copy of the options, so they must be complete by now.
    emulator::PtyInstrument instrument(options);
    QString error;
    // Has to come before the path is printed, since the path is empty until the terminal has been
    // opened.
    if (!instrument.Open(error))
        return Fail(QStringLiteral("cannot open a pseudo-terminal: ") + error);
    std::printf("%s\n", qPrintable(instrument.DevicePath()));
    // Output to a pipe is normally buffered, and the program now stays in its event loop; without
    // the flush, a script waiting for the path might not receive it.
    std::fflush(stdout);
    // Requests are answered only while this loop runs; those sent after the path was printed wait
    // in the terminal until then.
    return app.exec();
}

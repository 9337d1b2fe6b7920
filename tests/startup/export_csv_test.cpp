// --export-csv through the built program: exit codes, one line on standard error, and a run
// that opens no window and leaves the settings, the per-user folders and the recordings alone.
#include "app/StartupOptions.h"
#include "support/TestDir.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace korvalen {
namespace {

using test::TestDir;

// The macro must expand to a string literal, because it is joined to the rest of the path at
// compile time.
const QString Fixture = QStringLiteral(KORVALEN_SOURCE_DIR "/tests/measurefile/csv_export.4ch");
const QString Expected = QStringLiteral(KORVALEN_SOURCE_DIR "/tests/measurefile/csv_export.csv");

TEST(ExportCsvOption, TakesTwoFiles)
{
    StartupOptions options;
    QString error;
    ASSERT_TRUE(ParseStartupOptions({"--export-csv", "in.4ch", "out.csv"}, options, error));
    EXPECT_TRUE(options.ExportCsv);
    EXPECT_EQ(options.ExportCsvIn, QStringLiteral("in.4ch"));
    EXPECT_EQ(options.ExportCsvOut, QStringLiteral("out.csv"));
    // No file, one file, and an empty input name: each has to be refused while parsing, before any
    // file is touched.
    for (const QStringList &bad : {QStringList{"--export-csv"}, QStringList{"--export-csv", "in"},
                                   QStringList{"--export-csv", "", "out.csv"}}) {
        StartupOptions rejected;
        EXPECT_FALSE(ParseStartupOptions(bad, rejected, error)) << bad.join(' ').toStdString();
        // The program reports an error as exactly one line, so the parser's message must not bring
        // a line break of its own.
        EXPECT_FALSE(error.contains('\n'));
    }
    EXPECT_TRUE(UsageText().contains(QLatin1String("--export-csv IN OUT")));
}

struct ProgramRun
{
    // Stays -1 unless the program ends by itself, a value that none of the expected exit codes
    // uses.
    int ExitCode = -1;
    QByteArray Out, Err;
};

// Runs the program with a home of its own and a display plug-in that does not exist, so
// that any window (even an offscreen one) ends the run with an error.
ProgramRun RunProgram(const QStringList &arguments, const QString &home)
{
    // Starts from the caller's environment so that the program still finds its libraries; only the
    // entries below are replaced.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    // Set as well as HOME, because a value inherited from the caller would take precedence and
    // lead the program to the real user's folders.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(KORVALEN_BINARY_DIR "/korvalen"), arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << arguments.join(' ').toStdString();
    ProgramRun run;
    // A crash is reported as -1, so it cannot pass for one of the exit codes 0, 1 or 2 expected
    // below.
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = process.readAllStandardOutput();
    run.Err = process.readAllStandardError();
    return run;
}

TEST(ExportCsvOption, ExitCodesOfTheProgram)
{
    TestDir dir;
    const QString home = dir.File("home");
    const QString settings = dir.File("settings");
    // Both folders exist before the first run, so the checks at the end look at real folders and
    // find whatever a run put there.
    ASSERT_TRUE(QDir().mkpath(home) && QDir().mkpath(settings));
    // This input exists and has a channel line, so its export has to fail on the content and not
    // on opening the file.
    TestDir::WriteBytes(dir.File("no-analyst.4ch"), "Channel :      \tChan 1      \r\n");
    const QString out = dir.File("run.csv");
    // 0 is a finished export, 1 an export that failed on its input or output file, and 2 a command
    // line that could not be parsed. Each failing export names an output of its own, so none of
    // them is asked to write to run.csv, which is compared after the loop.
    const struct
    {
        QStringList arguments;
        int exitCode;
    } cases[] = {
        {{"--settings-dir", settings, "--export-csv", Fixture, out}, 0},
        {{"--export-csv", dir.File("missing.4ch"), dir.File("a.csv")}, 1},
        {{"--export-csv", dir.File("no-analyst.4ch"), dir.File("b.csv")}, 1},
        {{"--export-csv", Fixture, dir.File("no-folder/c.csv")}, 1},
        {{"--export-csv", Fixture}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // All runs share one home, so a trace left by any of them, failed ones included, shows up
        // in the last check.
        const ProgramRun run = RunProgram(c.arguments, home);
        EXPECT_EQ(run.ExitCode, c.exitCode) << run.Err.toStdString();
        EXPECT_TRUE(run.Out.isEmpty());
        if (c.exitCode == 0) {
            EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
        } else {
            EXPECT_TRUE(run.Err.startsWith("korvalen: ")) << run.Err.toStdString();
            EXPECT_EQ(run.Err.count('\n'), 1) << run.Err.toStdString();
        }
    }
    // Compares bytes, so line ends and number formatting have to match the expected file too.
    EXPECT_EQ(TestDir::ReadBytes(out), TestDir::ReadBytes(Expected));
    // No settings file, no per-user folders, no recording folder.
    EXPECT_TRUE(QDir(settings).isEmpty());
    // Hidden is needed because .config and .local would otherwise go unnoticed, and NoDotAndDotDot
    // because the entries for the folder itself and its parent would make it look filled.
    EXPECT_TRUE(QDir(home).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

} // namespace
} // namespace korvalen

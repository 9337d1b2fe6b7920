// --export-csv through the built program: exit codes, one line on standard error for each
// thing told, the table on standard output for "-", and a run that opens no window and leaves
// the settings, the per-user folders and the recordings alone.
#include "app/StartupOptions.h"
#include "support/TestDir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace korvalen {
namespace {

using test::TestDir;

const QString Fixture = QStringLiteral(KORVALEN_SOURCE_DIR "/tests/measurefile/csv_export.4ch");
const QString Expected = QStringLiteral(KORVALEN_SOURCE_DIR "/tests/measurefile/csv_export.csv");
const QString ExpectedSemicolon =
    QStringLiteral(KORVALEN_SOURCE_DIR "/tests/measurefile/csv_export_semicolon.csv");

TEST(ExportCsvOption, TakesTwoFiles)
{
    StartupOptions options;
    QString error;
    ASSERT_TRUE(ParseStartupOptions({"--export-csv", "in.4ch", "out.csv"}, options, error));
    EXPECT_TRUE(options.ExportCsv);
    EXPECT_EQ(options.ExportCsvIn, QStringLiteral("in.4ch"));
    EXPECT_EQ(options.ExportCsvOut, QStringLiteral("out.csv"));
    EXPECT_EQ(options.CsvFormat, measure::CsvLayout::Comma);
    for (const QStringList &semicolon :
         {QStringList{"--export-csv", "in.4ch", "-", "--csv-format", "semicolon"},
          QStringList{"--csv-format=semicolon", "--export-csv", "in.4ch", "-"}}) {
        StartupOptions chosen;
        ASSERT_TRUE(ParseStartupOptions(semicolon, chosen, error)) << error.toStdString();
        EXPECT_EQ(chosen.CsvFormat, measure::CsvLayout::Semicolon);
        EXPECT_EQ(chosen.ExportCsvOut, QStringLiteral("-"));
    }
    for (const QStringList &bad : {QStringList{"--export-csv"}, QStringList{"--export-csv", "in"},
                                   QStringList{"--export-csv", "", "out.csv"},
                                   QStringList{"--export-csv", "in", "out", "--csv-format", "tab"},
                                   QStringList{"--export-csv", "in", "out", "--csv-format"},
                                   QStringList{"--csv-format", "semicolon"}}) {
        StartupOptions rejected;
        EXPECT_FALSE(ParseStartupOptions(bad, rejected, error)) << bad.join(' ').toStdString();
        EXPECT_FALSE(error.contains('\n'));
    }
    EXPECT_TRUE(UsageText().contains(QLatin1String("--export-csv IN OUT")));
    EXPECT_TRUE(UsageText().contains(QLatin1String("--csv-format semicolon")));
}

struct ProgramRun
{
    int ExitCode = -1;
    QByteArray Out, Err;
};

// Runs the program with a home of its own and a display plug-in that does not exist, so
// that any window (even an offscreen one) ends the run with an error.
ProgramRun RunProgram(const QStringList &arguments, const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(KORVALEN_BINARY_DIR "/korvalen"), arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << arguments.join(' ').toStdString();
    ProgramRun run;
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = process.readAllStandardOutput();
    run.Err = process.readAllStandardError();
    return run;
}

// Exit code 3 says the table lacks records of IN (the fixture's last record is torn); a whole
// file gives 0. Regression: an existing FIFO as OUT was replaced by a regular file.
TEST(ExportCsvOption, ExitCodesOfTheProgram)
{
    TestDir dir;
    const QString home = dir.File("home");
    const QString settings = dir.File("settings");
    ASSERT_TRUE(QDir().mkpath(home) && QDir().mkpath(settings));
    TestDir::WriteBytes(dir.File("no-analyst.4ch"), "Channel :      \tChan 1      \r\n");
    // The fixture with its last record ended: its table has a third row.
    TestDir::WriteBytes(dir.File("whole.4ch"),
                        TestDir::ReadBytes(Fixture) + QByteArray(150, '-') + "\r\n");
    const QByteArray whole =
        TestDir::ReadBytes(Expected) + "3,2026-12-18T10:38:30,,-22.9,,,171.0,,45.1,,\r\n";
    const QString fifo = dir.File("fifo.csv");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString out = dir.File("run.csv");
    const QString torn =
        QStringLiteral("korvalen: %1: record 3 is torn (it has no end line) and is "
                       "left out\n")
            .arg(Fixture);
    const struct
    {
        QStringList arguments;
        int exitCode;
        QByteArray out; // standard output
        QString err;    // standard error, when it is known whole
    } cases[] = {
        {{"--settings-dir", settings, "--export-csv", dir.File("whole.4ch"), out}, 0, {}, {}},
        {{"--export-csv", Fixture, dir.File("torn.csv")}, 3, {}, torn},
        {{"--export-csv", Fixture, "-", "--csv-format", "semicolon"},
         3,
         TestDir::ReadBytes(ExpectedSemicolon),
         torn},
        {{"--export-csv", dir.File("missing.4ch"), dir.File("a.csv")}, 1, {}, {}},
        {{"--export-csv", dir.File("no-analyst.4ch"), dir.File("b.csv")}, 1, {}, {}},
        {{"--export-csv", Fixture, dir.File("no-folder/c.csv")}, 1, {}, {}},
        {{"--export-csv", Fixture, fifo},
         1,
         {},
         QStringLiteral("korvalen: Cannot write %1: it is a FIFO, not a regular file\n").arg(fifo)},
        {{"--export-csv", Fixture}, 2, {}, {}},
        {{"--export-csv", Fixture, out, "--csv-format", "tab"}, 2, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const ProgramRun run = RunProgram(c.arguments, home);
        EXPECT_EQ(run.ExitCode, c.exitCode) << run.Err.toStdString();
        EXPECT_EQ(run.Out, c.out);
        if (c.exitCode == 0) {
            EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
        } else {
            EXPECT_TRUE(run.Err.startsWith("korvalen: ")) << run.Err.toStdString();
            EXPECT_EQ(run.Err.count('\n'), 1) << run.Err.toStdString();
        }
        if (!c.err.isEmpty()) {
            EXPECT_EQ(QString::fromLocal8Bit(run.Err), c.err);
        }
    }
    EXPECT_EQ(TestDir::ReadBytes(out), whole);
    EXPECT_EQ(TestDir::ReadBytes(dir.File("torn.csv")), TestDir::ReadBytes(Expected));
    struct stat st;
    EXPECT_TRUE(::lstat(QFile::encodeName(fifo).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
    // No settings file, no per-user folders, no recording folder.
    EXPECT_TRUE(QDir(settings).isEmpty());
    EXPECT_TRUE(QDir(home).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

} // namespace
} // namespace korvalen

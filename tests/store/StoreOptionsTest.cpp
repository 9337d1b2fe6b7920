// --store-check and --store-import on the command line, and the program without a store set up.
#include "app/StartupOptions.h"
#include "store/StoreCommands.h"
#include "support/TestDir.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace korvalen {
namespace {

using test::TestDir;

TEST(StoreOptions, CheckAndImportOnTheCommandLine)
{
    const struct
    {
        QStringList arguments;
        bool ok;
        bool check;
        QStringList files;
    } cases[] = {
        {{"--store-check"}, true, true, {}},
        {{"--store-import", "a.4ch", "--b.8ch"}, true, false, {"a.4ch", "--b.8ch"}},
        {{"--store-import=a.4ch", "b.4ch"}, true, false, {"a.4ch", "b.4ch"}},
        {{"--store-import"}, false, false, {}},
        {{"--store-import", ""}, false, false, {}},
        {{"--store-check=yes"}, false, false, {}},
    };
    for (const auto &c : cases) {
        StartupOptions options;
        QString error;
        EXPECT_EQ(ParseStartupOptions(c.arguments, options, error), c.ok)
            << c.arguments.join(' ').toStdString();
        if (!c.ok) {
            EXPECT_FALSE(error.isEmpty());
            EXPECT_FALSE(error.contains('\n'));
            continue;
        }
        EXPECT_EQ(options.StoreCheck, c.check);
        EXPECT_EQ(options.StoreImportFiles, c.files);
    }
    EXPECT_TRUE(UsageText().contains(QLatin1String("--store-import FILE...")));
}

TEST(StoreOptions, WithoutAStoreTheCommandsSaySoAndFail)
{
    TestDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", dir.Path());
    env.insert("XDG_CONFIG_HOME", dir.File("config"));
    env.insert("QT_QPA_PLATFORM", "no-such-platform"); // a window would end the run
    if (QFile::exists("/etc/korvalen/store.conf"))
        GTEST_SKIP() << "this machine has a store set up";
    for (const QStringList &arguments :
         {QStringList{"--store-check"}, QStringList{"--store-import", "run1.4ch"}}) {
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(KORVALEN_BINARY_DIR "/korvalen", arguments);
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitCode(), 1);
        const QByteArray err = program.readAllStandardError();
        EXPECT_TRUE(err.startsWith("korvalen: no store is set up")) << err.constData();
        EXPECT_EQ(err.count('\n'), 1);
    }
}

// --store-import's exit code over its files: a failure's 1 wins over the 3 of a file that
// lacked records, whichever came first, as --export-csv's 1 wins over its 3.
TEST(StoreOptions, ImportExitCodes)
{
    enum File { Whole, Lacking, Failed };
    const struct
    {
        std::vector<File> files;
        int code;
    } cases[] = {
        {{Whole, Whole}, 0},
        {{Whole, Lacking, Whole}, 3},
        {{Lacking, Failed}, 1},
        {{Failed, Lacking}, 1},
    };
    for (const auto &c : cases) {
        int code = 0;
        for (const File file : c.files) {
            store::ImportResult result;
            result.Ok = file != Failed;
            if (file == Lacking)
                result.Gaps = {
                    QStringLiteral("record 3 is torn (it has no end line) and is left out")};
            code = store::ImportExitCode(code, result);
        }
        EXPECT_EQ(code, c.code) << "case " << &c - cases;
    }
}

} // namespace
} // namespace korvalen

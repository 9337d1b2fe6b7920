// --store-check and --store-import on the command line, and the program without a store set up.
#include "app/StartupOptions.h"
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

} // namespace
} // namespace korvalen

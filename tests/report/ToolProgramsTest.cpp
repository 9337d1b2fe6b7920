// The first installed calculator or text editor is started, with an argument list and no
// shell; the real launcher is tried on programs every system has.
#include "report/ToolPrograms.h"

#include <gtest/gtest.h>

namespace korvalen::report {
namespace {

TEST(ToolPrograms, StartTheFirstInstalledCandidate)
{
    // The first row has two calculators installed and expects the one that stands earlier in the
    // candidate list. The last one finds a program that will not start, which must be told apart
    // from having none.
    const struct
    {
        QStringList installed;
        bool startFails;
        StartResult result;
        QString started;
    } cases[] = {
        {{"kcalc", "xcalc"}, false, StartResult::Started, "/usr/bin/kcalc"},
        {{"xcalc"}, false, StartResult::Started, "/usr/bin/xcalc"},
        {{}, false, StartResult::NotInstalled, ""},
        {{"galculator"}, true, StartResult::Failed, ""},
    };
    for (const auto &c : cases) {
        QString started;
        // Filled beforehand, so that finding it empty later proves that Start was called with an
        // empty list.
        QStringList arguments{"not called"};
        ProgramLauncher launcher;
        // An empty path is how Find says that a program is not installed.
        launcher.Find = [&](const QString &name) {
            return c.installed.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
        };
        launcher.Start = [&](const QString &program, const QStringList &args, QString &error) {
            if (c.startFails) {
                error = QStringLiteral("Permission denied");
                return false;
            }
            started = program;
            arguments = args;
            return true;
        };
        QString error;
        EXPECT_EQ(StartFirstInstalled(Calculators, launcher, error), c.result);
        EXPECT_EQ(started, c.started);
        if (c.result == StartResult::Started) {
            EXPECT_TRUE(arguments.isEmpty());
        }
        // Error text comes from a failed start; with nothing installed there is none, and the
        // result alone tells it.
        EXPECT_EQ(error.isEmpty(), !c.startFails);
    }
}

TEST(ToolPrograms, TheSystemLauncherFindsAndStartsPrograms)
{
    const ProgramLauncher launcher = SystemLauncher();
    // "true" ends at once with success and shows nothing, so starting it for real leaves nothing
    // behind.
    const QString truePath = launcher.Find(QStringLiteral("true"));
    ASSERT_FALSE(truePath.isEmpty());
    EXPECT_TRUE(launcher.Find(QStringLiteral("no-such-program-here")).isEmpty());
    QString error;
    EXPECT_TRUE(launcher.Start(truePath, {}, error)) << error.toStdString();
    // Start is given a path directly here, without Find, so the failure has to come from the start
    // itself.
    EXPECT_FALSE(launcher.Start(QStringLiteral("/no/such/program"), {}, error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
} // namespace korvalen::report

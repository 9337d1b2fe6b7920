// Without a graphical display the program says so in one line and ends with code 2, instead of
// letting Qt's window system abort it; the options that need no window keep working.
#include "app/StartupOptions.h"
#include "support/TestDir.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace korvalen {
namespace {

// Held without a line end: NoDisplayMessage must return exactly this text, while the program test
// adds the '\n' that standard error carries.
const char *const Line = "korvalen: no graphical display (DISPLAY or WAYLAND_DISPLAY is not set); "
                         "run it on the desktop, or use --export-csv, which needs none";

// The display that counts depends on the platform. An empty platform is content with either
// variable, but "xcb" with only wayland-0 is told, since it needs DISPLAY. What follows a colon
// does not change that ("xcb:nograb" still needs DISPLAY), and in "wayland;xcb" one entry with its
// display is enough, here xcb with :0. The offscreen and vnc rows need neither variable.
TEST(NoDisplay, EachPlatformNeedsItsOwnDisplay)
{
    const struct
    {
        const char *platform, *display, *wayland;
        bool told;
    } cases[] = {
        {"", "", "", true},
        {"", ":0", "", false},
        {"", "", "wayland-0", false},
        {"xcb", "", "wayland-0", true},
        {"xcb", ":1", "", false},
        {"wayland", ":0", "", true},
        {"wayland-egl", "", "wayland-0", false},
        {"wayland;xcb", ":0", "", false},
        {"xcb:nograb", "", "", true},
        {"offscreen", "", "", false},
        {"vnc:size=800x600", "", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.platform) + " / " + c.display + " / " + c.wayland);
        const QString message =
            NoDisplayMessage(QString::fromLatin1(c.platform), QString::fromLatin1(c.display),
                             QString::fromLatin1(c.wayland));
        EXPECT_EQ(message, c.told ? QString::fromLatin1(Line) : QString());
    }
}

TEST(NoDisplay, TheProgramEndsWithOneLineAndCodeTwo)
{
    test::TestDir dir;
    // Starts empty instead of copying the system's, so DISPLAY, WAYLAND_DISPLAY and
    // QT_QPA_PLATFORM stay unset even when the tests run on a desktop.
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), dir.Path());
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    const struct
    {
        QStringList arguments;
        int exitCode;
        QByteArray err;
    } cases[] = {
        {{}, 2, QByteArray(Line) + '\n'},
        {{"--channels", "8", "--instrument"}, 2, QByteArray(Line) + '\n'},
        {{"--version"}, 0, {}},
        {{"--help"}, 0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(KORVALEN_BINARY_DIR "/korvalen"), c.arguments);
        ASSERT_TRUE(process.waitForFinished(60000));
        // Checked beside the exit code, which means something only after a normal exit: an abort
        // inside Qt would show here as a crash.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.exitCode);
        EXPECT_EQ(process.readAllStandardError(), c.err);
    }
}

} // namespace
} // namespace korvalen

/*
 * Feeds argument lists straight to ParseStartupOptions, without starting the program, and checks
 * its result, the options it fills in and the error text it leaves on failure. Most parses are
 * rows of a table, each with a fresh StartupOptions, so an absent argument shows its default and
 * not a value from the row before.
 */
#include "app/StartupOptions.h"

#include <gtest/gtest.h>

namespace korvalen {
namespace {

// Channels, Simulation and SettingsDir are compared only when Ok is true; in rejected rows they
// are mere fillers.
struct OptionCase
{
    QStringList Arguments;
    bool Ok;
    int Channels;
    bool Simulation;
    QString SettingsDir;
};

TEST(StartupOptions, FixChannelsSimulationAndSettingsFolder)
{
    // The first row fixes the defaults: 4 channels, simulation on, no settings folder. Only
    // --instrument turns simulation off, and it takes no value, so "--instrument=yes" is refused.
    const OptionCase cases[] = {
        {{}, true, 4, true, {}},
        {{"--channels", "8"}, true, 8, true, {}},
        {{"--channels=4", "--instrument"}, true, 4, false, {}},
        {{"--settings-dir", "/tmp/k"}, true, 4, true, "/tmp/k"},
        {{"--settings-dir=/srv/lab", "--channels", "8", "--instrument"},
         true,
         8,
         false,
         "/srv/lab"},
        {{"--channels", "5"}, false, 0, false, {}},
        {{"--channels"}, false, 0, false, {}},
        {{"--settings-dir"}, false, 0, false, {}},
        {{"--instrument=yes"}, false, 0, false, {}},
        {{"--frobnicate"}, false, 0, false, {}},
        {{"stray"}, false, 0, false, {}},
    };
    for (const OptionCase &c : cases) {
        SCOPED_TRACE(c.Arguments.join(' ').toStdString());
        StartupOptions options;
        QString error;
        ASSERT_EQ(ParseStartupOptions(c.Arguments, options, error), c.Ok);
        if (!c.Ok) {
            EXPECT_FALSE(error.isEmpty());
            EXPECT_FALSE(error.contains('\n')) << "the message is one line";
            continue;
        }
        EXPECT_EQ(options.ChannelCount, c.Channels);
        EXPECT_EQ(options.SimulationMode, c.Simulation);
        EXPECT_EQ(options.SettingsDir, c.SettingsDir);
    }
}

// Regression: an argument holding a line end or another control character was quoted as it
// stood, and the one-line message broke over two lines.
TEST(StartupOptions, TheMessageWritesOutControlCharactersOfTheArgument)
{
    const struct
    {
        QStringList Arguments;
        const char *Message;
    } cases[] = {
        {{"--fro\nb"}, R"(korvalen: unknown option "--fro\x0ab" (try --help))"},
        {{"--channels", "4\r"}, R"(korvalen: --channels takes 4 or 8, not "4\x0d")"},
        {{QString::fromUtf8("--x\u2028\x01=1")},
         R"(korvalen: option --x\u2028\x01 takes no value)"},
    };
    for (const auto &c : cases) {
        StartupOptions options;
        QString error;
        EXPECT_FALSE(ParseStartupOptions(c.Arguments, options, error));
        EXPECT_EQ(error, QString::fromLatin1(c.Message));
    }
}

TEST(StartupOptions, HelpAndVersionAreRecognised)
{
    StartupOptions options;
    QString error;
    // Both are given at once to show that parsing goes on after --help instead of stopping there.
    ASSERT_TRUE(ParseStartupOptions({"--help", "--version"}, options, error));
    EXPECT_TRUE(options.ShowHelp);
    EXPECT_TRUE(options.ShowVersion);
    for (const char *option : {"--channels", "--instrument", "--settings-dir", "--version"})
        EXPECT_TRUE(UsageText().contains(QLatin1String(option))) << option;
}

} // namespace
} // namespace korvalen

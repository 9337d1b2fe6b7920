// Window tests run on the offscreen platform, with no platform theme so that no native dialog
// can appear and hang a test. Qt's own per-user state (the file dialog's history) goes into a
// folder of the test's own, removed at its end, and so does the home folder (Qt's test-mode
// folders live under ~/.qttest), so that no run leaves files in the user's real home.
#include "widgets/AccessibleCombo.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("QT_QPA_PLATFORMTHEME");
    QTemporaryDir home;
    if (home.isValid())
        qputenv("HOME", home.path().toLocal8Bit());
    QTemporaryDir config;
    if (config.isValid())
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    korvalen::InstallAccessibleComboBoxes();
    return RUN_ALL_TESTS();
}

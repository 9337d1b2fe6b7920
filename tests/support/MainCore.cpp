// Logic tests run with a core application only: no display, no widgets. The home folder is one
// of the test's own, removed at its end, so that Qt's test-mode folders (~/.qttest) and
// anything a test's program writes under the home never reach the user's real one.
#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QTemporaryDir home;
    if (home.isValid())
        qputenv("HOME", home.path().toLocal8Bit());
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

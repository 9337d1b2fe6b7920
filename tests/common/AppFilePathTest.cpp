#include "common/Helpers.h"
#include "support/TestDir.h"

#include <QDir>

#include <gtest/gtest.h>

namespace korvalen {
namespace {

// A help text beside the program wins; an installed program finds it in the data folder.
TEST(AppFilePath, BesideTheProgramFirstThenTheDataFolder)
{
    const struct
    {
        const char *name;
        bool beside;
        bool shared;
        bool expectShared;
    } cases[] = {
        {"beside the program only", true, false, false},
        {"in the data folder only", false, true, true},
        {"in both", true, true, false},
        {"in neither: the program's folder, for the message", false, false, false},
    };
    for (const auto &c : cases) {
        test::TestDir program, data;
        const QString file = QStringLiteral("SetupHlp.txt");
        if (c.beside)
            test::TestDir::WriteBytes(program.File(file), "beside");
        if (c.shared)
            test::TestDir::WriteBytes(data.File(file), "shared");
        EXPECT_EQ(AppFilePath(file, program.Path(), data.Path()),
                  c.expectShared ? data.File(file) : program.File(file))
            << c.name;
    }
    test::TestDir program;
    EXPECT_EQ(AppFilePath(QStringLiteral("ViewHlp.txt"), program.Path(), QString()),
              program.File(QStringLiteral("ViewHlp.txt")))
        << "no data folder";
}

// An installed program finds its texts in share/korvalen beside its bin folder, whatever prefix
// it was installed under; one run from its build folder has none.
TEST(AppFilePath, AnInstalledProgramsTextsLieInShareBesideItsBinFolder)
{
    test::TestDir prefix;
    ASSERT_TRUE(QDir().mkpath(prefix.File(QStringLiteral("bin"))));
    EXPECT_EQ(InstalledDataDir(prefix.File(QStringLiteral("bin"))), QString());
    ASSERT_TRUE(QDir().mkpath(prefix.File(QStringLiteral("share/korvalen"))));
    EXPECT_EQ(InstalledDataDir(prefix.File(QStringLiteral("bin"))),
              prefix.File(QStringLiteral("share/korvalen")));
    test::TestDir build;
    EXPECT_EQ(InstalledDataDir(build.Path()), QString());
}

} // namespace
} // namespace korvalen

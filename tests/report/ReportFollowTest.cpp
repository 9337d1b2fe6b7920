// Following the recording without the window: the pages that grow record by record exactly as
// a fresh load builds them, the choice an update makes, and the identity that tells a new file
// under the same name from the one it replaced.
#include "report/ReportFollow.h"
#include "report/ReportLoader.h"

#include "GeneratedFile.h"
#include "support/TestDir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace korvalen::report {
namespace {

namespace gen = korvalen::generated;

TEST(AppendRecordBlock, GrowsThePagesAsAFreshLoadBuildsThem)
{
    korvalen::test::TestDir dir;
    gen::FileOptions options;
    options.Records = 4090;
    ASSERT_TRUE(gen::WriteFile(dir.File("run.4ch"), options));
    ReportState loaded;
    ReportLoader loader(loaded, dir.File("run.4ch"), {}, {});
    ASSERT_TRUE(loader.Open());
    while (loader.Step(10) == LoadStatus::Running) {
    }

    // The head as the first load left it, then one block per stored record.
    ReportState followed;
    options.Records = 0;
    korvalen::test::TestDir::WriteBytes(dir.File("head.4ch"), gen::HeadBytes(options));
    ReportLoader head(followed, dir.File("head.4ch"), {}, {});
    ASSERT_TRUE(head.Open());
    while (head.Step(10) == LoadStatus::Running) {
    }
    int breaks = 0;
    for (int n = 1; n <= 4090; ++n) {
        if (AppendRecordBlock(followed.Pages, gen::RecordBytes(n, options))) {
            ++breaks;
            EXPECT_EQ(n, 4086);
            followed.Pages.AddPage();
        }
    }
    EXPECT_EQ(breaks, 1);
    ASSERT_EQ(followed.Pages.PageCount(), loaded.Pages.PageCount());
    for (int p = 0; p < loaded.Pages.PageCount(); ++p) {
        const measure::Page &a = loaded.Pages.At(p);
        const measure::Page &b = followed.Pages.At(p);
        ASSERT_EQ(a.LineCount(), b.LineCount()) << p;
        for (qsizetype i = 0; i < a.LineCount(); ++i)
            ASSERT_EQ(a.Bytes(i), b.Bytes(i)) << p << ":" << i;
    }
}

TEST(ChooseUpdate, FollowsTheShownFileAndTheLoad)
{
    const struct
    {
        bool onDataFile, unflushed, idle;
        UpdateAction action;
    } cases[] = {
        {true, false, true, UpdateAction::AlreadyUpdated},
        {true, false, false, UpdateAction::AlreadyUpdated},
        {true, true, true, UpdateAction::AppendNew},
        {true, true, false, UpdateAction::RefuseWhileLoad},
        {false, false, true, UpdateAction::SwitchToDataFile},
        {false, true, false, UpdateAction::RefuseWhileLoad},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ChooseUpdate(c.onDataFile, c.unflushed, c.idle), c.action)
            << c.onDataFile << c.unflushed << c.idle;
}

TEST(IdentityOf, TellsANewFileUnderTheSameNameFromTheFileItReplaced)
{
    korvalen::test::TestDir dir;
    const QString path = dir.File("rec.4ch");
    EXPECT_FALSE(IdentityOf(path).Exists);

    gen::FileOptions options;
    options.Records = 3;
    QByteArray bytes = gen::FileBytes(options);
    korvalen::test::TestDir::WriteBytes(path, bytes);
    const FileIdentity shown = IdentityOf(path);
    EXPECT_TRUE(shown.Exists);
    EXPECT_TRUE(shown.TitleLine.startsWith("Project Name: Generated\tAnalyst: Bench"));

    // Records added keep the file what it was.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(gen::RecordBytes(4, options));
    file.close();
    EXPECT_EQ(IdentityOf(path), shown);

    // A recording that replaces it deletes it and writes a new head a second later or more;
    // the new file may get the old inode.
    ASSERT_TRUE(QFile::remove(path));
    bytes.replace("09:07:03  05.Mar.2026", "09:07:04  05.Mar.2026");
    korvalen::test::TestDir::WriteBytes(path, bytes);
    EXPECT_TRUE(IdentityOf(path).Exists);
    EXPECT_NE(IdentityOf(path), shown);
}

} // namespace
} // namespace korvalen::report

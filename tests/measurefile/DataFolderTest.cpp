/*
 * Checks how the folder and the name of a measurement file are chosen. The folder tests work on
 * real directories below a temporary one, and a fixture puts the working directory back
 * afterwards. The dialog tests need no disk: ChooseDataFile talks to a FakeMessages, which records
 * the request it gets and hands back a queued answer. The folder argument goes both ways there, as
 * the dialog's start and, after a usable answer, as the folder of the chosen file.
 */
#include "common/Helpers.h"
#include "measurefile/RecordFiles.h"
#include "support/FakeMessages.h"
#include "support/TestDir.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace korvalen {
namespace {

using test::FakeMessages;
using test::TestDir;

// GetDataDir moves the process into the data folder; the other tests expect it back.
class DataDir : public testing::Test
{
protected:
    // Runs before the fixture's members are destroyed, so the process has already left dir_ when
    // that directory goes away.
    void TearDown() override { QDir::setCurrent(before_); }

    TestDir dir_;
    // Read while the fixture is constructed, ahead of the test body and so ahead of its GetDataDir
    // call.
    const QString before_ = QDir::currentPath();
};

TEST_F(DataDir, IsCreatedBesideTheProgramAndEntered)
{
    // The second round passes the same folder with a trailing slash. It must give the same path
    // without a doubled slash, and it finds Data already there from the first round.
    for (const QString &program :
         {dir_.File(QStringLiteral("app")), dir_.File(QStringLiteral("app")) + '/'}) {
        const QString data = measure::GetDataDir(program, dir_.File(QStringLiteral("docs")));
        EXPECT_EQ(data, dir_.File(QStringLiteral("app/Data")));
        EXPECT_TRUE(QFileInfo(data).isDir());
        // currentPath() reports the resolved directory, so the expected side is resolved too;
        // otherwise a temporary directory reached through a link would fail here.
        EXPECT_EQ(QDir::currentPath(), QFileInfo(data).canonicalFilePath());
    }
    // The documents folder is a fallback, so it must not be created while the program folder
    // works.
    EXPECT_FALSE(QFileInfo::exists(dir_.File(QStringLiteral("docs"))));
}

TEST_F(DataDir, FallsBackToTheDocumentsWhenTheProgramFolderCannotHoldIt)
{
    // A program "folder" below a regular file can never be created.
    const QString file = dir_.File(QStringLiteral("plain"));
    TestDir::WriteBytes(file, "x");
    // A regular file in the middle of a path stops even root from creating the folder, which a
    // permission bit would not.
    const QString data = measure::GetDataDir(JoinPath(file, QStringLiteral("app")),
                                             dir_.File(QStringLiteral("docs")));
    EXPECT_EQ(data, dir_.File(QStringLiteral("docs/Data")));
    EXPECT_TRUE(QFileInfo(data).isDir());
    EXPECT_EQ(QDir::currentPath(), QFileInfo(data).canonicalFilePath());
}

// The folder the shared settings name may be another user's, or gone: it is taken only where
// this user may make files, and never created.
TEST_F(DataDir, TheStartingFolderIsTheUsersOwnElseAUsableSharedOne)
{
    const QString own = dir_.File(QStringLiteral("own"));
    const QString shared = dir_.File(QStringLiteral("shared"));
    const QString data = dir_.File(QStringLiteral("data"));
    const QString file = dir_.File(QStringLiteral("file"));
    QDir().mkpath(shared);
    TestDir::WriteBytes(file, "x");
    // Each row gives the two settings and the folder expected from them. An empty string means
    // that nothing is set, and the last three rows name shared folders that cannot hold files.
    const struct
    {
        QString own, shared, expected;
    } cases[] = {
        {own, shared, own}, // kept even while missing: it is the user's
        {QString(), shared, shared},
        {QString(), QString(), data},
        {QString(), dir_.File(QStringLiteral("gone/Data")), data},
        {QString(), file, data},
        {QString(), JoinPath(file, QStringLiteral("below")), data},
    };
    // The data folder is never created here, so the last resort is returned without a check that
    // it exists.
    for (const auto &c : cases)
        EXPECT_EQ(measure::StartingMeasurementFolder(c.own, c.shared, data), c.expected)
            << c.own.toStdString() << " / " << c.shared.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir_.File(QStringLiteral("gone"))));
    EXPECT_FALSE(QFileInfo::exists(own));
}

struct PresetCase
{
    int Channels;
    bool Save;
    const char *Title;
    const char *Suffix;
};

void PrintTo(const PresetCase &c, std::ostream *os)
{
    *os << c.Channels << " channels, " << c.Title;
}

class Presets : public testing::TestWithParam<PresetCase>
{
};

TEST_P(Presets, FollowTheVariantAndTheAction)
{
    const PresetCase &p = GetParam();
    FakeMessages messages;
    QString folder = QStringLiteral("/data/old");
    // No answer is queued, as this test looks at the request and not at the result.
    measure::ChooseDataFile(messages, p.Channels, p.Save, folder);

    ASSERT_EQ(messages.Dialogs.size(), 1);
    const FileDialogRequest &r = messages.Dialogs.first();
    const QString suffix = QString::fromLatin1(p.Suffix);
    EXPECT_EQ(r.save, p.Save);
    EXPECT_EQ(r.title, QString::fromLatin1(p.Title));
    EXPECT_EQ(r.folder, QStringLiteral("/data/old"));
    // The pattern stands in the name field when the dialog opens, so a user can confirm it
    // unchanged; the last Answers case covers that reply.
    EXPECT_EQ(r.initialName, QStringLiteral("*.") + suffix);
    EXPECT_EQ(r.defaultSuffix, suffix);
    EXPECT_EQ(r.nameFilters, QStringList({QStringLiteral("Measurement Files (*.%1)").arg(suffix),
                                          QStringLiteral("All Files (*)")}));
    // Asked for when opening as well as when saving.
    EXPECT_TRUE(r.confirmOverwrite);
}

INSTANTIATE_TEST_SUITE_P(Variants, Presets,
                         testing::Values(PresetCase{4, true, "Save File As", "4ch"},
                                         PresetCase{4, false, "Open File", "4ch"},
                                         PresetCase{8, true, "Save File As", "8ch"},
                                         PresetCase{8, false, "Open File", "8ch"}));

struct AnswerCase
{
    int Channels;
    const char *Answer;
    const char *Chosen; // empty: cancelled
    const char *FolderAfter;
};

void PrintTo(const AnswerCase &c, std::ostream *os)
{
    *os << c.Channels << " channels, '" << c.Answer << "'";
}

class Answers : public testing::TestWithParam<AnswerCase>
{
};

TEST_P(Answers, GiveTheFullNameAndMoveTheFolder)
{
    const AnswerCase &p = GetParam();
    FakeMessages messages;
    messages.FileAnswers.push_back(QString::fromUtf8(p.Answer));
    QString folder = QStringLiteral("/data/old");
    // Both results count: the returned name, which is empty on a cancel, and the folder changed
    // through the reference.
    EXPECT_EQ(measure::ChooseDataFile(messages, p.Channels, true, folder),
              QString::fromUtf8(p.Chosen));
    EXPECT_EQ(folder, QString::fromUtf8(p.FolderAfter));
}

// The suffix is added just where the file name itself has no dot: run1 becomes run1.4ch or
// run1.8ch, run1.txt stays, and the dot in the folder v1.2 does not count. A file in the root
// gives the folder "/" and not an empty text. A name still holding the wildcard is treated like a
// cancel, so the folder stays /data/old.
INSTANTIATE_TEST_SUITE_P(
    Names, Answers,
    testing::Values(AnswerCase{4, "/data/new/run1", "/data/new/run1.4ch", "/data/new"},
                    AnswerCase{8, "/data/new/run1", "/data/new/run1.8ch", "/data/new"},
                    AnswerCase{4, "/data/new/run1.txt", "/data/new/run1.txt", "/data/new"},
                    AnswerCase{4, "/data/v1.2/run1", "/data/v1.2/run1.4ch", "/data/v1.2"},
                    AnswerCase{4, "/run1.4ch", "/run1.4ch", "/"},
                    AnswerCase{4, "", "", "/data/old"},
                    AnswerCase{4, "/data/new/*.4ch", "", "/data/old"}));

} // namespace
} // namespace korvalen

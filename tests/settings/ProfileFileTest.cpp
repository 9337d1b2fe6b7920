#include "settings/ProfileFile.h"

#include "settings/ProfileStorage.h"
#include "support/TestDir.h"

#include <QFile>
#include <QFileInfo>

#include <iterator>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace korvalen {
namespace {

using test::TestDir;

class ProfileFileTest : public ::testing::Test
{
protected:
    QString Path() const { return dir_.File(QStringLiteral("FourCh.ini")); }
    QByteArray Bytes() const { return TestDir::ReadBytes(Path()); }
    void Seed(const QByteArray &bytes) const { TestDir::WriteBytes(Path(), bytes); }

    TestDir dir_;
};

TEST_F(ProfileFileTest, MissingFileReadsMissingAndFirstWriteCreatesIt)
{
    ProfileFile file(Path());
    EXPECT_FALSE(file.Read("Hardware", "Port Number"));
    ASSERT_TRUE(file.Write("Hardware", "Port Number", "2"));
    ASSERT_TRUE(file.Write("Window Status", "X", "0"));
    EXPECT_EQ(Bytes(), QByteArray("[Hardware]\r\nPort Number=2\r\n[Window Status]\r\nX=0\r\n"));
    EXPECT_EQ(file.Read("Hardware", "Port Number"), QByteArray("2"));
    EXPECT_FALSE(file.Read("Hardware", "Y"));
    EXPECT_FALSE(file.Read("Nowhere", "X"));
}

TEST_F(ProfileFileTest, SectionsAndKeysMatchWithoutRegardToCase)
{
    Seed("[Project Info]\r\nProject Name=Lake\r\n[\xC9tude]\r\nK=v\r\n");
    ProfileFile file(Path());
    EXPECT_EQ(file.Read("PROJECT INFO", "project name"), QByteArray("Lake"));
    EXPECT_EQ(file.Read("\xE9TUDE", "k"), QByteArray("v")); // accented letters fold too
    ASSERT_TRUE(file.Write("project info", "PROJECT NAME", "River"));
    // The key keeps the spelling the file gave it.
    EXPECT_EQ(Bytes(), QByteArray("[Project Info]\r\nProject Name=River\r\n[\xC9tude]\r\nK=v\r\n"));
}

TEST_F(ProfileFileTest, ReplacingOneValueKeepsEveryOtherLineByteForByte)
{
    const QByteArray before = "; written by hand\n"
                              "stray=before any section\r\n"
                              "[Hardware]\n"
                              "  Port Number =  3  \r\n"
                              "a line without equals\r\n"
                              "\r\n"
                              "Port Number=9\r\n" // a second copy is never the one used
                              "[Other]\n"
                              "Port Number=4\n";
    Seed(before);
    ProfileFile file(Path());
    EXPECT_EQ(file.Read("Hardware", "Port Number"), QByteArray("3"));
    ASSERT_TRUE(file.Write("Hardware", "Port Number", "5"));
    QByteArray expected = before;
    expected.replace("  Port Number =  3  \r\n", "  Port Number =5\r\n");
    EXPECT_EQ(Bytes(), expected);
    EXPECT_EQ(file.Read("Other", "Port Number"), QByteArray("4"));
    EXPECT_FALSE(file.Read("Hardware", "stray"));
}

TEST_F(ProfileFileTest, NewKeyGoesToTheEndOfItsSectionBeforeBlankLines)
{
    Seed("[A]\r\nx=1\r\n\r\n[B]\r\ny=2");
    ProfileFile file(Path());
    ASSERT_TRUE(file.Write("A", "z", "3"));
    ASSERT_TRUE(file.Write("B", "w", "4")); // the last line had no line end
    ASSERT_TRUE(file.Write("C", "v", "5"));
    EXPECT_EQ(Bytes(), QByteArray("[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\nw=4\r\n[C]\r\nv=5\r\n"));
}

TEST_F(ProfileFileTest, EightBitBytesAndTheListSeparatorPassUnchanged)
{
    QByteArray value = "\x0F";
    for (int b = 1; b < 256; ++b) {
        if (b != '\r' && b != '\n')
            value += static_cast<char>(b);
    }
    value += "\x0F";
    value += QByteArray(100000, 'x'); // no length limit
    ProfileFile file(Path());
    ASSERT_TRUE(file.Write("All Calibration Info", "Chan1_Cali_NO3", value));
    EXPECT_EQ(file.Read("All Calibration Info", "Chan1_Cali_NO3"), value);
    EXPECT_TRUE(Bytes().contains(value));
}

TEST_F(ProfileFileTest, BlanksAroundAValueAreDroppedOnReadAndLineBreaksNeverSplitALine)
{
    ProfileFile file(Path());
    ASSERT_TRUE(file.Write("S", "k", "  padded\t"));
    EXPECT_EQ(file.Read("S", "k"), QByteArray("padded"));
    ASSERT_TRUE(file.Write("S", "k", ""));
    EXPECT_EQ(file.Read("S", "k"), QByteArray("")); // present and empty, not missing
    ASSERT_TRUE(file.Write("S", "k", "one\r\n[S]\r\nk=two"));
    EXPECT_EQ(file.Read("S", "k"), QByteArray("one  [S]  k=two"));
    EXPECT_EQ(Bytes(), QByteArray("[S]\r\nk=one  [S]  k=two\r\n"));
}

TEST_F(ProfileFileTest, TwoWritersSharingTheFileKeepEachOthersKeys)
{
    ProfileFile first(Path());
    ProfileFile second(Path());
    ASSERT_TRUE(first.Write("S", "a", "1"));
    ASSERT_TRUE(second.Write("S", "b", "2"));
    ASSERT_TRUE(first.Write("S", "a", "3"));
    EXPECT_EQ(second.Read("S", "a"), QByteArray("3"));
    EXPECT_EQ(first.Read("S", "b"), QByteArray("2"));
}

TEST_F(ProfileFileTest, UnusableLocationsFailQuietly)
{
    TestDir::WriteBytes(dir_.File(QStringLiteral("plain")), "x");
    ProfileFile belowFile(dir_.File(QStringLiteral("plain/FourCh.ini")));
    EXPECT_FALSE(belowFile.Write("S", "k", "v"));
    EXPECT_FALSE(belowFile.Read("S", "k"));

    ProfileFile aFolder(dir_.Path()); // exists but cannot be read as a file
    EXPECT_FALSE(aFolder.Write("S", "k", "v"));
    EXPECT_FALSE(aFolder.Read("S", "k"));
}

TEST_F(ProfileFileTest, OnePairOfMatchingQuotesIsNotPartOfTheValue)
{
    Seed("[S]\r\n"
         "a=\"Soil\"\r\n"
         "b = 'Soil' \r\n"
         "c=\"Soil'\r\n"
         "d=\"\r\n"
         "e=\"\"\r\n"
         "f=\"\"x\"\"\r\n"
         "g=\" in side \"\r\n"
         "h=x\"y\"\r\n");
    const struct
    {
        const char *key, *value;
    } cases[] = {
        {"a", "Soil"}, {"b", "Soil"},  {"c", "\"Soil'"},   {"d", "\""},
        {"e", ""},     {"f", "\"x\""}, {"g", " in side "}, {"h", "x\"y\""},
    };
    ProfileFile file(Path());
    for (const auto &c : cases)
        EXPECT_EQ(file.Read("S", c.key), QByteArray(c.value)) << c.key;
}

TEST_F(ProfileFileTest, WritingWhatAKeyAlreadyReadsLeavesTheFileAlone)
{
    const QByteArray before = "[Project Info]\nProject Name = Soil run 7 \nX=1\n";
    Seed(before);
    ProfileFile file(Path());
    ASSERT_TRUE(file.Write("project info", "PROJECT NAME", "Soil run 7"));
    ASSERT_TRUE(file.Write("Project Info", "X", " 1 ")); // reads as 1 either way
    EXPECT_EQ(Bytes(), before); // spelling, blanks and LF line ends all kept
    ASSERT_TRUE(file.Write("Project Info", "Project Name", "Soil run 8"));
    EXPECT_EQ(Bytes(), QByteArray("[Project Info]\nProject Name =Soil run 8\r\nX=1\n"));
}

TEST_F(ProfileFileTest, ABracketLineWithoutItsCloseOpensNoSection)
{
    Seed("[A]\r\nx=1\r\n[B\r\ny=2\r\n]\r\n[C] note\r\nz=3\r\nk\r\n=v\r\n");
    ProfileFile file(Path());
    EXPECT_EQ(file.Read("A", "y"), QByteArray("2")); // "[B" holds no section: y stays in A
    EXPECT_FALSE(file.Read("B", "y"));
    EXPECT_EQ(file.Read("C", "z"), QByteArray("3")); // text after "]" is no part of the name
    // No search runs past its line: "k" holds no "=", and the next line is a key of its own.
    EXPECT_FALSE(file.Read("C", "k"));
    EXPECT_EQ(file.Read("C", ""), QByteArray("v"));
    ASSERT_TRUE(file.Write("A", "n", "5")); // after "]", A's last line that holds anything
    ASSERT_TRUE(file.Write("B", "w", "4")); // B does not exist yet
    EXPECT_EQ(Bytes(), QByteArray("[A]\r\nx=1\r\n[B\r\ny=2\r\n]\r\nn=5\r\n[C] note\r\nz=3\r\nk\r\n"
                                  "=v\r\n[B]\r\nw=4\r\n"));
}

TEST_F(ProfileFileTest, NamesTheFileCannotHoldAreRefused)
{
    const struct
    {
        const char *section, *key;
    } refused[] = {
        {"S", "a=b"}, {"S", " a"},  {"S", "a\t"},  {"S", "a\r"},  {"S", "a\nb"},
        {"S", "[a"},  {"S]", "k"},  {"S]x", "k"},  {"[S", "k"},   {" S", "k"},
        {"S\f", "k"}, {"S=T", "k"}, {"S\nT", "k"}, {"S\rT", "k"},
    };
    ProfileFile file(Path());
    for (const auto &c : refused)
        EXPECT_FALSE(file.Write(c.section, c.key, "v")) << c.section << "/" << c.key;
    EXPECT_FALSE(QFile::exists(Path())); // nothing was written

    const struct
    {
        const char *section, *key;
    } held[] = {
        {"All Calibration Info", "Chan1_Electrodes_H (pH)"},
        {"S", "a]b"},
        {"S[1", "k;x"},
        {"\xC9tude", "k\xE9y"},
        {"", ""},
    };
    for (const auto &c : held) {
        ASSERT_TRUE(file.Write(c.section, c.key, "v")) << c.section << "/" << c.key;
        EXPECT_EQ(file.Read(c.section, c.key), QByteArray("v")) << c.section << "/" << c.key;
    }
}

// Files other tools have damaged: a key written reads back as written and no other key moves.
TEST_F(ProfileFileTest, AWriteIntoADamagedFileChangesOnlyItsKey)
{
    const QByteArray seeds[] = {
        "[S]\r\n[S]\r\nk=second copy\r\n", // the first S is the one read and written
        "[S",                              // no header, no line end
        "x=1\r\n[S]k=1",                   // a key before any section; text after "]"
        "[S]\rk=1\r",                      // CR alone ends no line
        "\r\n\r\n[T]\r\n[\r\n[\r\n=\r\n[S]\r\nk = \"q\" \r\n[s]\r\nk=2",
    };
    const QByteArray probes[][2] = {{"S", "k"}, {"S", "x"}, {"T", ""}, {"T", "k"}, {"", "x"}};
    for (const QByteArray &seed : seeds) {
        for (const auto &target : probes) {
            Seed(seed);
            ProfileFile file(Path());
            std::vector<std::optional<QByteArray>> before;
            for (const auto &probe : probes)
                before.push_back(file.Read(probe[0], probe[1]));
            ASSERT_TRUE(file.Write(target[0], target[1], "new value"));
            for (size_t i = 0; i < std::size(probes); ++i) {
                const bool written = &probes[i] == &target;
                EXPECT_EQ(file.Read(probes[i][0], probes[i][1]),
                          written ? std::optional<QByteArray>("new value") : before[i])
                    << seed.toStdString() << " writing " << target[0].toStdString() << "/"
                    << target[1].toStdString() << ", probe " << i;
            }
        }
    }
}

// The index of a snapshot grows with the names it holds; each one still reads as a single
// look-up (which needs no index) reads it.
TEST_F(ProfileFileTest, ASnapshotOfManyNamesReadsAsSingleLookUpsDo)
{
    QByteArray bytes;
    for (int s = 0; s < 300; ++s) {
        const QByteArray n = QByteArray::number(s);
        bytes += "[Section " + n + "]\r\nk=" + n + "\r\nK=again\r\n";
        for (int k = 0; k < 10; ++k)
            bytes +=
                "Key " + QByteArray::number(k) + "=" + n + "." + QByteArray::number(k) + "\r\n";
        if (s % 7 == 0) // a repeated section is never read
            bytes += "[SECTION " + n + "]\r\nk=repeated\r\nnew=repeated\r\n";
    }
    Seed(bytes);
    const ProfileFile file(Path());
    const ProfileSnapshot snapshot = file.Snapshot();
    int found = 0;
    for (int s = 0; s < 301; ++s) {
        for (const QByteArray &section :
             {"Section " + QByteArray::number(s), "sECTION " + QByteArray::number(s)}) {
            for (const QByteArray key : {"k", "KEY 3", "key 9", "new", "Key 10", ""}) {
                const std::optional<QByteArray> single = file.Read(section, key);
                EXPECT_EQ(snapshot.Read(section, key), single)
                    << section.toStdString() << "/" << key.toStdString();
                found += single.has_value();
            }
        }
    }
    EXPECT_EQ(found, 300 * 2 * 3);
    EXPECT_EQ(snapshot.Read("Section 12", "k"), QByteArray("12"));
    EXPECT_EQ(snapshot.Read("Section 14", "new"), std::nullopt);
}

// Any user may leave a huge file where the settings are shared; reading one would take the
// machine's memory. Up to the bound a file is used; beyond it, it is left as it is.
TEST_F(ProfileFileTest, AFileLargerThanTheBoundIsNeitherReadNorWritten)
{
    const struct
    {
        qint64 size;
        bool used;
    } cases[] = {{profile::MaxFileSize, true}, {profile::MaxFileSize + 1, false}};
    const QByteArray tail = "\n[S]\r\nk=v\r\n";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        {
            QFile f(Path()); // NUL bytes up to the tail, without writing them
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_TRUE(f.resize(c.size - tail.size()) && f.seek(c.size - tail.size()));
            ASSERT_EQ(f.write(tail), tail.size());
        }
        ProfileFile file(Path());
        QString failure;
        EXPECT_EQ(file.Snapshot(&failure).Read("S", "k"),
                  c.used ? std::optional<QByteArray>("v") : std::nullopt);
        if (c.used) {
            EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
            continue;
        }
        const QString why =
            Path() + QStringLiteral(" is 16.0 MiB (16777217 bytes), larger than the 16 MiB "
                                    "a settings file may hold");
        EXPECT_EQ(failure, why);
        EXPECT_FALSE(file.Read("S", "k"));
        EXPECT_FALSE(file.Write("S", "k", "w", &failure));
        EXPECT_EQ(failure, why);
        EXPECT_EQ(QFileInfo(Path()).size(), c.size);
    }

    // Nor does a save make a file the next start would refuse.
    ProfileFile file(Path());
    TestDir::WriteBytes(Path(), "[S]\r\nk=v\r\n");
    QString failure;
    EXPECT_FALSE(file.Write("S", "k", QByteArray(profile::MaxFileSize, 'x'), &failure));
    EXPECT_TRUE(failure.startsWith(Path() + QStringLiteral(" would grow to 16.0 MiB (")))
        << failure.toStdString();
    EXPECT_EQ(Bytes(), QByteArray("[S]\r\nk=v\r\n"));
}

} // namespace
} // namespace korvalen

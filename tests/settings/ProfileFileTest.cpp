#include "settings/ProfileFile.h"

#include "support/TestDir.h"

#include <QFile>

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
    // The whole file is shared by every user of the machine.
    const QFileDevice::Permissions everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                              QFileDevice::ReadOther | QFileDevice::WriteOther;
    EXPECT_EQ(QFile::permissions(Path()) & everyone, everyone);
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

} // namespace
} // namespace korvalen

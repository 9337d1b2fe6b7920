// The shared reader: line ends, a missing last line end, overlong lines, a line without an end,
// names that hold no regular file, a file that shrinks while it is read, and the head's channel
// kinds.
#include "measurefile/LineReader.h"
#include "measurefile/MeasureHead.h"
#include "support/TestDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvalen::measure {
namespace {

using korvalen::test::TestDir;

QList<QByteArray> ReadAll(const QString &path)
{
    LineReader reader(path);
    EXPECT_TRUE(reader.Open()) << reader.Error().toStdString();
    QList<QByteArray> lines;
    QByteArrayView line;
    for (;;) {
        if (reader.Next(line))
            lines.append(line.toByteArray());
        else if (!reader.Paused())
            break;
    }
    EXPECT_EQ(reader.BytesRead(), reader.Size());
    return lines;
}

TEST(LineReader, SplitsCrLfAndLfAndKeepsAnUnendedLastLine)
{
    TestDir dir;
    const struct
    {
        QByteArray bytes;
        QList<QByteArray> lines;
    } cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"\r\n\r\nx\r", {"", "", "x"}},
    };
    for (const auto &c : cases) {
        TestDir::WriteBytes(dir.File("f"), c.bytes);
        EXPECT_EQ(ReadAll(dir.File("f")), c.lines) << c.bytes.toStdString();
    }
}

TEST(LineReader, LinesAcrossBlocksAndOverlongLines)
{
    TestDir dir;
    QByteArray bytes;
    // A line that straddles the first block boundary, then one longer than the limit.
    bytes += QByteArray(LineReader::BlockSize - 3, 'a') + "\r\n";
    bytes += "bcdef\r\n";
    bytes += QByteArray(3 * LineReader::MaxLineLength, 'x') + "\r\n";
    bytes += "end";
    TestDir::WriteBytes(dir.File("f"), bytes);
    const QList<QByteArray> lines = ReadAll(dir.File("f"));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0].size(), LineReader::BlockSize - 3);
    EXPECT_EQ(lines[1], "bcdef");
    EXPECT_EQ(lines[2].size(), LineReader::MaxLineLength);
    EXPECT_EQ(lines[3], "end");
}

// Regression: a line over the limit came out whole when its line end was already in the
// buffer, and a line one byte under it kept its CR when the CR ended a block.
TEST(LineReader, TheLimitHoldsWhereverALongLineFallsInTheBlocks)
{
    constexpr qsizetype Max = LineReader::MaxLineLength;
    static_assert(Max == LineReader::BlockSize, "the cases place lines against the block ends");
    const struct
    {
        const char *name;
        QByteArray bytes;
        QList<qsizetype> sizes;
    } cases[] = {
        {"end within the buffer",
         "head\r\n" + QByteArray(Max - 1, 'x') + "\r\n" + QByteArray(Max, 'y') + "\n" +
             QByteArray(Max + 5, 'z') + "\r\ntail",
         {4, Max - 1, Max, Max, 4}},
        {"CR at the block's end", QByteArray(Max - 1, 'a') + "\r\nb", {Max - 1, 1}},
    };
    TestDir dir;
    for (const auto &c : cases) {
        TestDir::WriteBytes(dir.File("f"), c.bytes);
        QList<qsizetype> sizes;
        for (const QByteArray &line : ReadAll(dir.File("f")))
            sizes.append(line.size());
        EXPECT_EQ(sizes, c.sizes) << c.name;
    }
}

// Regression: the rest of a line without an end was skipped in one call, so a reader of a huge
// file of zeros never came back to the report window's event loop.
TEST(LineReader, ALineWithoutAnEndHandsBackControlEveryStretch)
{
    TestDir dir;
    TestDir::WriteBytes(dir.File("f"),
                        QByteArray(6 * LineReader::MaxSkipPerCall, '\0') + "\r\nlast");
    LineReader reader(dir.File("f"));
    ASSERT_TRUE(reader.Open());
    QByteArrayView line;
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(line.size(), LineReader::MaxLineLength);
    int pauses = 0;
    for (;;) {
        const qint64 before = reader.BytesRead();
        if (reader.Next(line))
            break;
        ASSERT_TRUE(reader.Paused()) << "the end came before the last line";
        EXPECT_LE(reader.BytesRead() - before, 2 * LineReader::MaxSkipPerCall);
        ++pauses;
    }
    EXPECT_EQ(line, "last");
    EXPECT_GE(pauses, 4);
    EXPECT_FALSE(reader.Next(line));
    EXPECT_FALSE(reader.Paused());
}

// Regression: a FIFO held the opening until a writer came, and a link to /dev/zero was read
// for ever. Here the FIFO has a writer (this test), so that the old reader does not hang.
TEST(LineReader, OpensOnlyARegularFile)
{
    TestDir dir;
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.File("fifo.4ch")).constData(), 0600), 0);
    const int writer = ::open(QFile::encodeName(dir.File("fifo.4ch")).constData(), O_RDWR);
    ASSERT_GE(writer, 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), dir.File("zero.4ch")));
    ASSERT_TRUE(QDir().mkdir(dir.File("folder.4ch")));
    TestDir::WriteBytes(dir.File("real.4ch"), "a\r\n");
    ASSERT_TRUE(QFile::link(dir.File("real.4ch"), dir.File("link.4ch")));
    const struct
    {
        const char *name;
        const char *error; // empty: it opens
    } cases[] = {
        {"fifo.4ch", "it is a FIFO, not a regular file"},
        {"zero.4ch", "it is a device, not a regular file"},
        {"folder.4ch", "it is a folder, not a regular file"},
        {"link.4ch", ""},
    };
    for (const auto &c : cases) {
        LineReader reader(dir.File(c.name));
        const bool opens = *c.error == '\0';
        EXPECT_EQ(reader.Open(), opens) << c.name;
        EXPECT_EQ(reader.NotRegularFile(), !opens) << c.name;
        EXPECT_EQ(reader.Error(), QString::fromLatin1(c.error)) << c.name;
    }
    ::close(writer);
}

TEST(LineReader, AFileThatShrinksOrIsMissingEndsTheReading)
{
    TestDir dir;
    TestDir::WriteBytes(dir.File("f"), QByteArray(4 * LineReader::BlockSize, 'y'));
    LineReader reader(dir.File("f"));
    ASSERT_TRUE(reader.Open());
    QFile::resize(dir.File("f"), 10);
    QByteArrayView line;
    int lines = 0;
    while (reader.Next(line))
        ++lines;
    EXPECT_LE(lines, 1);

    LineReader missing(dir.File("none"));
    EXPECT_FALSE(missing.Open());
    EXPECT_FALSE(missing.Error().isEmpty());
}

TEST(LineReader, LinesTellWhereTheyBeginAndAReadingMayBeginInsideTheFile)
{
    TestDir dir;
    QByteArray bytes;
    for (int i = 0; i < 300000; ++i)
        bytes += (i % 2 ? "line " : "\r\nline ") + QByteArray::number(i) + (i % 3 ? "\r\n" : "\n");
    TestDir::WriteBytes(dir.File("f"), bytes);

    // Across many blocks, every line lies where the reader says, and reads the same again
    // there through the opened file after the reader is gone.
    OpenedFileRef file;
    QList<QPair<qint64, QByteArray>> lines;
    {
        LineReader reader(dir.File("f"));
        ASSERT_TRUE(reader.Open());
        QByteArrayView line;
        while (reader.Next(line)) {
            ASSERT_EQ(QByteArrayView(bytes).sliced(reader.LineStart(), line.size()), line);
            lines.append({reader.LineStart(), line.toByteArray()});
        }
        file = reader.File();
    }
    ASSERT_EQ(lines.size(), 450000);
    EXPECT_GT(bytes.size(), 3 * LineReader::BlockSize);
    for (const auto &[start, text] : {lines[1], lines[200001], lines.last()}) {
        QByteArray again(text.size(), '\0');
        EXPECT_EQ(file->ReadAt(again.data(), again.size(), start), text.size());
        EXPECT_EQ(again, text);
    }
    char past[8];
    EXPECT_EQ(file->ReadAt(past, sizeof past, bytes.size() - 3), 3) << "short at the end";

    // From an offset: only what lies behind it.
    const qsizetype from = bytes.indexOf("line 299998\r\n");
    LineReader tail(dir.File("f"));
    ASSERT_TRUE(tail.Open(from));
    QList<QByteArray> rest;
    QByteArrayView line;
    while (tail.Next(line))
        rest.append(line.toByteArray());
    EXPECT_EQ(rest, QList<QByteArray>({"line 299998", "line 299999"}));
    EXPECT_EQ(tail.BytesRead(), bytes.size());
}

TEST(HeadChannels, KindsFromTheElectrodeRowAndSensorsFromTheSensorRow)
{
    HeadChannels ch;
    EXPECT_FALSE(ApplyHeadLine(u"Serial No.  :\tA\tB", 4, ch));
    EXPECT_TRUE(
        ApplyHeadLine(u"Electrode   :\tCa          \tH (pH)      \tNone        \tRedox", 4, ch));
    EXPECT_TRUE(
        ApplyHeadLine(u"Temp. Sens. :\t1           \tN/A         \tN/A         \t9", 4, ch));
    EXPECT_EQ(ch.Kind[0], ChannelKind::Ion);
    EXPECT_EQ(ch.Kind[1], ChannelKind::PH);
    EXPECT_EQ(ch.Kind[2], ChannelKind::None);
    EXPECT_EQ(ch.Kind[3], ChannelKind::Redox);
    EXPECT_EQ(ch.TempSensor[0], 1);
    EXPECT_EQ(ch.TempSensor[1], 0);
    EXPECT_EQ(ch.TempSensor[3], 0); // 9 names no sensor
    EXPECT_EQ(ch.EmptyChannels, 1);
    EXPECT_TRUE(ch.Selected[2]); // the sensor row selects every channel again

    EXPECT_EQ(ChannelRowFields(u"Channel :      \tChan 1\tChan 2\tChan 3\tChan 4"), 4);
    EXPECT_EQ(ChannelRowFields(u"Electrode   :\tCa"), 0);
}

} // namespace
} // namespace korvalen::measure

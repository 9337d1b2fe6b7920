// The table printed into a real PDF file and read back with poppler's tools, and PDF files
// that cannot be written (a vanished folder; a full disk: a tiny tmpfs, which needs root).
#include "printing/PdfJob.h"
#include "printing/ReportPrint.h"

#include "PrintFixtures.h"
#include "support/SmallDisk.h"
#include "support/TestDir.h"

#include <QDir>
#include <QLocale>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

namespace korvalen::printing {
namespace {

using test::ExpectInsideTheMargins;
using test::ExpectWordsApart;
using test::HasWord;
using test::MakePages;
using test::PdfBoxes;
using test::PdfInfo;
using test::PdfText;
using test::SmallDisk;
using test::TestDir;

// The input keeps only the address of the page set, so the set must outlive it; the tests hold
// both in the same scope. The title is fixed at four channels, so a test that changes ChannelCount
// afterwards still prints a head saying 4-Channel.
TableInput Input(const measure::PageSet &pages, int page, qint64 from, qint64 to)
{
    TableInput input;
    input.Pages = &pages;
    input.Page = page;
    input.From = from;
    input.To = to;
    input.ChannelCount = 4;
    input.Title = ReportTitle(4, QStringLiteral("Lake survey"), QStringLiteral("Table"));
    input.Date = PrintDate(QDate(2026, 3, 5));
    return input;
}

// The checks on the outcome do not end the test, so the path comes back even after a failed print
// and reading it with poppler reports the rest. The file name is fixed, which is why each print
// gets its own TestDir.
QString PrintPdf(const TestDir &dir, const TableInput &input)
{
    const QString path = dir.File(QStringLiteral("run1.pdf"));
    PdfJob job(path, input.Title, QPageLayout::Portrait);
    const PrintOutcome outcome = PrintTable(job, input, {});
    EXPECT_FALSE(outcome.Stopped);
    EXPECT_EQ(outcome.Failure, QString());
    return path;
}

TEST(TablePdf, ReadsBackAsTheTableWithAHeadOnEveryPage)
{
    TestDir dir;
    // Records 1 to 119 fill the first list and 120 opens the second, so the printed range runs
    // exactly to the end of list 0.
    const measure::PageSet pages = MakePages(150, {120});
    const QString path = PrintPdf(dir, Input(pages, 0, 1, 119));
    const QString text = PdfText(path);

    const QRegularExpression pageCount(QStringLiteral("Pages:\\s+(\\d+)"));
    // Without a match the captured text is empty and toInt gives 0, so unreadable pdfinfo output
    // fails at the next check.
    const int count = pageCount.match(PdfInfo(path)).captured(1).toInt();
    EXPECT_GT(count, 5); // 119 records of five lines, about sixty rows a page
    for (int p = 1; p <= count; ++p)
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1").arg(p))) << p;
    EXPECT_FALSE(text.contains(QStringLiteral("Page %1").arg(count + 1)));
    // Equality with the page count, not mere presence, shows that title, date and column heads
    // stand once on every page.
    EXPECT_EQ(text.count(QStringLiteral("4-Channel Korvalen - Lake survey Report: Table")), count);
    EXPECT_EQ(text.count(QStringLiteral("05-Mar-2026")), count);
    EXPECT_EQ(
        text.count(QRegularExpression(QStringLiteral("Chan 1\\s+Chan 2\\s+Chan 3\\s+Chan 4"))),
        count);

    EXPECT_TRUE(
        text.contains(QRegularExpression(QStringLiteral("Electrode\\s+:\\s+Ca\\s+H \\(pH\\)"))));
    // The file's own "Channel :" line is not printed; the "Chan 1" to "Chan 4" heads counted above
    // take its place.
    EXPECT_FALSE(text.contains(QStringLiteral("Channel :")));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Record 1\\s+At\\s+09:07:03"))));
    EXPECT_TRUE(
        text.contains(QRegularExpression(QStringLiteral("mV\\s+34\\.0\\s+59\\.0\\s+NA\\s+NA"))));
    // Both sides of the range's end: note 119 is the last one printed, and note 120 belongs to the
    // next list.
    EXPECT_TRUE(text.contains(QStringLiteral("note 119")));
    EXPECT_FALSE(text.contains(QStringLiteral("note 120")));
}

TEST(TablePdf, PaperFollowsTheLocaleWhileDatesStayEnglish)
{
    const struct
    {
        QLocale locale;
        const char *paper;
    } cases[] = {{QLocale(QLocale::German, QLocale::Germany), "(A4)"},
                 {QLocale(QLocale::English, QLocale::UnitedStates), "(letter)"}};
    // A default-constructed QLocale is the current default. It is kept here and set again at the
    // end, since the default is shared by the whole process and would otherwise reach later tests.
    const QLocale before;
    const measure::PageSet pages = MakePages(3);
    for (const auto &c : cases) {
        // This has to come before PrintPdf, because the job is given no paper size and the locale
        // in force decides between A4 and letter.
        QLocale::setDefault(c.locale);
        TestDir dir;
        const QString path = PrintPdf(dir, Input(pages, 0, 1, 3));
        EXPECT_TRUE(PdfInfo(path).contains(QLatin1String(c.paper))) << c.paper;
        // Input makes its date after the default has changed, so month names taken from the locale
        // would show up in the German case.
        EXPECT_TRUE(PdfText(path).contains(QStringLiteral("05-Mar-2026"))) << c.paper;
    }
    QLocale::setDefault(before);
}

// A head as the writer makes it (15-character label, 12-character fields), with the widest
// texts it holds; one row carries a field of a foreign hand, longer than the writer's.
measure::PageSet WideHead(int channels)
{
    // Builds one head line: the label padded to 15 characters, then a tab and a field per channel,
    // padded or cut to 12. A %1 in the field becomes the channel number, so "WX-%1-MMMMMMM" gives
    // WX-1-MMMMMMM, exactly 12 characters. "NH4 (Ammonium)" has 14 and loses its last two. The
    // test for %1 keeps arg away from texts with no place for a number.
    auto row = [channels](const char *label, const QString &field) {
        QString line = QStringLiteral("%1").arg(QLatin1String(label), -15);
        for (int c = 1; c <= channels; ++c)
            line += QLatin1Char('\t') +
                    QStringLiteral("%1")
                        .arg(field.contains(QLatin1String("%1")) ? field.arg(c) : field, -12)
                        .left(12);
        return line.toLatin1();
    };
    measure::PageSet pages;
    measure::Page &page = pages.At(0);
    const QByteArray dashes(150, '-');
    page.Append(dashes);
    page.Append(row("Electrode   :", QStringLiteral("NH4 (Ammonium)")));
    page.Append(row("Serial No.  :", QStringLiteral("WX-%1-MMMMMMM")));
    QByteArray foreign = row("Ref. S/N    :", QStringLiteral("R%1"));
    // Done after row has returned, as row would cut the text to 12 characters. The pattern is R1
    // with its padding, so only channel 1 gets the 26-character field.
    foreign.replace("R1          ", "THIS-FIELD-IS-FAR-TOO-LONG");
    page.Append(foreign);
    page.Append("Calibration Info.");
    page.Append(row("Date :", QStringLiteral("04.Mar.2026")));
    page.Append(row("Slope 1:", QStringLiteral("1.234568E+07")));
    page.Append(dashes);
    page.Append("Record 1\tAt\t09:07:03 05.Mar.2026");
    page.Append("Comment:\toffset checked, buffer refilled");
    page.Append(row("mV", QStringLiteral("-1234.567")));
    page.Append(dashes);
    return pages;
}

TEST(TablePdf, FieldsStandApartInsideTheMarginsAndExtractAsTyped)
{
    for (const int channels : {4, 8}) {
        SCOPED_TRACE(channels);
        TestDir dir;
        const measure::PageSet pages = WideHead(channels);
        TableInput input = Input(pages, 0, 1, 1);
        // The page set and the input must agree on the number of channels; Input set four.
        input.ChannelCount = channels;
        const QString path = PrintPdf(dir, input);
        const PdfBoxes boxes = test::PdfWordBoxes(path);

        ExpectInsideTheMargins(boxes);
        ExpectWordsApart(boxes);
        // Counts whole words. One per channel means that no column lost its text or ran together
        // with a neighbour.
        const auto count = [&boxes](const QString &text) {
            return std::count_if(boxes.Words.cbegin(), boxes.Words.cend(),
                                 [&text](const test::PdfWord &w) { return w.Text == text; });
        };
        EXPECT_EQ(count(QStringLiteral("04.Mar.2026")), channels);
        EXPECT_EQ(count(QStringLiteral("1.234568E+07")), channels);
        // The electrode name as cut to 12 characters, "NH4 (Ammoniu", is split at its blank, so
        // this is its second word.
        EXPECT_EQ(count(QStringLiteral("(Ammoniu")), channels);
        EXPECT_EQ(count(QStringLiteral("Chan")), channels);
        for (int c = 1; c <= channels; ++c)
            EXPECT_TRUE(HasWord(boxes, QStringLiteral("WX-%1-MMMMMMM").arg(c))) << c;
        // The neighbour of the overlong field still stands whole.
        EXPECT_TRUE(HasWord(boxes, QStringLiteral("R2")));
        // Too long for the room before the next field: cut, and the cut shows.
        EXPECT_FALSE(test::PdfText(path).contains(QStringLiteral("FAR-TOO-LONG")));
        EXPECT_TRUE(
            test::PdfText(path).contains(QRegularExpression(QStringLiteral("THIS-\\S*\u2026"))));
        for (const char *word : {"offset", "buffer", "refilled", "Table"})
            EXPECT_TRUE(HasWord(boxes, QLatin1String(word))) << word;
    }
}

TEST(PdfFile, InAVanishedFolderIsToldAndLeavesNothing)
{
    TestDir dir;
    const QString path = dir.File(QStringLiteral("gone/run1.pdf"));
    // The folder "gone" is never made, so opening the file fails. The bytes are written as they
    // are, so a bare PDF signature is enough content here.
    EXPECT_EQ(WritePdfFile(path, QByteArrayLiteral("%PDF-1.4")),
              QStringLiteral("The PDF file %1 could not be written: No such file or directory.")
                  .arg(path));
    EXPECT_EQ(TestDir::EntryNames(dir.Path(), QDir::Files), QStringList());
}

TEST(PdfFile, OnAFullDiskIsToldAndLeavesNoHalfFile)
{
    TestDir dir;
    // Declared after dir and therefore destroyed before it, while the folder holding the mount
    // point still exists.
    const SmallDisk small(dir.File(QStringLiteral("disk")));
    if (!small.Mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    const QString disk = small.Path();
    // The test needs a disk that takes these 56 KiB but not the 32 KiB that follow, 88 KiB
    // together.
    TestDir::WriteBytes(disk + QStringLiteral("/filler"), QByteArray(56 * 1024, 'x'));
    const QString path = disk + QStringLiteral("/run1.pdf");

    const QString message = WritePdfFile(path, QByteArray(32 * 1024, '%'));
    const QStringList left = TestDir::EntryNames(disk, QDir::Files);
    EXPECT_EQ(
        message,
        QStringLiteral("The PDF file %1 could not be written: No space left on device.").arg(path));
    // Only the filler may remain: what was written of the PDF before the disk filled up has to be
    // gone again.
    EXPECT_EQ(left, QStringList{QStringLiteral("filler")});
}

} // namespace
} // namespace korvalen::printing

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

namespace korvalen::printing {
namespace {

using test::MakePages;
using test::PdfInfo;
using test::PdfText;
using test::SmallDisk;
using test::TestDir;

TableInput Input(const report::PageSet &pages, int page, qint64 from, qint64 to)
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
    const report::PageSet pages = MakePages(150, {120});
    const QString path = PrintPdf(dir, Input(pages, 0, 1, 119));
    const QString text = PdfText(path);

    const QRegularExpression pageCount(QStringLiteral("Pages:\\s+(\\d+)"));
    const int count = pageCount.match(PdfInfo(path)).captured(1).toInt();
    EXPECT_GT(count, 5); // 119 records of five lines, about sixty rows a page
    for (int p = 1; p <= count; ++p)
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1").arg(p))) << p;
    EXPECT_FALSE(text.contains(QStringLiteral("Page %1").arg(count + 1)));
    EXPECT_EQ(text.count(QStringLiteral("4-Channel Korvalen - Lake survey Report: Table")), count);
    EXPECT_EQ(text.count(QStringLiteral("05-Mar-2026")), count);
    EXPECT_EQ(
        text.count(QRegularExpression(QStringLiteral("Chan 1\\s+Chan 2\\s+Chan 3\\s+Chan 4"))),
        count);

    EXPECT_TRUE(
        text.contains(QRegularExpression(QStringLiteral("Electrode\\s+:\\s+Ca\\s+H \\(pH\\)"))));
    EXPECT_FALSE(text.contains(QStringLiteral("Channel :")));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Record 1\\s+At\\s+09:07:03"))));
    EXPECT_TRUE(
        text.contains(QRegularExpression(QStringLiteral("mV\\s+34\\.0\\s+59\\.0\\s+NA\\s+NA"))));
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
    const QLocale before;
    const report::PageSet pages = MakePages(3);
    for (const auto &c : cases) {
        QLocale::setDefault(c.locale);
        TestDir dir;
        const QString path = PrintPdf(dir, Input(pages, 0, 1, 3));
        EXPECT_TRUE(PdfInfo(path).contains(QLatin1String(c.paper))) << c.paper;
        EXPECT_TRUE(PdfText(path).contains(QStringLiteral("05-Mar-2026"))) << c.paper;
    }
    QLocale::setDefault(before);
}

TEST(PdfFile, InAVanishedFolderIsToldAndLeavesNothing)
{
    TestDir dir;
    const QString path = dir.File(QStringLiteral("gone/run1.pdf"));
    EXPECT_EQ(WritePdfFile(path, QByteArrayLiteral("%PDF-1.4")),
              QStringLiteral("The PDF file %1 could not be written: No such file or directory.")
                  .arg(path));
    EXPECT_EQ(TestDir::EntryNames(dir.Path(), QDir::Files), QStringList());
}

TEST(PdfFile, OnAFullDiskIsToldAndLeavesNoHalfFile)
{
    TestDir dir;
    const SmallDisk small(dir.File(QStringLiteral("disk")));
    if (!small.Mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    const QString disk = small.Path();
    TestDir::WriteBytes(disk + QStringLiteral("/filler"), QByteArray(56 * 1024, 'x'));
    const QString path = disk + QStringLiteral("/run1.pdf");

    const QString message = WritePdfFile(path, QByteArray(32 * 1024, '%'));
    const QStringList left = TestDir::EntryNames(disk, QDir::Files);
    EXPECT_EQ(
        message,
        QStringLiteral("The PDF file %1 could not be written: No space left on device.").arg(path));
    EXPECT_EQ(left, QStringList{QStringLiteral("filler")});
}

} // namespace
} // namespace korvalen::printing

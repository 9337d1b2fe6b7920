// What the report window puts out, through the real window and dialogs: "&Print..." as a text
// table and as a graph into PDF files (read back with pdftotext), the screen chart after a
// graph print, and "&Export CSV..." of the shown file and of the recorded one.
#include "ReportWindowFixture.h"

#include "printing/PrintFixtures.h"
#include "printing/frmPrint.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include <algorithm>

namespace korvalen::test {
namespace {

struct PdfWord
{
    QString Text;
    QRectF Box;
};
struct PdfWords
{
    QRectF Page; // of the first page
    QList<PdfWord> Words;
};

// The words of a PDF with their boxes, in points, as pdftotext finds them.
PdfWords WordsOf(const QString &pdf)
{
    const QString html = RunPoppler(QStringLiteral("pdftotext"),
                                    {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    PdfWords words;
    const QRegularExpression page(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\""));
    if (const QRegularExpressionMatch m = page.match(html); m.hasMatch())
        words.Page = QRectF(0, 0, m.captured(1).toDouble(), m.captured(2).toDouble());
    const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                       "yMax=\"([0-9.]+)\">([^<]*)</word>"));
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        words.Words.append(
            {m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                   QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}

class ReportOutputTest : public ReportWindowTest
{
protected:
    // "&Print..." into `pdf`: `graph` or text, records from..to (0 for all the list's).
    void PrintToPdf(const QString &pdf, bool graph, int from = 0, int to = 0)
    {
        messages.FileAnswers.push_back(pdf);
        bool seen = false;
        OnModal<printing::frmPrint>([&](printing::frmPrint *dialog) {
            seen = true;
            EXPECT_FALSE(report->isEnabled()) << "the report waits while the dialog is open";
            EXPECT_TRUE(dialog->isEnabled());
            const auto child = [dialog](const char *name) {
                return dialog->findChild<QWidget *>(QLatin1String(name));
            };
            auto *printer = static_cast<QComboBox *>(child("cboPrinter"));
            printer->setCurrentIndex(printer->findText(printing::PdfFileChoice));
            static_cast<QRadioButton *>(child(graph ? "optPrintOpt0" : "optPrintOpt1"))->click();
            if (from == 0) {
                static_cast<QRadioButton *>(child("optRange0"))->click();
            } else {
                static_cast<QLineEdit *>(child("txtRange0"))->setText(QString::number(from));
                static_cast<QLineEdit *>(child("txtRange1"))->setText(QString::number(to));
            }
            static_cast<QPushButton *>(child("cmdPrint0"))->click();
        });
        report->mnuFile(5)->trigger();
        EXPECT_TRUE(seen);
        EXPECT_TRUE(report->isEnabled());
        EXPECT_EQ(report->BusyWindow(), nullptr);
    }

    // "&Export CSV..." into `csv`, to its end; the CSV file's rows.
    QList<QByteArray> ExportTo(const QString &csv)
    {
        messages.FileAnswers.push_back(csv);
        report->mnuFile(6)->trigger();
        EXPECT_TRUE(report->CsvExport().Running());
        EXPECT_TRUE(QTest::qWaitFor([this] { return !report->CsvExport().Running(); }, 30000));
        QList<QByteArray> rows = TestDir::ReadBytes(csv).split('\n');
        if (!rows.isEmpty() && rows.last().isEmpty())
            rows.removeLast();
        return rows;
    }
};

TEST_F(ReportOutputTest, PrintsTheListAsATableIntoAPdfFile)
{
    Make();
    Open(Write(QStringLiteral("run.4ch"), 60));
    report->TabStrip()->setCurrentIndex(1);
    const QString pdf = dir.File(QStringLiteral("table.pdf"));
    PrintToPdf(pdf, false);
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("4-Channel Korvalen - Generated Report: Table")));
    EXPECT_TRUE(text.contains(QStringLiteral("Record 1")));
    EXPECT_TRUE(text.contains(QStringLiteral("Record 60")));
    EXPECT_TRUE(text.contains(QStringLiteral("Chan 4")));
}

TEST_F(ReportOutputTest, PrintsTheGraphIntoAPdfFileAndTheScreenKeepsThePrintedRecords)
{
    Make();
    Open(Write(QStringLiteral("run.4ch"), 60));
    ASSERT_EQ(Chart().ChartBase, 0);
    const QString pdf = dir.File(QStringLiteral("graph.pdf"));
    PrintToPdf(pdf, true, 11, 30);
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("4-Channel Korvalen - Generated Report: Graphic")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Ch. 3")));
    // Regression: texts sized in points were sized again for the printer's resolution, and the
    // point labels came out many times too large. Every text is small and on the page.
    const PdfWords words = WordsOf(pdf);
    ASSERT_GT(words.Page.height(), 0);
    for (const QString &word : {QStringLiteral("Point"), QStringLiteral("11"), QStringLiteral("30"),
                                QStringLiteral("Korvalen")}) {
        const auto found = std::find_if(words.Words.begin(), words.Words.end(),
                                        [&](const PdfWord &w) { return w.Text == word; });
        ASSERT_NE(found, words.Words.end()) << word.toStdString();
        // The height of a line of text, across it (the point labels stand upright).
        EXPECT_LT(std::min(found->Box.width(), found->Box.height()), words.Page.height() / 30)
            << word.toStdString();
        EXPECT_TRUE(words.Page.contains(found->Box)) << word.toStdString();
    }

    // The screen shows the printed records 11..30, on 50 points, until the next refill.
    EXPECT_EQ(Chart().NumPoints(), 50);
    EXPECT_EQ(Chart().ChartBase, 10);
    EXPECT_EQ(Chart().Labels.first(), QStringLiteral("11"));
    EXPECT_EQ(Series(1)->count(), 20);
    EXPECT_EQ(Series(1)->at(0).x(), 1);
    EXPECT_EQ(report->Graph()->Chart()->chart()->title(),
              QStringLiteral("4-Channel Korvalen - Generated Report: Graphic"));
    report->Graph()->HScroll()->setValue(55);
    EXPECT_EQ(Chart().ChartBase, 5);
    EXPECT_EQ(Series(1)->count(), 50);
}

TEST_F(ReportOutputTest, ExportsTheShownFileAsCsvAndFlushesTheRecordedOneFirst)
{
    Make();
    Open(Write(QStringLiteral("run.4ch"), 60));
    QList<QByteArray> rows = ExportTo(dir.File(QStringLiteral("run.csv")));
    ASSERT_EQ(rows.size(), 61);
    EXPECT_TRUE(rows[0].startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(rows[60].startsWith("60,"));
    const FileDialogRequest &asked = messages.Dialogs.last();
    EXPECT_EQ(asked.title, QStringLiteral("Save CSV As"));
    EXPECT_EQ(asked.initialName, QStringLiteral("run.csv"));
    EXPECT_EQ(report->lblStatus()->text(), QStringLiteral("Ready"));
    EXPECT_EQ(flushes, 0);

    // The recorded file: the two records still in the temporary file go in first.
    Open(Record(10, 0));
    TestDir::WriteBytes(state->Recording.TempFileName,
                        generated::RecordBytes(11, {}) + generated::RecordBytes(12, {}));
    state->Recording.UnflushedRecords = true;
    rows = ExportTo(dir.File(QStringLiteral("rec.csv")));
    EXPECT_EQ(flushes, 1);
    ASSERT_EQ(rows.size(), 13);
    EXPECT_TRUE(rows[12].startsWith("12,"));
    // The list shows them after "Update &Now".
    EXPECT_TRUE(state->Recording.UnflushedRecords);
}

} // namespace
} // namespace korvalen::test

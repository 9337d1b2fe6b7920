// Report pages as the loader leaves them (page 0: the head from the file's third line on, then
// record blocks; a page ends after a record's separator), and the text of a PDF read back with
// pdftotext.
#pragma once

#include "measurefile/ReportPages.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include <ostream>

// Readable texts in the failures of comparisons.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace korvalen::test {

inline const QByteArray Dashes(150, '-');

// Four channels: a Ca electrode on sensor 1 and a pH electrode; two empty channels.
inline void AppendHead(measure::Page &page)
{
    for (const char *line :
         {"", "Channel :      \tChan 1      \tChan 2      \tChan 3      \tChan 4",
          "Electrode   :  \tCa          \tH (pH)      \tNone        \tNone",
          "Temp. Sens. :  \t1           \tN/A         \tN/A         \tN/A", ""}) {
        page.Append(*line ? QByteArrayView(line) : QByteArrayView(Dashes));
    }
}

// Record n: its first line, its comment, two value rows and the separator after it.
inline void AppendRecord(measure::Page &page, int n)
{
    page.Append("Record " + QByteArray::number(n) + "\tAt\t09:07:03 05.Mar.2026");
    page.Append("Comment:\tnote " + QByteArray::number(n));
    page.Append("mV             \t34.0        \t59.0        \tNA          \tNA");
    page.Append("pH             \tN/A         \t6.00        \tNA          \tNA");
    page.Append(Dashes);
}

// Records 1..records; each number in `pageStarts` begins a new page with that record.
inline measure::PageSet MakePages(int records, std::initializer_list<int> pageStarts = {})
{
    measure::PageSet pages;
    AppendHead(pages.At(0));
    for (int n = 1; n <= records; ++n) {
        if (std::find(pageStarts.begin(), pageStarts.end(), n) != pageStarts.end())
            pages.AddPage();
        AppendRecord(pages.Last(), n);
    }
    return pages;
}

// The text of a PDF, as pdftotext lays it out; fails the test when the tool is missing.
inline QString RunPoppler(const QString &tool, const QStringList &arguments)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) {
        ADD_FAILURE() << tool.toStdString() << " not found: install poppler-utils";
        return QString();
    }
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline QString PdfText(const QString &path)
{
    return RunPoppler(QStringLiteral("pdftotext"),
                      {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

// A word of a PDF with its box in points, as pdftotext -bbox reports it.
struct PdfWord
{
    QString Text;
    int Page = 0; // from 1
    double XMin = 0.0;
    double YMin = 0.0;
    double XMax = 0.0;
    double YMax = 0.0;
};

struct PdfBoxes
{
    double PageWidth = 0.0; // of the first page, in points
    double PageHeight = 0.0;
    QList<PdfWord> Words;
};

inline PdfBoxes PdfWordBoxes(const QString &path)
{
    const QString html = RunPoppler(QStringLiteral("pdftotext"),
                                    {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    PdfBoxes boxes;
    static const QRegularExpression pageOrWord(QStringLiteral(
        R"re(<page width="([\d.]+)" height="([\d.]+)">|)re"
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    int page = 0;
    for (const QRegularExpressionMatch &m : pageOrWord.globalMatch(html)) {
        if (m.capturedLength(1) > 0) {
            if (++page == 1) {
                boxes.PageWidth = m.captured(1).toDouble();
                boxes.PageHeight = m.captured(2).toDouble();
            }
            continue;
        }
        QString text = m.captured(7);
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        boxes.Words.append({text, page, m.captured(3).toDouble(), m.captured(4).toDouble(),
                            m.captured(5).toDouble(), m.captured(6).toDouble()});
    }
    return boxes;
}

// Words of one printed line, left to right, must not touch.
inline void ExpectWordsApart(const PdfBoxes &boxes)
{
    for (const PdfWord &a : boxes.Words) {
        for (const PdfWord &b : boxes.Words) {
            if (&a == &b || a.Page != b.Page || a.XMin > b.XMin || std::abs(a.YMax - b.YMax) > 1.0)
                continue;
            EXPECT_LT(a.XMax, b.XMin)
                << a.Text.toStdString() << " runs into " << b.Text.toStdString();
        }
    }
}

// 10 mm margins on every side, with half a point for rounding.
inline void ExpectInsideTheMargins(const PdfBoxes &boxes)
{
    const double margin = 10.0 / 25.4 * 72.0 - 0.5;
    ASSERT_GT(boxes.PageWidth, 500.0);
    for (const PdfWord &w : boxes.Words) {
        EXPECT_GE(w.XMin, margin) << w.Text.toStdString();
        EXPECT_LE(w.XMax, boxes.PageWidth - margin) << w.Text.toStdString();
    }
}

inline bool HasWord(const PdfBoxes &boxes, const QString &text)
{
    return std::any_of(boxes.Words.cbegin(), boxes.Words.cend(),
                       [&text](const PdfWord &w) { return w.Text == text; });
}

inline QString PdfInfo(const QString &path)
{
    return RunPoppler(QStringLiteral("pdfinfo"), {path});
}

inline QString PdfText(const QByteArray &bytes)
{
    QTemporaryFile file;
    if (!file.open())
        return QString();
    file.write(bytes);
    file.flush();
    return PdfText(file.fileName());
}

} // namespace korvalen::test

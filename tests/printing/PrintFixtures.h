// Report pages as the loader leaves them (page 0: the head from the file's third line on, then
// record blocks; a page ends after a record's separator), and the text of a PDF read back with
// pdftotext.
#pragma once

#include "report/ReportPages.h"

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <algorithm>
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
inline void AppendHead(report::Page &page)
{
    for (const char *line :
         {"", "Channel :      \tChan 1      \tChan 2      \tChan 3      \tChan 4",
          "Electrode   :  \tCa          \tH (pH)      \tNone        \tNone",
          "Temp. Sens. :  \t1           \tN/A         \tN/A         \tN/A", ""}) {
        page.Append(*line ? QByteArrayView(line) : QByteArrayView(Dashes));
    }
}

// Record n: its first line, its comment, two value rows and the separator after it.
inline void AppendRecord(report::Page &page, int n)
{
    page.Append("Record " + QByteArray::number(n) + "\tAt\t09:07:03 05.Mar.2026");
    page.Append("Comment:\tnote " + QByteArray::number(n));
    page.Append("mV             \t34.0        \t59.0        \tNA          \tNA");
    page.Append("pH             \tN/A         \t6.00        \tNA          \tNA");
    page.Append(Dashes);
}

// Records 1..records; each number in `pageStarts` begins a new page with that record.
inline report::PageSet MakePages(int records, std::initializer_list<int> pageStarts = {})
{
    report::PageSet pages;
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

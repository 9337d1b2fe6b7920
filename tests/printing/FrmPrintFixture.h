// The print dialog on a report of three list pages, with printers that print into memory,
// busy-window and chart hooks that record their calls, and a chart that draws a rectangle.
#pragma once

#include "printing/frmPrint.h"

#include "PrintFixtures.h"
#include "support/FakeClock.h"
#include "support/FakeMessages.h"
#include "support/TestDir.h"

#include <QBuffer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace korvalen::test {

// One entry per job the dialog opens. FakePrinters::Open fills the first three fields, the
// MemoryJob constructor adds the area, and Finish adds the PDF, so Pdf stays empty for a job that
// was never finished.
struct OpenedJob
{
    QString Printer;
    QString Document;
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    QByteArray Pdf; // what the printer got, once the job has finished
    QRect Area;     // the device's area
};

// Stands in for the installed printers. Jobs keeps what each print produced after the job object
// itself is gone, so tests can inspect it once the dialog has closed.
class FakePrinters final : public printing::PrinterSeam
{
public:
    QString DefaultPrinter() const override { return Default; }
    QStringList Printers() const override { return All; }
    std::unique_ptr<printing::PrintJob> Open(const QString &printer, const QString &document,
                                             QPageLayout::Orientation orientation) override;

    QString Default;
    QStringList All;
    // Handed back unchanged for every job. Tests of prints that succeed leave it empty.
    QString Failure; // what Finish answers
    QList<OpenedJob> Jobs;
};

// Draws into a PDF held in memory. It refers to its OpenedJob by index, because a later append to
// Jobs may move the entries and leave a stored reference dangling.
class MemoryJob final : public printing::PrintJob
{
public:
    MemoryJob(FakePrinters &printers, qsizetype index)
        : printers_(printers)
        , index_(index)
        , buffer_(&bytes_)
        , writer_(&buffer_)
    {
        // The buffer must be open before a painter begins on the writer. The orientation is set
        // before width and height are read, since turning the page swaps them.
        buffer_.open(QIODevice::WriteOnly);
        writer_.setPageOrientation(printers.Jobs[index].Orientation);
        printers.Jobs[index].Area = QRect(0, 0, writer_.width(), writer_.height());
    }
    QPagedPaintDevice &Device() override { return writer_; }
    QString Finish() override
    {
        // A PDF is complete only after the painter on the writer has ended, so the caller must end
        // painting before it calls Finish.
        printers_.Jobs[index_].Pdf = bytes_;
        return printers_.Failure;
    }

private:
    FakePrinters &printers_;
    qsizetype index_;
    // The order of these three members matters: the buffer wraps the bytes and the writer wraps
    // the buffer. Members are built in this order and destroyed in reverse, so the writer never
    // outlives what it writes to.
    QByteArray bytes_;
    QBuffer buffer_;
    QPdfWriter writer_;
};

// Defined below MemoryJob because make_unique needs the complete class. The entry is appended
// first, as the MemoryJob constructor reads and writes Jobs[index]; the first job gets index 0.
inline std::unique_ptr<printing::PrintJob> FakePrinters::Open(const QString &printer,
                                                              const QString &document,
                                                              QPageLayout::Orientation orientation)
{
    Jobs.append({printer, document, orientation, {}, {}});
    return std::make_unique<MemoryJob>(*this, Jobs.size() - 1);
}

class FrmPrintTest : public testing::Test
{
public:
    void SetUp() override
    {
        // Lists 1..3 hold records 1..200, 201..300 and 301..400.
        pages = MakePages(400, {201, 301});
        // Page numbers count from 0: the text view is on list 3 (records 301 to 400) and the graph
        // on list 1 (records 1 to 200).
        report.Pages = &pages;
        report.TextPage = 2;
        report.GraphPage = 0;
        report.ReportPath = dir.File(QStringLiteral("run1.4ch"));
        printers.Default = QStringLiteral("Lab B");
        printers.All = {QStringLiteral("Lab A"), QStringLiteral("Lab B")};
        hooks.ShowBusy = [this](const QString &text) {
            calls.append(QStringLiteral("busy ") + text);
        };
        hooks.CloseBusy = [this] { calls.append(QStringLiteral("close busy")); };
    }
    // Runs before the fixture's members are destroyed, so the dialog goes before the report,
    // messages, clock and printers it was given. If a test has already deleted the dialog, the
    // pointer is null and the delete does nothing.
    void TearDown() override { delete dialog.data(); }

    // Call it before Open. The number of sets times the number of records gives the points to
    // plot, so with the 200 records of list 1, 7 sets make 1,400 points and 8 make 1,600.
    void WireGraph(int sets)
    {
        hooks.GraphSets = sets;
        hooks.FillGraphForPrint = [this](qint64 from, qint64 to, const QString &title) {
            calls.append(QStringLiteral("fill %1..%2 %3").arg(from).arg(to).arg(title));
        };
        hooks.RenderGraph = [this](QPainter &painter, const QRect &target) {
            // Kept so that a test can compare the target with the area of the job's device. The
            // text drawn below lets it find the chart in the PDF.
            rendered = target;
            painter.drawRect(target.adjusted(100, 100, -100, -100));
            painter.drawText(target.center(), QStringLiteral("fake chart"));
            calls.append(QStringLiteral("render"));
        };
        hooks.RestoreGraph = [this] { calls.append(QStringLiteral("restore")); };
    }

    // Shows the dialog without blocking, so a test can work its controls directly. An earlier
    // dialog is not deleted here: a test that opens several deletes each one before the next call.
    printing::frmPrint *Open(int channelCount = 4)
    {
        dialog = new printing::frmPrint(report, channelCount, QStringLiteral("Lake survey"),
                                        messages, clock, hooks, nullptr, &printers);
        dialog->show();
        return dialog;
    }

    // Finds a control by type and object name. A wrong name or type fails the test with the name
    // in the message, and null is returned.
    template <typename T> T *Get(const QString &name) const
    {
        T *child = dialog->findChild<T *>(name);
        EXPECT_NE(child, nullptr) << name.toStdString();
        return child;
    }
    // Box 0 is the From record and box 1 the To record.
    QLineEdit *Box(int i) const { return Get<QLineEdit>(QStringLiteral("txtRange%1").arg(i)); }
    // Option 0 prints the whole list; option 1 prints the records entered in the boxes.
    QRadioButton *RangeOption(int i) const
    {
        return Get<QRadioButton>(QStringLiteral("optRange%1").arg(i));
    }
    // Option 0 prints the graph and option 1 the text table.
    QRadioButton *WhatOption(int i) const
    {
        return Get<QRadioButton>(QStringLiteral("optPrintOpt%1").arg(i));
    }
    QComboBox *List() const { return Get<QComboBox>(QStringLiteral("cboList")); }
    QComboBox *Printer() const { return Get<QComboBox>(QStringLiteral("cboPrinter")); }
    QString RangeLabel(int i) const
    {
        return Get<QLabel>(QStringLiteral("lblRange%1").arg(i))->text();
    }
    // The click runs the whole print before it returns, so results can be checked on the next
    // line.
    void Ok() const { Get<QPushButton>(QStringLiteral("cmdPrint0"))->click(); }
    void Range(const char *from, const char *to) const
    {
        Box(0)->setText(QLatin1String(from));
        Box(1)->setText(QLatin1String(to));
    }
    // True only for a dialog that was accepted and hidden. The dialog object must still exist.
    bool Closed() const { return !dialog->isVisible() && dialog->result() == QDialog::Accepted; }

    TestDir dir;
    FakeMessages messages;
    FakeClock clock;
    FakePrinters printers;
    measure::PageSet pages;
    printing::ReportPrintInput report;
    printing::PrintHooks hooks;
    QStringList calls;
    QRect rendered;
    // Becomes null by itself when the dialog is deleted, which lets a test detect that and keeps
    // TearDown from deleting twice.
    QPointer<printing::frmPrint> dialog;
};

} // namespace korvalen::test

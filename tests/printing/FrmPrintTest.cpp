// The print dialog driven through its controls: opening, the options, the range checks, and
// prints on a printer, into a PDF file and of the chart.
#include "FrmPrintFixture.h"

#include "printing/SystemPrinters.h"
#include "support/Contrast.h"

#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>

namespace korvalen {
namespace {

using test::FrmPrintTest;
using test::PdfText;

// The list in front depends on the view shown: without the graph it is TextPage 2, records 301 to
// 400; with the graph it is GraphPage 0, records 1 to 200.
TEST_F(FrmPrintTest, OpensOnTheListInFrontWithRecordsAndTextChosen)
{
    const struct
    {
        bool graphShown;
        int list;
        const char *first;
        const char *last;
    } cases[] = {{false, 2, "301", "400"}, {true, 0, "1", "200"}};
    for (const auto &c : cases) {
        hooks.GraphShown = c.graphShown;
        Open();
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Print Current Report"));
        ASSERT_EQ(List()->count(), 3);
        EXPECT_EQ(List()->itemText(2), QStringLiteral("List 3"));
        EXPECT_EQ(List()->currentIndex(), c.list);
        EXPECT_EQ(RangeLabel(0), QLatin1String(c.first));
        EXPECT_EQ(RangeLabel(1), QLatin1String(c.last));
        EXPECT_TRUE(RangeOption(1)->isChecked());
        EXPECT_TRUE(WhatOption(1)->isChecked());
        EXPECT_TRUE(Box(0)->isEnabled());
        EXPECT_TRUE(Box(0)->text().isEmpty());
        EXPECT_EQ(dialog->focusWidget(), Box(0));
        // Open does not free the previous dialog, so each round removes its own.
        delete dialog.data();
    }
}

// The dialog opens on list 3, so index 0 after the click shows that choosing the graph moved it to
// the graph's list. Choosing text again gives the list choice back.
TEST_F(FrmPrintTest, GraphTakesTheGraphListAndLocksTheListChoice)
{
    Open();
    WhatOption(0)->click();
    EXPECT_EQ(List()->currentIndex(), 0);
    EXPECT_EQ(RangeLabel(1), QStringLiteral("200"));
    for (const char *name : {"cboList", "lblList", "lblRange0", "lblRangeCaption1"})
        EXPECT_FALSE(Get<QWidget>(QLatin1String(name))->isEnabled()) << name;

    WhatOption(1)->click();
    for (const char *name : {"cboList", "lblList", "lblRange0", "lblRangeCaption1"})
        EXPECT_TRUE(Get<QWidget>(QLatin1String(name))->isEnabled()) << name;
    List()->setCurrentIndex(1);
    // Qt emits activated only when a user picks an entry, not for setCurrentIndex, so the test
    // sends it by hand.
    List()->activated(1);
    EXPECT_EQ(RangeLabel(0), QStringLiteral("201"));
    EXPECT_EQ(RangeLabel(1), QStringLiteral("300"));
}

TEST_F(FrmPrintTest, RangeOptionsEmptyTheBoxesAndTheBoxesTakeDigitsOnly)
{
    Open();
    // The letter, the minus, the space and the point are dropped, which leaves 1234. Backspace
    // must still get through the filter.
    QTest::keyClicks(Box(0), QStringLiteral("1a2-3 .4"));
    EXPECT_EQ(Box(0)->text(), QStringLiteral("1234"));
    QTest::keyClick(Box(0), Qt::Key_Backspace);
    EXPECT_EQ(Box(0)->text(), QStringLiteral("123"));

    RangeOption(0)->click();
    EXPECT_TRUE(Box(0)->text().isEmpty());
    EXPECT_FALSE(Box(0)->isEnabled());
    EXPECT_FALSE(Get<QLabel>(QStringLiteral("lblBox1"))->isEnabled());
    Box(1)->setFocus();
    // Going back to a record range must enable both boxes and put the cursor in From, ready for
    // typing.
    RangeOption(1)->click();
    EXPECT_TRUE(Box(1)->isEnabled());
    EXPECT_EQ(dialog->focusWidget(), Box(0));
}

// The list in front holds records 301 to 400. A start of 0 or an end before the start is an
// invalid range; 300 and 401 lie just outside either end of the list and are out of range.
TEST_F(FrmPrintTest, RangeFaultsAreToldWithTheFocusBackInFrom)
{
    const struct
    {
        const char *from;
        const char *to;
        const char *message;
    } cases[] = {{"0", "350", "Invalid range"},
                 {"350", "349", "Invalid range"},
                 {"300", "350", "Out of range"},
                 {"350", "401", "Out of range"}};
    Open();
    for (const auto &c : cases) {
        messages.Clear();
        Range(c.from, c.to);
        // The focus is put in To first, so finding it in From afterwards proves that the dialog
        // moved it.
        Box(1)->setFocus();
        Ok();
        ASSERT_EQ(messages.Shown.size(), 1) << c.from;
        EXPECT_EQ(messages.LastPrompt(), QLatin1String(c.message));
        EXPECT_EQ(messages.Shown[0].Codes, mb::Exclamation);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->focusWidget(), Box(0)) << c.from;
    }
    // A refused range must stop before the busy window opens and before any job reaches a printer.
    EXPECT_TRUE(printers.Jobs.isEmpty());
    EXPECT_TRUE(calls.isEmpty());
}

// The 8 sets of 200 records make 1,600 points, over the limit of 1,500. The dialog stays open and
// switches from the whole list to a record range, so that the user can enter fewer records.
TEST_F(FrmPrintTest, AGraphOfTooManyPointsIsRefusedAndRecordsBecomesTheChoice)
{
    WireGraph(8); // 8 sets × 200 records
    Open();
    WhatOption(0)->click();
    RangeOption(0)->click();
    Ok();
    EXPECT_EQ(messages.LastPrompt(),
              QStringLiteral("Too much record to print a graph (Max. 1500 points)"));
    EXPECT_TRUE(RangeOption(1)->isChecked());
    EXPECT_TRUE(Box(0)->isEnabled());
    EXPECT_EQ(dialog->focusWidget(), Box(0));
    // The refusal comes before the first hook: no busy window appears and the chart is not
    // refilled.
    EXPECT_TRUE(calls.isEmpty());
}

// The 7 sets of 200 records make 1,400 points, which is within the limit.
TEST_F(FrmPrintTest, GraphPrintFillsTheChartDrawsItOnALandscapePageAndRestoresIt)
{
    WireGraph(7); // 1,400 points
    Open();
    WhatOption(0)->click();
    RangeOption(0)->click();
    Ok();
    // Comparing the whole list checks the order as well: the chart is filled before it is drawn,
    // and restored before the busy window closes.
    EXPECT_EQ(calls, (QStringList{
                         "busy Please be patient, printing the report in graph...",
                         "fill 1..200 4-Channel Korvalen - Lake survey Report: Graphic",
                         "render",
                         "restore",
                         "close busy",
                     }));
    ASSERT_EQ(printers.Jobs.size(), 1);
    const test::OpenedJob &job = printers.Jobs[0];
    EXPECT_EQ(job.Printer, QStringLiteral("Lab B"));
    EXPECT_EQ(job.Orientation, QPageLayout::Landscape);
    // The chart gets the full area of the device. Area was measured after the page was turned, so
    // it must be wider than it is high.
    EXPECT_EQ(rendered, job.Area);
    EXPECT_GT(job.Area.width(), job.Area.height());
    EXPECT_TRUE(PdfText(job.Pdf).contains(QStringLiteral("fake chart")));
    EXPECT_TRUE(Closed());
}

// The default printer comes first and is not repeated among the others, so Lab A and Lab B with
// Lab B as default become Lab B, Lab A, PDF file. With no printers the PDF entry stands alone and
// is the one selected.
TEST_F(FrmPrintTest, PrinterListOffersTheDefaultPrinterTheOthersAndAPdfFile)
{
    const struct
    {
        const char *standard;
        QStringList all;
        QStringList offered;
    } cases[] = {{"", {}, {"PDF file"}},
                 {"Lab B", {"Lab A", "Lab B"}, {"Lab B", "Lab A", "PDF file"}}};
    for (const auto &c : cases) {
        printers.Default = QLatin1String(c.standard);
        printers.All = c.all;
        Open();
        QStringList offered;
        for (int i = 0; i < Printer()->count(); ++i)
            offered.append(Printer()->itemText(i));
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(Printer()->currentIndex(), 0);
        delete dialog.data();
    }
}

TEST_F(FrmPrintTest, TablePrintOnAPrinterUnderTheBusyWindow)
{
    Open();
    // The default, Lab B, is at index 0, so index 1 is Lab A.
    Printer()->setCurrentIndex(1);
    Range("330", "331");
    Ok();
    // A table print leaves the chart alone: only the busy window's two calls are recorded.
    EXPECT_EQ(calls, (QStringList{"busy Please be patient, printing the report in text...",
                                  "close busy"}));
    ASSERT_EQ(printers.Jobs.size(), 1);
    EXPECT_EQ(printers.Jobs[0].Printer, QStringLiteral("Lab A"));
    EXPECT_EQ(printers.Jobs[0].Document,
              QStringLiteral("4-Channel Korvalen - Lake survey Report: Table"));
    EXPECT_EQ(printers.Jobs[0].Orientation, QPageLayout::Portrait);
    const QString text = PdfText(printers.Jobs[0].Pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("05-Mar-2026")));
    EXPECT_TRUE(text.contains(QStringLiteral("Electrode")));
    // Both ends of the range are printed, and record 332 just after it is not.
    EXPECT_TRUE(text.contains(QStringLiteral("note 330")));
    EXPECT_TRUE(text.contains(QStringLiteral("note 331")));
    EXPECT_FALSE(text.contains(QStringLiteral("note 332")));
    EXPECT_TRUE(messages.Shown.isEmpty());
    EXPECT_TRUE(Closed());
}

// A 4-channel file shown in the 8-channel program has no channels 5 to 8 to head.
TEST_F(FrmPrintTest, TheTableHeadsOnlyTheChannelsOfTheShownFile)
{
    // The two counts are kept apart: the document title takes the 8 channels passed to Open, while
    // the table's headings follow the 4 channels of the file.
    report.FileChannels = 4;
    Open(8);
    Printer()->setCurrentIndex(1);
    Range("330", "331");
    Ok();
    ASSERT_EQ(printers.Jobs.size(), 1);
    EXPECT_EQ(printers.Jobs[0].Document,
              QStringLiteral("8-Channel Korvalen - Lake survey Report: Table"));
    const QString text = PdfText(printers.Jobs[0].Pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Chan 4")));
    EXPECT_FALSE(text.contains(QStringLiteral("Chan 5")));
    EXPECT_FALSE(text.contains(QStringLiteral("Chan 8")));
}

// A range fault keeps the dialog open for correction, but a failure reported by the job's Finish
// closes it with an accepted result, after the message is shown and the busy window is closed.
TEST_F(FrmPrintTest, APrinterThatFailsIsToldAndTheDialogCloses)
{
    printers.Failure = printing::PrintFailedMessage;
    Open();
    RangeOption(0)->click();
    Ok();
    EXPECT_EQ(messages.LastPrompt(), printing::PrintFailedMessage);
    EXPECT_EQ(messages.Shown.last().Codes, mb::Exclamation);
    EXPECT_EQ(calls.last(), QStringLiteral("close busy"));
    EXPECT_TRUE(Closed());
}

TEST_F(FrmPrintTest, PdfFileIsAskedForAfterTheChecksAndCancelReturnsToTheDialog)
{
    // With no printers the PDF file is the only choice and is already selected.
    printers.Default.clear();
    printers.All.clear();
    Open();
    EXPECT_EQ(Printer()->currentText(), QStringLiteral("PDF file"));
    // The start of 0 fails the range check, so the user must not be asked for a file name yet.
    Range("0", "350");
    Ok();
    EXPECT_TRUE(messages.Dialogs.isEmpty());

    Range("350", "351");
    // No file answer is queued, which counts as a cancel.
    Ok(); // cancelled
    ASSERT_EQ(messages.Dialogs.size(), 1);
    const FileDialogRequest &request = messages.Dialogs[0];
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.title, QStringLiteral("Save PDF As"));
    // The proposal comes from the report's path: its own folder, and run1.4ch turned into
    // run1.pdf.
    EXPECT_EQ(request.folder, dir.Path());
    EXPECT_EQ(request.initialName, QStringLiteral("run1.pdf"));
    EXPECT_EQ(request.defaultSuffix, QStringLiteral("pdf"));
    EXPECT_TRUE(request.confirmOverwrite);
    EXPECT_TRUE(dialog->isVisible());
    // A cancel goes back to the open dialog without having shown the busy window.
    EXPECT_TRUE(calls.isEmpty());

    // The answer has no suffix, and the file must still end up as lake.pdf.
    messages.FileAnswers.push_back(dir.File(QStringLiteral("lake")));
    Ok();
    const QString path = dir.File(QStringLiteral("lake.pdf"));
    EXPECT_TRUE(test::TestDir::ReadBytes(path).startsWith("%PDF"));
    EXPECT_TRUE(PdfText(path).contains(QStringLiteral("note 351")));
    // These are the opening and closing of the busy window for the one print that went through;
    // the refused and cancelled attempts added nothing.
    EXPECT_EQ(calls.size(), 2);
    EXPECT_TRUE(Closed());
}

TEST_F(FrmPrintTest, APdfThatCannotBeWrittenIsToldAndTheDialogCloses)
{
    printers.Default.clear();
    printers.All.clear();
    // The folder named gone is never created, so opening the file for writing fails.
    const QString path = dir.File(QStringLiteral("gone/lake.pdf"));
    messages.FileAnswers.push_back(path);
    Open();
    RangeOption(0)->click();
    Ok();
    EXPECT_EQ(messages.LastPrompt(),
              QStringLiteral("The PDF file %1 could not be written: No such file or directory.")
                  .arg(path));
    EXPECT_EQ(messages.Shown.last().Codes, mb::Exclamation);
    // The busy window must be closed after a failed write too, or it would stay up over the
    // report.
    EXPECT_EQ(calls.last(), QStringLiteral("close busy"));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(Closed());
}

TEST_F(FrmPrintTest, OpenedModallyItReturnsOnceThePrintIsDone)
{
    Open();
    // exec blocks until the dialog is done, so the clicks are queued beforehand and run inside its
    // event loop.
    QTimer::singleShot(0, dialog, [this] {
        RangeOption(0)->click();
        Ok();
    });
    // Ends the dialog after 10 seconds if the print never closes it. The result of -1 is not
    // Accepted, so the check below fails. Both timers are tied to the dialog and do not fire once
    // it is deleted.
    QTimer::singleShot(10000, dialog, [this] { dialog->done(-1); }); // rather than hang
    EXPECT_EQ(dialog->exec(), QDialog::Accepted);
    ASSERT_EQ(printers.Jobs.size(), 1);
    EXPECT_TRUE(PdfText(printers.Jobs[0].Pdf).contains(QStringLiteral("note 400")));
    EXPECT_EQ(calls.last(), QStringLiteral("close busy"));
}

// The dialog can be deleted while its own click handler is still running. After the busy window is
// up it must notice this, open no job, show no message and touch none of its own members.
TEST_F(FrmPrintTest, ClosedFromOutsideWhilePrintingItStopsQuietly)
{
    // The report closing with the dialog while the busy window is up.
    hooks.ShowBusy = [this](const QString &) {
        // Queued instead of deleting at once, so the deletion happens when events are handled
        // during the print. The lambda uses the fixture, which outlives the dialog.
        QTimer::singleShot(0, [this] { delete dialog.data(); });
    };
    Open();
    RangeOption(0)->click();
    Ok();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(printers.Jobs.isEmpty());
    // This test's ShowBusy records nothing, so the closing call is the only one expected. It must
    // come even though the dialog is gone.
    EXPECT_EQ(calls, QStringList{QStringLiteral("close busy")});
    EXPECT_TRUE(messages.Shown.isEmpty());
}

// Runs the fixture once for each desktop name in the parameter list.
class FrmPrintContrast : public FrmPrintTest, public testing::WithParamInterface<std::string>
{
};

TEST_P(FrmPrintContrast, EveryTextReadsOnLightAndDarkDesktops)
{
    // Set up before Open, so that the dialog is built under the colours being tested.
    const test::DesktopColours desktop(GetParam());
    Open();
    EXPECT_THAT(test::LowContrastTexts(dialog), testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Desktops, FrmPrintContrast, testing::ValuesIn(test::DesktopNames()),
                         test::DesktopTestName);

// Works without the fixture and passes no printer seam, so the dialog asks the system for its
// printers.
TEST(FrmPrintSystem, OffersTheInstalledPrintersAndAPdfFile)
{
    test::FakeMessages messages;
    test::FakeClock clock;
    const measure::PageSet pages;
    printing::ReportPrintInput report;
    report.Pages = &pages;
    printing::frmPrint dialog(report, 8, QString(), messages, clock, printing::PrintHooks{});
    const auto *list = dialog.findChild<QComboBox *>(QStringLiteral("cboPrinter"));
    ASSERT_NE(list, nullptr);
    // The expected list is built from the same system query, so the test holds on machines with
    // and without printers. The sizes are compared with ASSERT because the loop indexes both
    // lists.
    const QStringList expected = printing::PrinterChoices(printing::SystemPrinters());
    ASSERT_EQ(list->count(), expected.size());
    for (int i = 0; i < list->count(); ++i)
        EXPECT_EQ(list->itemText(i), expected[i]);
    EXPECT_EQ(list->itemText(list->count() - 1), QStringLiteral("PDF file"));
}

} // namespace
} // namespace korvalen

// The calibration summary offered as a PDF file on a machine without a printer.
#include "printing/SummaryPdf.h"

#include "calibration/SummaryPage.h"

#include "PrintFixtures.h"
#include "support/FakeMessages.h"
#include "support/TestDir.h"

#include <QFileInfo>
#include <QPrinterInfo>

#include <gtest/gtest.h>

namespace korvalen::printing {
namespace {

using test::FakeMessages;
using test::TestDir;

// The channel counts from 0, so 2 is shown as Channel 3. The two points fit the one slope: from 1
// to 10 ppm is one decade, and 39.6 - 10 gives 29.6 mV.
PrintInput CaOnChannel3()
{
    PrintInput in;
    in.ElectrodeType = QStringLiteral("Ca");
    in.Channel = 2;
    in.Calibration.CalibDate = QStringLiteral("10:11:12 01.Feb.2026");
    in.Calibration.CalibPointCount = 2;
    in.Calibration.CalibStandards = {1, 10};
    in.Calibration.CalibMilliVolts = {10, 39.6f};
    in.Calibration.CalibSlopes = {29.6f};
    return in;
}

// One set of messages serves three offers in a row, so the counts of questions and dialogs add up
// from step to step and the order of the calls matters.
TEST(SummaryPdf, NoDeclinesCancelReturnsAndAChosenFileGetsThePage)
{
    TestDir dir;
    const QString path = dir.File(QStringLiteral("ca.pdf"));
    FakeMessages messages;
    messages.Answers = {mb::No, mb::Yes, mb::Yes};
    // An empty name stands for a cancelled file dialog. There are two names for three answers
    // because the first offer is declined before a dialog opens.
    messages.FileAnswers = {QString(), path};

    OfferSummaryPdf(CaOnChannel3(), messages, dir.Path());
    ASSERT_EQ(messages.Shown.size(), 1);
    EXPECT_EQ(
        messages.LastPrompt(),
        QStringLiteral("No printer is available. Save the calibration summary as a PDF file?"));
    EXPECT_EQ(messages.Shown[0].Codes, mb::YesNo | mb::Question);
    // After No the file dialog must not appear at all.
    EXPECT_TRUE(messages.Dialogs.isEmpty());

    OfferSummaryPdf(CaOnChannel3(), messages, dir.Path()); // the file dialog cancelled
    ASSERT_EQ(messages.Dialogs.size(), 1);
    EXPECT_EQ(messages.Dialogs[0].title, QStringLiteral("Save PDF As"));
    EXPECT_EQ(messages.Dialogs[0].folder, dir.Path());
    EXPECT_EQ(messages.Dialogs[0].initialName, QStringLiteral("Calibration Summary Channel 3.pdf"));
    EXPECT_FALSE(QFileInfo::exists(path));

    OfferSummaryPdf(CaOnChannel3(), messages, dir.Path());
    // One question for each of the three offers; a failure message would make it four.
    EXPECT_EQ(messages.Shown.size(), 3); // the questions, and no failure
    const QString text = test::PdfText(path);
    for (const char *expected : {"Calibration Summary", "Channel 3", "Concentration(ppm)", "39.6"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected;
}

TEST(SummaryPdf, IsOfferedWhenThereIsNoDefaultPrinter)
{
    // With a default printer the page would be meant for that printer, and no question could be
    // expected.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a default printer";
    FakeMessages messages;
    messages.Answers = {mb::No};
    PrintOnDefaultPrinter(CaOnChannel3(), messages);
    ASSERT_EQ(messages.Shown.size(), 1);
    EXPECT_EQ(messages.LastPrompt(), SummaryPdfQuestion);
}

} // namespace
} // namespace korvalen::printing

// The calibration summary offered as a PDF file on a machine without a printer.
#include "calibration/SummaryPdf.h"

#include "calibration/SummaryPage.h"
#include "calibration/frmCalib.h"
#include "support/TestRun.h"

#include "printing/PrintFixtures.h"
#include "support/FakeClock.h"
#include "support/FakeMessages.h"
#include "support/TestDir.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QPrinterInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace korvalen::printing {
namespace {

using test::ExpectInsideTheMargins;
using test::ExpectWordsApart;
using test::FakeMessages;
using test::HasWord;
using test::PdfBoxes;
using test::TestDir;

// Channel counts from 0, so 2 here appears as "Channel 3" in the page text and in the proposed
// file name. The slope follows from the two points: 39.6 - 10 = 29.6 mV over the one decade from 1
// to 10.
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

// One FakeMessages serves the three offers, and its answers are used up in order. No opens no file
// dialog, so the empty file answer is still there for the first Yes, where it stands for a
// cancelled dialog; the second Yes gets the real path.
TEST(SummaryPdf, NoDeclinesCancelReturnsAndAChosenFileGetsThePage)
{
    TestDir dir;
    const QString path = dir.File(QStringLiteral("ca.pdf"));
    FakeMessages messages;
    messages.Answers = {mb::No, mb::Yes, mb::Yes};
    messages.FileAnswers = {QString(), path};

    OfferSummaryPdf(CaOnChannel3(), messages, dir.Path());
    // Fatal, because Shown[0] is read below and must exist.
    ASSERT_EQ(messages.Shown.size(), 1);
    EXPECT_EQ(
        messages.LastPrompt(),
        QStringLiteral("No printer is available. Save the calibration summary as a PDF file?"));
    EXPECT_EQ(messages.Shown[0].Codes, mb::YesNo | mb::Question);
    EXPECT_TRUE(messages.Dialogs.isEmpty());

    OfferSummaryPdf(CaOnChannel3(), messages, dir.Path()); // the file dialog cancelled
    ASSERT_EQ(messages.Dialogs.size(), 1);
    EXPECT_EQ(messages.Dialogs[0].title, QStringLiteral("Save PDF As"));
    EXPECT_EQ(messages.Dialogs[0].folder, dir.Path());
    EXPECT_EQ(messages.Dialogs[0].initialName, QStringLiteral("Calibration Summary Channel 3.pdf"));
    EXPECT_FALSE(QFileInfo::exists(path));

    OfferSummaryPdf(CaOnChannel3(), messages, dir.Path());
    // The count runs over the three calls, one question each; a message about a failed write would
    // make it four.
    EXPECT_EQ(messages.Shown.size(), 3); // the questions, and no failure
    const QString text = test::PdfText(path);
    for (const char *expected : {"Calibration Summary", "Channel 3", "Concentration(ppm)", "39.6"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected;
}

// The slopes are mV per pH unit: (0 - 177) / (7 - 4) = -59, and the same from 7 to 10. Channel
// keeps the default of PrintInput.
PrintInput PhOnChannel1()
{
    PrintInput in;
    in.ElectrodeType = QStringLiteral("H (pH)");
    in.Calibration.CalibDate = QStringLiteral("08:00:00 04.Mar.2026");
    in.Calibration.CalibPointCount = 3;
    in.Calibration.CalibStandards = {4, 7, 10};
    in.Calibration.CalibMilliVolts = {177, 0, -177};
    in.Calibration.CalibSlopes = {-59, -59};
    return in;
}

// Six points whose numbers take the widest forms a summary shows.
PrintInput WideNumbersOnChannel8()
{
    PrintInput in;
    in.ElectrodeType = QStringLiteral("NO3");
    in.Channel = 7;
    in.Calibration.CalibDate = QStringLiteral("08:00:00 04.Mar.2026");
    in.Calibration.CalibPointCount = 6;
    in.Calibration.CalibUnit = 1;
    in.Calibration.CalibStandards = {1.234567e-6f, 1.234567e-5f, 1.234567e-4f,
                                     1.234567e-3f, 1.234567e-2f, 1.234567e-1f};
    in.Calibration.CalibMilliVolts = {-1234.567f, -1176.543f, -1118.765f,
                                      -1060.321f, -1002.654f, -944.1234f};
    // These are not worked out from the points: the first two lie 58.024 mV apart over one decade,
    // yet their slope is set to -1.234568e7, which forces an exponent form into the column. Six
    // points go with five slopes.
    in.Calibration.CalibSlopes = {-1.234568e7f, 58.02468f, -57.77777f, 1.234568e-3f, 58.0123f};
    return in;
}

// The file name is fixed, so a second call with the same folder writes to the same path. A failure
// message would be a second entry in Shown, and its text is then printed. The check is an EXPECT
// because gtest's ASSERT cannot be used in a function that returns a value.
QString WritePdf(const TestDir &dir, const PrintInput &input)
{
    const QString path = dir.File(QStringLiteral("summary.pdf"));
    FakeMessages messages;
    messages.Answers = {mb::Yes};
    messages.FileAnswers = {path};
    OfferSummaryPdf(input, messages, dir.Path());
    EXPECT_EQ(messages.Shown.size(), 1) << messages.LastPrompt().toStdString();
    return path;
}

TEST(SummaryPdf, SlopeColumnStaysOnThePageOfEitherPaper)
{
    const struct
    {
        const char *name;
        QLocale locale; // A4 or letter
        PrintInput input;
        QStringList slopes;
    } cases[] = {
        {"pH on A4", QLocale(QLocale::German, QLocale::Germany), PhOnChannel1(), {"-59", "-59"}},
        {"pH on letter",
         QLocale(QLocale::English, QLocale::UnitedStates),
         PhOnChannel1(),
         {"-59", "-59"}},
        {"wide numbers on A4",
         QLocale(QLocale::German, QLocale::Germany),
         WideNumbersOnChannel8(),
         {"-1.234568E+07", "58.02468", "-57.77777", "0.001234568", "58.0123"}},
    };
    // A default-constructed QLocale is the current default, kept to be put back at the end. An
    // ASSERT in the loop would return before that and leave the changed locale to later tests.
    const QLocale before;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QLocale::setDefault(c.locale);
        TestDir dir;
        const PdfBoxes boxes = test::PdfWordBoxes(WritePdf(dir, c.input));
        EXPECT_TRUE(HasWord(boxes, QStringLiteral("Slope")));
        for (const QString &slope : c.slopes)
            EXPECT_TRUE(HasWord(boxes, slope)) << slope.toStdString();
        ExpectInsideTheMargins(boxes);
        ExpectWordsApart(boxes);
    }
    QLocale::setDefault(before);
}

// Fonts may draw "ff" as the single character U+FB00, and a search for "Buffer" in the PDF would
// then miss it. U+FB00 to U+FB06 are the Latin ligatures.
TEST(SummaryPdf, TextExtractsWithoutLigatures)
{
    TestDir dir;
    const QString path = WritePdf(dir, PhOnChannel1());
    EXPECT_TRUE(HasWord(test::PdfWordBoxes(path), QStringLiteral("Buffer")));
    EXPECT_FALSE(
        test::PdfText(path).contains(QRegularExpression(QStringLiteral("[\\x{FB00}-\\x{FB06}]"))));
}

TEST(SummaryPdf, SaveAsProposesTheFolderOfTheMeasurementFilesInUse)
{
    TestDir dir;
    // The recording itself is not created, just its folder: the existence of the folder decides.
    // It comes first, then the chosen folder, then the current one. "gone" below is not created,
    // so that case falls through to the chosen folder.
    const QString recorded = dir.File(QStringLiteral("runs/lake.8ch"));
    const QString chosen = dir.File(QStringLiteral("chosen"));
    QDir(dir.Path()).mkpath(QStringLiteral("runs"));
    QDir(dir.Path()).mkpath(QStringLiteral("chosen"));
    EXPECT_EQ(SummaryPdfFolder(recorded, chosen), dir.File(QStringLiteral("runs")));
    EXPECT_EQ(SummaryPdfFolder(QString(), chosen), chosen);
    EXPECT_EQ(SummaryPdfFolder(dir.File(QStringLiteral("gone/lake.8ch")), chosen), chosen);
    EXPECT_EQ(SummaryPdfFolder(QString(), QString()), QDir::currentPath());

    // The offer depends on there being no default printer, so the rest cannot run where one is set
    // up. The folder checks above need no such condition and have run by now.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a default printer";
    // "&Print" of the stored view, with no printer: the file dialog opens beside the recording.
    FakeMessages messages;
    test::FakeClock clock;
    AppConfig config;
    config.ChannelCount = 8;
    config.SettingsDir = dir.Path();
    test::TestRun state(config, messages, clock);
    state.Data.Project.MeasurementFolder = chosen;
    state.Recording.DataFileName = recorded;
    state.Data.Electrodes[0].ElectrodeType = QStringLiteral("H (pH)");
    state.Data.Calibrations[0] = PhOnChannel1().Calibration;
    QWidget mainWindow;
    // The QPointer turns null if the dialog is destroyed earlier, which makes the delete at the
    // end harmless. Otherwise that delete comes before mainWindow, the parent, goes out of scope.
    QPointer<frmCalib> dialog = new frmCalib(state.Calibration(), &mainWindow, {});
    messages.Answers = {mb::Yes};
    dialog->PrintSummary();
    ASSERT_EQ(messages.Dialogs.size(), 1);
    EXPECT_EQ(messages.Dialogs[0].folder, dir.File(QStringLiteral("runs")));
    delete dialog.data();
}

TEST(SummaryPdf, IsOfferedWhenThereIsNoDefaultPrinter)
{
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a default printer";
    FakeMessages messages;
    messages.Answers = {mb::No};
    PrintOnDefaultPrinter(CaOnChannel3(), messages, QString(), QString());
    ASSERT_EQ(messages.Shown.size(), 1);
    EXPECT_EQ(messages.LastPrompt(), SummaryPdfQuestion);
}

} // namespace
} // namespace korvalen::printing

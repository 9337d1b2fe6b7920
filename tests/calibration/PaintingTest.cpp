// The painting half of the summary and the printout, and the instruction panel's text: what is
// drawn where, recorded by a paint device instead of read from pixels.
#include "calibration/PrintLayout.h"
#include "calibration/SimultInstructions.h"
#include "calibration/SummaryLayout.h"

#include "RecordingDevice.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>

namespace korvalen {
namespace {

using test::RecordingDevice;

// Paints the summary, the printout and the instruction text, then compares what arrived with the
// layout it came from. The recording device keeps each text and line with its position, colour and
// weight, so the expected places can be worked out from twips and the device's resolution. The
// printout test lays the page out a second time with the same inputs and checks the painted page
// against that.
TEST(PaintSummary, DrawsAtFifteenTwipsPerPixelInTheLayoutsColours)
{
    SummaryLayout layout;
    layout.Texts.append({QStringLiteral("177"), 1735, 840, SummaryTextColour});
    layout.Texts.append({QStringLiteral("Error"), 2785, 940, ErrorColour});
    layout.Lines.append({1655, 840, 1320, EtchWhite});

    // An inch has 1440 twips, so 96 dots per inch make 15 twips per pixel.
    RecordingDevice device(96, 400, 300);
    QFont font;
    font.setPointSizeF(8.25);
    {
        // The inner block ends the painter before the device's records are read.
        QPainter painter(&device);
        PaintSummary(painter, layout, font);
    }
    const double ascent = QFontMetricsF(font, &device).ascent();
    const auto *value = device.Find(QStringLiteral("177"));
    const auto *error = device.Find(QStringLiteral("Error"));
    ASSERT_NE(value, nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_NEAR(value->Baseline.x(), 1735 / 15.0, 0.05);
    // The layout gives the top of the text while the device records its baseline, so the font's
    // ascent is added to 840 / 15 = 56.
    EXPECT_NEAR(value->Baseline.y(), 840 / 15.0 + ascent, 0.05);
    EXPECT_EQ(value->Colour, QColor(0, 0, 0));
    EXPECT_EQ(error->Colour, QColor(128, 0, 0));
    ASSERT_EQ(device.Engine().Lines.size(), 1);
    EXPECT_EQ(device.Engine().Lines[0].Colour, QColor(255, 255, 255));
    // The line runs from 840 to 1320 twips, and 1320 / 15 is 88.
    EXPECT_NEAR(device.Engine().Lines[0].Line.y2(), 88.0, 0.01);
}

TEST(PrintSummary, PlacesTheLayoutInsideThePrintableAreaOfTheDevice)
{
    constexpr int Dpi = 600;
    RecordingDevice device(Dpi, 4960, 7016); // A4 at 600 dpi
    const QRectF printable(0, 0, 4800, 6800);
    const QRectF paper(0, 0, 4960, 7016);
    PrintInput input;
    input.ElectrodeType = QStringLiteral("Ca");
    input.Channel = 0;
    input.Calibration.CalibPointCount = 2;
    input.Calibration.CalibStandards = {1, 10};
    input.Calibration.CalibMilliVolts = {10, 39.6f};
    input.Calibration.CalibSlopes = {29.6f};
    {
        QPainter painter(&device);
        PrintSummary(painter, input, printable, paper);
    }

    // At 600 dpi a twip is about 0.417 pixels, so the printable 4800 pixels are 11520 twips.
    const double perTwip = Dpi / 1440.0;
    // The fit may choose the point size, so the expected positions follow its result and not a
    // fixed font.
    const PrintLayout fitted = FitPrintout(input, DevicePrintMeasure(&device),
                                           printable.width() / perTwip, paper.width() / perTwip);
    const PrintMetrics metrics = MeasurePrintMetrics(&device, fitted.PointSize);
    EXPECT_GT(metrics.LineHeight, 0.0);
    const auto *title = device.Find(PrintTitle);
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->Bold);
    const double titleX = (printable.width() / perTwip - metrics.AbcWidth - metrics.TitleWidth) / 2;
    // Positions are shifted by 10 twips, about 4.2 pixels here, which the tolerance of half a
    // pixel would not hide.
    EXPECT_NEAR(title->Baseline.x(), (titleX - 10) * perTwip, 0.5);

    // Column 88 of the fitted layout, which keeps the slope inside the printable width.
    const auto *slope = device.Find(QStringLiteral("29.6"));
    ASSERT_NE(slope, nullptr);
    EXPECT_FALSE(slope->Bold);
    const auto laidOut = std::find_if(fitted.Texts.cbegin(), fitted.Texts.cend(),
                                      [](const PrintText &t) { return t.Text == "29.6"; });
    ASSERT_NE(laidOut, fitted.Texts.cend());
    EXPECT_EQ(laidOut->Column, 88);
    EXPECT_NEAR(slope->Baseline.x(), (laidOut->X - 10) * perTwip, 0.5);
    const double slopeWidth =
        QFontMetricsF(PrintFont(false, fitted.PointSize), &device).horizontalAdvance("29.6");
    // The left edge alone is not enough: the text's own width must also end before the printable
    // edge.
    EXPECT_LE(slope->Baseline.x() + slopeWidth, printable.width());

    // Two rules three device pixels wide, on lines 3 and 7.
    ASSERT_EQ(device.Engine().Lines.size(), 2);
    EXPECT_EQ(device.Engine().Lines[0].Width, 3);
    EXPECT_NEAR(device.Engine().Lines[1].Line.y1(), (7 * metrics.LineHeight - 10) * perTwip, 0.5);
}

TEST(FillInstructions, SetsTheTextWithExactlyTheThreeLeadPhrasesInBold)
{
    QTextDocument document;
    // Text put in beforehand shows that filling replaces the content and does not append to it.
    document.setPlainText(QStringLiteral("old text"));
    FillInstructions(document);
    EXPECT_EQ(document.toPlainText(), InstructionText());
    EXPECT_TRUE(InstructionText().contains(QStringLiteral("electrode(s)in the first")));

    QStringList bold;
    // A fragment is a run of text in one format, so each bold phrase must come out as a single
    // piece. The comparison then fixes their number, wording and order, and bold text elsewhere
    // would add an entry.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().fontWeight() == QFont::Bold)
                bold.append(it.fragment().text());
        }
    }
    EXPECT_EQ(bold, InstructionBoldPhrases());
}

} // namespace
} // namespace korvalen

// The report window's graph and the windows around it, through the real window: the view
// modes, the page tabs, a clicked point, the channel selector in frmCommon, the record search,
// and the channels a 4-channel file has in the 8-channel program.
#include "ReportWindowFixture.h"

#include "printing/PrintJob.h"
#include "printing/frmPrint.h"
#include "report/GraphPointAxis.h"
#include "report/SelectorRules.h"
#include "report/frmSrch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QValueAxis>

namespace korvalen::test {
namespace {

TEST_F(ReportWindowTest, FullAndNormalViewRefillTheChartWithinThePointLimit)
{
    Make();
    // Three sets of 600 records pass the limit of 1,500 points.
    Open(Write(QStringLiteral("big.4ch"), 600));
    draws.clear();
    report->mnuView(0)->trigger();
    EXPECT_EQ(messages.LastPrompt(),
              QStringLiteral("Too many points to draw them in this version software (Max 1500 "
                             "points)"));
    EXPECT_EQ(state->Report.ViewMode, 1);
    EXPECT_TRUE(draws.isEmpty());
    EXPECT_TRUE(report->mnuView(1)->isChecked());

    Open(Write(QStringLiteral("run.4ch"), 400));
    draws.clear();
    report->mnuView(0)->trigger();
    EXPECT_EQ(state->Report.ViewMode, 0);
    EXPECT_TRUE(report->mnuView(0)->isChecked());
    EXPECT_FALSE(report->mnuView(1)->isChecked());
    ASSERT_EQ(draws.size(), 1);
    EXPECT_EQ(draws[0].Points, 400);
    EXPECT_TRUE(draws[0].Busy);
    EXPECT_EQ(report->BusyWindow(), nullptr);
    EXPECT_FALSE(ScrollShown());
    // 400 points are labelled at every tenth record, and at the first point.
    EXPECT_EQ(Chart().TickEvery, 10);
    EXPECT_EQ(Chart().Labels[0], QStringLiteral("1"));
    EXPECT_EQ(Chart().Labels[9], QStringLiteral("10"));
    EXPECT_EQ(Chart().Labels[10], QString());

    report->mnuView(1)->trigger();
    EXPECT_EQ(state->Report.ViewMode, 1);
    EXPECT_EQ(Series(1)->count(), 50);
    EXPECT_TRUE(ScrollShown());
    EXPECT_EQ(draws.size(), 2);
}

// Regression: a graph print leaves the chart at 50 points, and the selector then checked 50 ×
// its boxes instead of the records Full view draws: 700 records × 3 channels were drawn.
TEST_F(ReportWindowTest, AfterAGraphPrintTheSelectorCountsTheRecordsFullViewShows)
{
    Make();
    Open(Write(QStringLiteral("run.4ch"), 700));
    const auto select = [this](std::initializer_list<int> boxes) {
        OnModal<report::frmCommon>([boxes](report::frmCommon *window) {
            report::SelectFrame *frame = window->fraSelect();
            for (int i = 0; i < 3; ++i) {
                const bool wanted = std::find(boxes.begin(), boxes.end(), i) != boxes.end();
                if (frame->Box(i)->isChecked() != wanted)
                    QTest::mouseClick(frame->Box(i), Qt::LeftButton);
            }
            QTest::mouseClick(frame->Button(0), Qt::LeftButton);
        });
        report->mnuView(3)->trigger();
    };
    select({0});
    report->mnuView(0)->trigger(); // Full view of channel 1: 700 points
    ASSERT_EQ(state->Report.ViewMode, 0);

    // "&Print..." of records 1..10 as a graph into a PDF file.
    messages.FileAnswers.push_back(dir.File(QStringLiteral("graph.pdf")));
    OnModal<printing::frmPrint>([](printing::frmPrint *dialog) {
        const auto child = [dialog](const char *name) {
            return dialog->findChild<QWidget *>(QLatin1String(name));
        };
        auto *printer = static_cast<QComboBox *>(child("cboPrinter"));
        printer->setCurrentIndex(printer->findText(printing::PdfFileChoice));
        static_cast<QRadioButton *>(child("optPrintOpt0"))->click();
        static_cast<QLineEdit *>(child("txtRange0"))->setText(QStringLiteral("1"));
        static_cast<QLineEdit *>(child("txtRange1"))->setText(QStringLiteral("10"));
        static_cast<QPushButton *>(child("cmdPrint0"))->click();
    });
    report->mnuFile(5)->trigger();
    ASSERT_TRUE(QFile::exists(dir.File(QStringLiteral("graph.pdf"))));
    ASSERT_EQ(Chart().NumPoints(), 50);

    messages.Clear();
    draws.clear();
    select({0, 1, 2}); // 700 × 3 points
    EXPECT_EQ(messages.LastPrompt(), report::TooManyPointsMessage);
    EXPECT_TRUE(draws.isEmpty());
    EXPECT_FALSE(state->Report.ChanSelected[2]);
    select({0, 1}); // 700 × 2 points are within the limit
    EXPECT_EQ(messages.Shown.size(), 1);
    ASSERT_EQ(draws.size(), 1);
    EXPECT_EQ(draws[0].Points, 700);
    EXPECT_EQ(Chart().NumSets(), 2);
}

TEST_F(ReportWindowTest, ThePageTabsMoveTheGraphToTheirPage)
{
    Make();
    Open(Write(QStringLiteral("run.4ch"), 4087));
    ASSERT_EQ(report->Pages()->count(), 2);
    report->Pages()->setCurrentIndex(1);
    EXPECT_EQ(state->Report.GraphPage, 1);
    EXPECT_EQ(state->Report.GraphOffset, 4086);
    EXPECT_EQ(state->Report.GraphRecords, 1);
    // One record, padded to ten points.
    EXPECT_EQ(Chart().ChartBase, 4086);
    EXPECT_EQ(Chart().Labels.size(), 10);
    EXPECT_EQ(Chart().Labels.first(), QStringLiteral("4087"));
    EXPECT_EQ(Series(1)->count(), 1);
    EXPECT_EQ(report->Graph()->HScroll()->maximum(), 1);

    report->Pages()->setCurrentIndex(0);
    EXPECT_EQ(Chart().ChartBase, 0);
    EXPECT_EQ(Series(1)->count(), 50);
    // The text page stays where it was.
    EXPECT_EQ(state->Report.TextPage, 0);
}

TEST_F(ReportWindowTest, AClickOnAPointOfTheChartTellsItsRecordAndValue)
{
    Make();
    Open(Write(QStringLiteral("run.4ch"), 60));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(report.get()));
    QCoreApplication::processEvents();
    report::GraphChart *chart = report->Graph()->Chart();
    const QPoint at = chart->PositionOf(1, 5);
    ASSERT_GE(at.x(), 0);
    messages.Clear();
    QTest::mouseClick(chart->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(messages.Shown.size(), 1);
    // Record 5 of channel 1: -23.4 + 0.5 mV.
    EXPECT_EQ(messages.LastPrompt(), QStringLiteral("Chan. 1, Record 5, Value =-22.90"));
    EXPECT_EQ(messages.Shown[0].Icon(), mb::Information);
}

TEST_F(ReportWindowTest, TheSelectorInItsWindowAppliesThePhChannelAndRedraws)
{
    Make();
    Open(Write(QStringLiteral("run.4ch"), 60));
    draws.clear();
    bool seen = false;
    OnModal<report::frmCommon>([&](report::frmCommon *window) {
        seen = true;
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Select Channels"));
        report::SelectFrame *frame = window->fraSelect();
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->Option(TypeMilliVolts)->isChecked());
        // The file has an ion-selective channel 1 and a pH channel 2.
        EXPECT_TRUE(frame->Option(TypePpm)->isEnabled());
        QTest::mouseClick(frame->Option(TypePH), Qt::LeftButton);
        EXPECT_FALSE(frame->Box(0)->isEnabled());
        EXPECT_TRUE(frame->Box(1)->isChecked());
        EXPECT_FALSE(frame->Box(2)->isChecked());
        QTest::mouseClick(frame->Button(0), Qt::LeftButton);
    });
    report->mnuView(3)->trigger();
    ASSERT_TRUE(seen);
    EXPECT_EQ(state->Report.DataType, TypePH);
    ASSERT_EQ(draws.size(), 1);
    EXPECT_EQ(Chart().NumSets(), 1);
    EXPECT_EQ(Chart().Sets[0].Legend, QStringLiteral("Ch. 2"));
    EXPECT_EQ(report->Graph()->Chart()->AxisY()->titleText(), QStringLiteral("pH"));
    // Record 1 reads 7.01 on channel 2; the other series are gone.
    EXPECT_EQ(Series(1)->count(), 50);
    EXPECT_FLOAT_EQ(static_cast<float>(Series(1)->at(0).y()), 7.01f);
    EXPECT_FALSE(Series(2)->isVisible());
}

TEST_F(ReportWindowTest, TheRecordSearchFindsARecordForgetsItWithTheFileAndClosesWithTheReport)
{
    Make();
    Open(Write(QStringLiteral("run.4ch"), 60));
    report->mnuTools(3)->trigger();
    frmSrch *search = report->SearchWindow();
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->isVisible());
    EXPECT_FALSE(search->isModal());
    QTest::keyClicks(search->txtEntry(), QStringLiteral("35"));
    QTest::keyClick(search->txtEntry(), Qt::Key_Return);
    EXPECT_EQ(search->lblStatus()->text(), QStringLiteral("Ready"));
    EXPECT_EQ(search->lblRtn(0)->text(), QStringLiteral("00:00:35\n05.Mar.2026"));
    // Record 35 of channel 1: -23.4 + 3.5 mV.
    EXPECT_EQ(search->lblRtn(1)->text(), QStringLiteral("-19.9"));
    report->mnuTools(3)->trigger();
    EXPECT_EQ(report->SearchWindow(), search) << "one search window";

    Open(Write(QStringLiteral("other.4ch"), 20));
    EXPECT_EQ(search->lblRtn(0)->text(), QString());
    QTest::keyClick(search->txtEntry(), Qt::Key_Return);
    EXPECT_EQ(search->lblStatus()->text(), QStringLiteral("Not Found"));

    const QPointer<frmSrch> alive(search);
    report->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST_F(ReportWindowTest, AFourChannelFileInTheEightChannelProgramHasNoChannelsFiveToEight)
{
    // Its head has no fields for channels 5 to 8. Read as empty fields they were ion-selective
    // electrodes: drawn as flat lines at 0 mV, offered by the selector, listed by the search.
    Make(8);
    const QString path = dir.File(QStringLiteral("four.4ch"));
    TestDir::WriteBytes(path, TestDir::ReadBytes(QStringLiteral(
                                  KORVALEN_SOURCE_DIR "/tests/report/four_channels.4ch")));
    Open(path);
    const ReportState &r = state->Report;
    EXPECT_EQ(r.ChanKind,
              (std::array<ChannelKind, 8>{ChannelKind::Ion, ChannelKind::PH, ChannelKind::Redox,
                                          ChannelKind::Ion, ChannelKind::None, ChannelKind::None,
                                          ChannelKind::None, ChannelKind::None}));
    EXPECT_EQ(r.ChanTempSensor, (std::array<int16_t, 8>{1, 2, 0, 1, 0, 0, 0, 0}));

    // The graph, and so its print: a set per channel of the file.
    QStringList legends;
    for (const report::GraphSet &set : Chart().Sets)
        legends.append(set.Legend);
    EXPECT_EQ(legends, QStringList({"Ch. 1", "Ch. 2", "Ch. 3", "Ch. 4"}));

    // The selector offers the file's channels only.
    report::SelectorRules selector(state->Report, 8);
    selector.Open();
    selector.ChangeType(TypePpm);
    for (int b = 0; b < 8; ++b)
        EXPECT_EQ(selector.Boxes[b].Enabled, b == 0 || b == 3) << "box " << b + 1;

    // The search lists the file's channels and the sensors they name.
    report->mnuTools(3)->trigger();
    ASSERT_NE(report->SearchWindow(), nullptr);
    QStringList entries;
    for (int i = 0; i < report->SearchWindow()->cboChan()->count(); ++i)
        entries.append(report->SearchWindow()->cboChan()->itemText(i));
    EXPECT_EQ(entries,
              QStringList({"Chan. 1", "Chan. 2", "Chan. 3", "Chan. 4", "Temp. 1", "Temp. 2"}));

    // The text view's head names the file's four columns.
    EXPECT_EQ(report->txtHead()->toPlainText().count(QStringLiteral("Chan ")), 4);
}

} // namespace
} // namespace korvalen::test

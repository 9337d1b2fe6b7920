// The graph panel offscreen: a refill reaches the chart's series, the scroll bar moves the
// window of records and the caption, and a click on a drawn point shows its message.
#include "report/GraphPanel.h"
#include "GraphTestFile.h"
#include "report/GraphChart.h"
#include "report/GraphPointAxis.h"
#include "support/FakeMessages.h"
#include "widgets/MessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <functional>

namespace korvalen {
namespace {

using test::LoadedState;
using test::MilliVoltsOf;
using test::MixedChannels;

TEST(GraphPanel, ARefillReachesTheSeriesWithoutThePointsThatHaveNoValue)
{
    ReportState state = LoadedState(MixedChannels(), 4, 7);
    test::FakeMessages messages;
    report::GraphPanel panel(state, 4, messages);
    panel.InitGraphDraw(QStringLiteral("Soil"));

    report::GraphChart *chart = panel.Chart();
    EXPECT_EQ(chart->chart()->title(), QStringLiteral("4-Channel Korvalen - Soil Report: Graphic"));
    EXPECT_EQ(chart->AxisY()->titleText(), QStringLiteral("mV"));
    EXPECT_EQ(chart->Points()->Title(), QStringLiteral("Record Point"));
    // Ten labelled points, of which 8..10 have no value: the series stop at point 7.
    EXPECT_EQ(chart->Points()->Labels().size(), 10);
    EXPECT_EQ(chart->Points()->Labels().last(), QStringLiteral("10"));
    for (int s = 1; s <= 3; ++s) {
        EXPECT_EQ(chart->Series(s)->count(), 7) << s;
        EXPECT_TRUE(chart->Series(s)->isVisible());
    }
    EXPECT_EQ(chart->Series(3)->name(), QStringLiteral("Ch. 3"));
    EXPECT_EQ(chart->Series(2)->at(6), QPointF(7, MilliVoltsOf(7, 2)));
    EXPECT_FALSE(chart->Series(4)->isVisible());
    EXPECT_FALSE(chart->chart()->legend()->markers(chart->Series(4)).first()->isVisible());
    EXPECT_EQ(chart->accessibleName(), QStringLiteral("Graph"));
    EXPECT_EQ(chart->accessibleDescription(),
              QStringLiteral("Graph of Ch. 1, Ch. 2, Ch. 3 in mV, records 1 to 7"));

    // Live, a new block shows its 50 labels and only the value that has arrived.
    state = LoadedState(MixedChannels(), 4, 50);
    state.ReportOnDataFile = true;
    state.ReportAutoUpdate = true;
    panel.InitGraphDraw(QString());
    const QByteArray block = test::BlockOf(MixedChannels(), 4, 51);
    test::AppendBlock(state, block);
    panel.RecordAppended(block, 51);
    EXPECT_EQ(chart->Series(1)->count(), 1);
    EXPECT_EQ(chart->Series(1)->at(0), QPointF(1, MilliVoltsOf(51, 1)));
    EXPECT_EQ(chart->Points()->Labels().last(), QStringLiteral("100"));
    EXPECT_EQ(chart->accessibleDescription(),
              QStringLiteral("Graph of Ch. 1, Ch. 2, Ch. 3 in mV, record 51"));
}

// Regression: a record reading "NA", "N/A" or "Error" drew a spike down to 0 on the screen and
// in print. Its set's line breaks there, the value axis does not reach down to 0 for it, and
// a click in the break says the record has no value.
TEST(GraphPanel, ARecordWithoutAValueBreaksTheLineAndAClickThereSaysSo)
{
    ReportState state =
        LoadedState(MixedChannels(), 4, 20, {}, [](int record, measure::ReadingGrid &grid) {
            if (record == 5)
                grid[0].MilliVolts = QStringLiteral("Error");
        });
    test::FakeMessages messages;
    report::GraphPanel panel(state, 4, messages);
    panel.resize(640, 400);
    panel.show();
    panel.InitGraphDraw(QString());
    QApplication::processEvents();

    report::GraphChart *chart = panel.Chart();
    const QList<QList<QPointF>> runs = chart->Runs(1);
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].size(), 4);
    EXPECT_EQ(runs[0].last(), QPointF(4, MilliVoltsOf(4, 1)));
    EXPECT_EQ(runs[1].first(), QPointF(6, MilliVoltsOf(6, 1)));
    EXPECT_EQ(runs[1].size(), 15);
    EXPECT_EQ(chart->Runs(2).size(), 1);
    EXPECT_GT(chart->AxisY()->min(), 0.0) << "nothing is drawn at 0";
    // Each set shows one legend entry however many pieces its line has.
    int legends = 0;
    for (QLegendMarker *marker : chart->chart()->legend()->markers())
        legends += marker->isVisible() ? 1 : 0;
    EXPECT_EQ(legends, 3);

    const QPoint gap = (chart->PositionOf(1, 4) + chart->PositionOf(1, 6)) / 2;
    QTest::mouseClick(chart->viewport(), Qt::LeftButton, {}, gap);
    ASSERT_EQ(messages.Shown.size(), 1);
    EXPECT_EQ(messages.LastPrompt(), QStringLiteral("Chan. 1, Record 5, no value"));
    // Away from where the line would run is no click on it.
    QTest::mouseClick(chart->viewport(), Qt::LeftButton, {}, gap + QPoint(0, 30));
    EXPECT_EQ(messages.Shown.size(), 1);
}

// Regression: a set took its colour from its place among the chosen sets, so unticking
// channel 2 turned channel 3 from green to orange. A channel, and a sensor, keeps one colour.
TEST(GraphPanel, EachChannelAndSensorKeepsItsColourOnTheScreenAndInPrint)
{
    const struct
    {
        const char *name;
        std::function<void(ReportState &)> choose;
        std::vector<std::pair<QString, int>> sets; // legend, and whose colour it has
    } cases[] = {
        {"every channel",
         [](ReportState &) {},
         {{QStringLiteral("Ch. 1"), 1},
          {QStringLiteral("Ch. 2"), 2},
          {QStringLiteral("Ch. 3"), 3}}},
        {"channel 2 unticked",
         [](ReportState &s) { s.ChanSelected[2] = false; },
         {{QStringLiteral("Ch. 1"), 1}, {QStringLiteral("Ch. 3"), 3}}},
        {"sensor 2 alone",
         [](ReportState &s) {
             s.DataType = TypeTemperature;
             s.ChanSelected = {false, false, true};
         },
         {{QStringLiteral("Temp. 2"), 2}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ReportState state = LoadedState(MixedChannels(), 4, 60);
        test::FakeMessages messages;
        report::GraphPanel panel(state, 4, messages);
        panel.InitGraphDraw(QString());
        c.choose(state);
        panel.RedrawGraph();
        QImage page(900, 600, QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            painter.setRenderHint(QPainter::Antialiasing, false);
            panel.RenderForPrint(painter, page.rect());
        }
        std::array<int, 9> printed{}; // pixels of each channel's colour
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                for (int n = 1; n <= 8; ++n)
                    printed[static_cast<size_t>(n)] +=
                        page.pixel(x, y) == report::GraphChart::ColourOf(n).rgb() ? 1 : 0;
            }
        }
        for (size_t s = 0; s < c.sets.size(); ++s) {
            QLineSeries *series = panel.Chart()->Series(static_cast<int>(s) + 1);
            const QColor colour = report::GraphChart::ColourOf(c.sets[s].second);
            EXPECT_EQ(series->name(), c.sets[s].first);
            EXPECT_EQ(series->pen().color(), colour) << s;
            EXPECT_EQ(panel.Chart()->chart()->legend()->markers(series).first()->brush().color(),
                      colour);
        }
        for (int n = 1; n <= 3; ++n) {
            const bool plotted = std::any_of(c.sets.begin(), c.sets.end(),
                                             [n](const auto &set) { return set.second == n; });
            EXPECT_EQ(printed[static_cast<size_t>(n)] > 0, plotted) << "colour of " << n;
        }
    }
}

// The chart as the screen shows it: the window's backing store, where a repaint that missed
// part of the chart leaves the old pixels.
QImage OnScreen(const QWidget *chart)
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    const QPoint at = chart->mapTo(chart->window(), QPoint(0, 0));
    return chart->screen()
        ->grabWindow(chart->window()->winId(), at.x(), at.y(), chart->width(), chart->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Pixels that differ by more than antialiasing noise.
int DifferentPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int d = std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                          std::abs(qBlue(p) - qBlue(q));
            count += d > 48 ? 1 : 0;
        }
    }
    return count;
}

// Regression: after a scroll, a page change or a new choice of channels the old lines stayed
// on the screen as faint dashed trails: the line series paint their point markers beyond the
// rectangles they report, and only those rectangles were repainted. The chart after each change
// is the chart drawn afresh at the same place.
TEST(GraphPanel, ARefillLeavesNoGhostOfTheLinesBefore)
{
    const struct
    {
        const char *name;
        std::function<void(ReportState &, report::GraphPanel &)> change;
    } cases[] = {
        {"scroll",
         [](ReportState &, report::GraphPanel &panel) {
             for (int i = 0; i < 3; ++i) {
                 panel.HScroll()->triggerAction(QScrollBar::SliderPageStepAdd);
                 OnScreen(panel.Chart());
             }
         }},
        {"page change",
         [](ReportState &, report::GraphPanel &panel) { panel.GraphPageChanged(1); }},
        {"channel unticked",
         [](ReportState &state, report::GraphPanel &panel) {
             state.ChanSelected[2] = false;
             panel.RedrawGraph();
         }},
    };
    // Channel 3 reads the same in every record: a flat line, whose every marker stood out.
    const test::GridEdit flat = [](int, measure::ReadingGrid &grid) {
        grid[2].MilliVolts = QStringLiteral("3112.5");
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ReportState state = LoadedState(MixedChannels(), 4, 120, {}, flat);
        state.Pages.AddPage();
        for (int r = 121; r <= 170; ++r)
            test::AppendBlock(state, test::BlockOf(MixedChannels(), 4, r, {}, flat));
        test::FakeMessages messages;
        report::GraphPanel panel(state, 4, messages);
        panel.resize(640, 400);
        panel.InitGraphDraw(QString());
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        OnScreen(panel.Chart());
        c.change(state, panel);
        const QImage shown = OnScreen(panel.Chart());

        report::GraphChart fresh;
        fresh.resize(panel.Chart()->size());
        fresh.Draw(panel.Graph().Model());
        fresh.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
        EXPECT_EQ(DifferentPixels(shown, OnScreen(&fresh)), 0);
    }
}

TEST(GraphPanel, TheScrollBarMovesTheRecordsAndTheCaption)
{
    ReportState state = LoadedState(MixedChannels(), 4, 120);
    test::FakeMessages messages;
    report::GraphPanel panel(state, 4, messages);
    QString caption;
    panel.SetHooks({[&](const QString &text) { caption = text; }, {}, {}});
    panel.InitGraphDraw(QString());
    QScrollBar *bar = panel.HScroll();
    EXPECT_EQ(bar->minimum(), 50);
    EXPECT_EQ(bar->maximum(), 120);
    EXPECT_EQ(bar->value(), 50);
    EXPECT_EQ(bar->pageStep(), 10);
    EXPECT_TRUE(caption.isEmpty()) << "setting the range is no user scroll";

    bar->setSliderDown(true);
    bar->setSliderPosition(95);
    EXPECT_EQ(caption, QStringLiteral("Report - /data/run.4ch [End With Record 95]"));
    EXPECT_EQ(panel.Graph().Model().ChartBase, 0) << "no refill while the thumb moves";
    bar->setSliderDown(false);
    EXPECT_EQ(caption, QStringLiteral("Report - /data/run.4ch"));
    EXPECT_EQ(panel.Graph().Model().ChartBase, 45);
    EXPECT_EQ(panel.Chart()->Points()->Labels().first(), QStringLiteral("46"));

    bar->triggerAction(QScrollBar::SliderPageStepSub);
    EXPECT_EQ(panel.Graph().Model().ChartBase, 35);
}

// Closes the next modal box after checking what it shows.
void ExpectBox(const QString &text, QMessageBox::Icon icon, bool &seen)
{
    QTimer::singleShot(0, [=, &seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Four Channel Data Acquisition"));
        EXPECT_EQ(box->text(), text);
        EXPECT_EQ(box->icon(), icon);
        seen = true;
        box->button(QMessageBox::Ok)->click();
    });
}

TEST(GraphPanel, AClickOnADrawnPointTellsItsChannelRecordAndValue)
{
    ReportState state = LoadedState(MixedChannels(), 4, 120);
    state.ChanSelected[2] = false;
    test::FakeMessages messages;
    report::GraphPanel panel(state, 4, messages);
    panel.resize(640, 400);
    panel.show();
    panel.InitGraphDraw(QString());
    panel.HScroll()->setValue(80);
    QApplication::processEvents();

    const QPoint at = panel.Chart()->PositionOf(2, 5);
    ASSERT_GE(at.x(), 0);
    QTest::mouseClick(panel.Chart()->viewport(), Qt::LeftButton, {}, at + QPoint(2, 1));
    ASSERT_EQ(messages.Shown.size(), 1);
    EXPECT_EQ(messages.LastPrompt(), QStringLiteral("Chan. 3, Record 35, Value =3350.00"));
    EXPECT_EQ(messages.Shown[0].Icon(), mb::Information);
    EXPECT_TRUE(messages.Shown[0].Codes & mb::Silent);

    // Between two points, away from both, is no click on a point.
    const QPoint next = panel.Chart()->PositionOf(2, 6);
    QTest::mouseClick(panel.Chart()->viewport(), Qt::LeftButton, {},
                      (at + next) / 2 + QPoint(0, 40));
    EXPECT_EQ(messages.Shown.size(), 1);

    // The same message through Qt's own box, without the beep.
    MessageBoxes boxes;
    bool seen = false;
    ExpectBox(messages.LastPrompt(), QMessageBox::Information, seen);
    EXPECT_EQ(boxes.Show(messages.LastPrompt(), mb::Information | mb::Silent, ProgramTitle),
              mb::Ok);
    EXPECT_TRUE(seen);
}

} // namespace
} // namespace korvalen

// The graph panel offscreen: a refill reaches the chart's series, the scroll bar moves the
// window of records and the caption, and a click on a drawn point shows its message.
#include "report/GraphPanel.h"
#include "GraphTestFile.h"
#include "app/common/MessageBoxes.h"
#include "report/GraphChart.h"
#include "report/GraphPointAxis.h"
#include "support/FakeMessages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QValueAxis>

#include <gtest/gtest.h>

namespace korvalen {
namespace {

using test::LoadedState;
using test::MilliVoltsOf;
using test::MixedChannels;

TEST(GraphPanel, ARefillReachesTheSeriesWithoutThePointsThatHaveNoValue)
{
    ReportState state = LoadedState(MixedChannels(), 4, 7);
    test::FakeMessages messages;
    GraphPanel panel(state, 4, messages);
    panel.InitGraphDraw(QStringLiteral("Soil"));

    GraphChart *chart = panel.Chart();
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

TEST(GraphPanel, TheScrollBarMovesTheRecordsAndTheCaption)
{
    ReportState state = LoadedState(MixedChannels(), 4, 120);
    test::FakeMessages messages;
    GraphPanel panel(state, 4, messages);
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
    GraphPanel panel(state, 4, messages);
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

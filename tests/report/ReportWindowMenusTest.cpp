// The report's tools and help file, the list pages' drawing at the tab stops, the text view's
// column head over them, and the busy window.
#include "ReportWindowFixture.h"

#include "common/TabStops.h"
#include "report/PageModel.h"
#include "support/Contrast.h"
#include "widgets/WindowHelpers.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <gmock/gmock.h>

#include <map>

namespace korvalen::test {
namespace {

// Regression: Alt+T belonged to both the "&Text" tab and the "&Tools" menu, and the toolkit
// took turns, so that reaching Tools took two presses.
TEST_F(ReportWindowTest, AltTOpensToolsExceptToChooseTheTextTabOnTheTabs)
{
    Make();
    report->show();
    report->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(report.get()));
    QAction *tools = qobject_cast<QMenu *>(report->mnuTools(0)->parent())->menuAction();
    for (int press = 0; press < 2; ++press) {
        report->lblStatus()->setFocus(); // anywhere but the tabs
        QTest::keyClick(report.get(), Qt::Key_T, Qt::AltModifier);
        EXPECT_EQ(report->menuBar()->activeAction(), tools) << "press " << press + 1;
        EXPECT_EQ(report->TabStrip()->currentIndex(), 0);
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }
    report->TabStrip()->setFocus();
    QTest::keyClick(report->TabStrip(), Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(report->TabStrip()->currentIndex(), 1); // "&Text"
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // Again on the tabs, with "&Text" chosen already: the menu.
    QTest::keyClick(report->TabStrip(), Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(report->menuBar()->activeAction(), tools);
}

TEST_F(ReportWindowTest, ToolsStartTheFirstProgramFoundAndHelpNamesAMissingFile)
{
    Make();
    installed = {QStringLiteral("galculator"), QStringLiteral("xcalc"), QStringLiteral("pluma")};
    report->mnuTools(0)->trigger();
    report->mnuTools(1)->trigger();
    EXPECT_EQ(started, QStringList({"/usr/bin/galculator", "/usr/bin/pluma"}));
    installed.clear();
    report->mnuTools(0)->trigger();
    EXPECT_EQ(messages.LastPrompt(), QStringLiteral("No calculator program is installed."));
    report->mnuTools(1)->trigger();
    EXPECT_EQ(messages.LastPrompt(), QStringLiteral("No text editor is installed."));

    // The test program's folder holds no help file.
    report->mnuHelp()->trigger();
    EXPECT_TRUE(messages.LastPrompt().startsWith(QStringLiteral("The help file ")));
    EXPECT_TRUE(messages.LastPrompt().contains(QStringLiteral("ViewHlp.txt")));
    EXPECT_TRUE(opened.isEmpty());
}

TEST(PageView, TabsGoToTheStopsOfTheColumnsAndOnAtTheLastSpacing)
{
    const QList<qreal> stops = {55, 100, 145};
    const struct
    {
        qreal x, next;
    } cases[] = {{0, 55}, {54.5, 55}, {55, 100}, {144, 145}, {145, 190}, {200, 235}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(NextTabStop(c.x, stops), c.next) << c.x;
    EXPECT_DOUBLE_EQ(NextTabStop(30, {}), 30);
}

// The first column of `image` from `from` on that holds a dark pixel; -1.
int FirstInk(const QImage &image, int from)
{
    for (int x = from; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) < 128)
                return x;
        }
    }
    return -1;
}

TEST(PageView, AListBoxDrawsEachFieldAtItsTabStop)
{
    measure::PageSet pages;
    pages.Last().Append("X\tY");
    QListView list;
    list.setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 9));
    report::TabbedLineDelegate delegate;
    list.setItemDelegate(&delegate);
    report::PageModel model(pages, 0);
    list.setModel(&model);
    SetTabStops({0, 10, 9}, &list);
    const QList<qreal> stops = list.property(TabStopsProperty).value<QList<qreal>>();
    ASSERT_EQ(stops.size(), 2);
    EXPECT_EQ(stops, TabStopPixels({0, 10, 9}, list.font()));

    // Draw the line alone and find where "Y" begins: at the first stop (two pixels of margin).
    QStyleOptionViewItem option;
    option.initFrom(&list);
    option.font = list.font();
    option.widget = &list;
    const QSize size = delegate.sizeHint(option, model.index(0));
    option.rect = QRect(QPoint(0, 0), size);
    option.palette.setColor(QPalette::Base, Qt::white);
    option.palette.setColor(QPalette::Text, Qt::black);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        delegate.paint(&painter, option, model.index(0));
    }
    const int x = FirstInk(image, 0);
    ASSERT_GE(x, 0);
    const int y = FirstInk(image, static_cast<int>(stops[0]));
    EXPECT_NEAR(y, 2 + stops[0], 2.0);
    EXPECT_GT(size.width(), 200 * QFontMetrics(list.font()).horizontalAdvance('-') - 1);
}

// Where the words of `band` of `widget`'s picture begin, in `window`'s coordinates. A word is
// a run of ink with gaps of less than two and a half characters of the fixed-pitch font; ink
// is what differs from the band's most common colour (the head is disabled: its text is
// grey).
QList<int> WordStarts(QWidget *widget, const QRect &band, const QWidget *window)
{
    const QImage image = widget->grab(band).toImage();
    std::map<int, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[qGray(image.pixel(x, y))];
    const int background = std::max_element(counts.begin(), counts.end(), [](auto a, auto b) {
                               return a.second < b.second;
                           })->first;
    const auto ink = [&](int x) {
        for (int y = 0; y < image.height(); ++y)
            if (std::abs(qGray(image.pixel(x, y)) - background) > 16)
                return true;
        return false;
    };
    const int gap = 5 * widget->fontMetrics().horizontalAdvance(u'0') / 2;
    const int origin = widget->mapTo(window, band.topLeft()).x();
    QList<int> starts;
    for (int x = 0, last = -gap - 1; x < image.width(); ++x) {
        if (!ink(x))
            continue;
        if (x - last > gap)
            starts.append(origin + x);
        last = x;
    }
    return starts;
}

// The starts of `a` with no start of `b` within 3 pixels, leaving out those within `margin`
// of the band [from, to] (a word the edge cuts begins elsewhere than its partner).
QList<int> Unmatched(const QList<int> &a, const QList<int> &b, int from, int to, int margin)
{
    QList<int> alone;
    for (const int x : a) {
        const bool inside = x > from + margin && x < to - margin;
        if (inside && std::none_of(b.begin(), b.end(), [x](int y) { return std::abs(x - y) <= 3; }))
            alone.append(x);
    }
    return alone;
}

// A file of `channels` channels whose record has a number in every channel's field.
QByteArray DigitsFile(int channels)
{
    generated::FileOptions options;
    options.Channels = channels;
    QList<QByteArray> mv, temp;
    for (int c = 1; c <= channels; ++c) {
        mv.append(QByteArray::number(c) + "1.5");
        temp.append("24.9");
    }
    return generated::HeadBytes(options) + "Record 1\tAt\t09:07:04 05.Mar.2026\r\nComment:\t\r\n" +
           generated::ColumnLine("mV", mv) +
           generated::ColumnLine("\xb0"
                                 "C",
                                 temp) +
           QByteArray(150, '-') + "\r\n";
}

TEST_F(ReportWindowTest, EachColumnHeadCaptionStandsOverItsChannelsFirstDigit)
{
    // A value line has a 15-character label column and 12-character fields; a head at the
    // list's tab stops (10 characters apart) stood "Chan 2" over channel 1. Scrolled to the
    // right end, where the 8-channel variant's last channels are, the head goes along.
    const struct
    {
        int channels;
        bool scrolled;
    } cases[] = {{4, false}, {8, false}, {8, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, scrolled " << c.scrolled);
        Make(c.channels);
        const QString path = dir.File(QStringLiteral("digits.%1ch").arg(c.channels));
        TestDir::WriteBytes(path, DigitsFile(c.channels));
        Open(path);
        report->TabStrip()->setCurrentIndex(1); // "&Text"
        QListView *list = report->lstData(0);
        int row = 0;
        while (row < Rows(0) && !Row(0, row).startsWith(QLatin1String("mV ")))
            ++row;
        ASSERT_LT(row, Rows(0));
        list->scrollTo(list->model()->index(row, 0));
        QScrollBar *scroll = list->horizontalScrollBar();
        if (c.scrolled)
            scroll->setValue(scroll->maximum());
        QCoreApplication::processEvents();
        EXPECT_EQ(report->txtHead()->horizontalScrollBar()->value(), scroll->value());

        QWidget *lines = list->viewport();
        const QRect mv = list->visualRect(list->model()->index(row, 0));
        const QList<int> digits =
            WordStarts(lines, QRect(0, mv.top(), lines->width(), mv.height()), report.get());
        QWidget *head = report->txtHead()->viewport();
        const QList<int> captions = WordStarts(head, head->rect(), report.get());
        // The field starts: the label column's "mV" has no caption.
        const int charWidth = lines->fontMetrics().horizontalAdvance(u'0');
        const int from = lines->mapTo(report.get(), QPoint(0, 0)).x();
        const int to = from + std::min(lines->width(), head->width());
        const int labelEnd = from - scroll->value() + 15 * charWidth;
        QList<int> fields;
        std::copy_if(digits.begin(), digits.end(), std::back_inserter(fields),
                     [labelEnd](int x) { return x > labelEnd; });
        EXPECT_GE(fields.size(), 3);
        EXPECT_EQ(Unmatched(captions, fields, from, to, 2 * charWidth), QList<int>());
        EXPECT_EQ(Unmatched(fields, captions, from, to, 2 * charWidth), QList<int>());
    }
}
class ReportContrast : public ReportWindowTest, public ::testing::WithParamInterface<std::string>
{
};

// The report in both of its modes and the busy window read on light and dark desktops; the
// busy window's blue indicator was fixed on the theme's background.
TEST_P(ReportContrast, EveryTextReadsInBothModesAndInTheBusyWindow)
{
    const DesktopColours desktop(GetParam());
    Make();
    Open(Write(QStringLiteral("contrast.4ch"), 20));
    WaitIdle();
    for (int tab : {0, 1}) {
        report->TabStrip()->setCurrentIndex(tab);
        EXPECT_THAT(LowContrastTexts(report.get()), ::testing::IsEmpty()) << "tab " << tab;
    }
    report::frmCommon busy(report::CommonMode::Busy, report::LoadingCaption,
                           report::LoadingMessage);
    busy.ShowBusy();
    EXPECT_THAT(LowContrastTexts(&busy), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Desktops, ReportContrast, ::testing::ValuesIn(DesktopNames()),
                         DesktopTestName);

TEST(BusyWindow, TurnsItsIndicatorOnTopOfTheOtherWindows)
{
    const QStringList turns = {"|", "/", "--", "\\", "|"};
    for (int i = 0; i + 1 < turns.size(); ++i)
        EXPECT_EQ(report::frmCommon::NextIndicator(turns[i]), turns[i + 1]);
    EXPECT_EQ(report::frmCommon::NextIndicator(QStringLiteral("x")), QStringLiteral("x"));

    report::frmCommon busy(report::CommonMode::Busy, report::LoadingCaption,
                           report::LoadingMessage);
    busy.ShowBusy();
    EXPECT_TRUE(busy.isVisible());
    EXPECT_TRUE(busy.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(busy.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(busy.windowTitle(), QStringLiteral("Loading..."));
    EXPECT_EQ(busy.lblInfo()->text(), QStringLiteral("Please be patient, loading data..."));
    EXPECT_EQ(busy.Timer1()->interval(), 100);
    const QString before = busy.Label1()->text();
    ASSERT_TRUE(QTest::qWaitFor([&] { return busy.Label1()->text() != before; }, 2000));
}

} // namespace
} // namespace korvalen::test

// What a read tick repaints. The page reads five times a second for days on end, so a tick
// repaints only the labels whose text changed and the blinking heading, in one paint pass, and
// nothing beneath them.
#include "AcquisitionFixture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QMap>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace korvalen::test {
namespace {

// Counts, per object and kind, the events the application delivers.
class EventCount final : public QObject
{
public:
    EventCount() { QCoreApplication::instance()->installEventFilter(this); }
    ~EventCount() override { QCoreApplication::instance()->removeEventFilter(this); }

    using Watch = std::function<void(QObject *, QEvent *)>;
    void OnEvent(Watch watch) { watch_ = std::move(watch); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        ++counts_[{watched, event->type()}];
        if (watch_)
            watch_(watched, event);
        return false;
    }
    int Of(const QObject *object, QEvent::Type type) const { return counts_.value({object, type}); }
    void Clear() { counts_.clear(); }

private:
    QMap<std::pair<const QObject *, QEvent::Type>, int> counts_;
    Watch watch_;
};

class RepaintTest : public AcquisitionTest
{
protected:
    // Channel 1 a calibrated calcium electrode with sensor 1, channel 2 a Redox electrode.
    void ShowReading()
    {
        Make();
        SetChannel(0, QStringLiteral("Ca"), 1, QStringLiteral("CA-01"));
        Calibrate(0, 0.0f, {40.078f, 400.78f}, {30.0f, 90.0f});
        SetChannel(1, QStringLiteral("Redox"), 0, QStringLiteral("RX-02"));
        source.Values = {30.0f, 120.0f, 0, 0, 0, 0, 0, 0, 750.0f};
        Enter();
        page->tmrRead()->stop(); // the test gives the ticks itself
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        page->ReadTick(); // fills the ring and shows the first readings
        Settle();
    }

    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    int Paints(EntryRow row, int channel) const
    {
        return events.Of(page->lblEntry(EntryIndex(row, channel)), QEvent::Paint);
    }

    EventCount events;
};

// Regression: each changed value repainted the page beneath its label as well, and asked the
// page for a new layout.
TEST_F(RepaintTest, ATickRepaintsTheChangedReadingsAloneAndNothingBeneathThem)
{
    ShowReading();
    events.Clear();
    page->ReadTick();
    Settle();
    for (int c = 0; c < 2; ++c) {
        for (EntryRow row : AllEntryRows)
            EXPECT_EQ(Paints(row, c), 0) << "lblEntry(" << EntryIndex(row, c) << ")";
    }
    EXPECT_EQ(events.Of(page->lblTitle(), QEvent::Paint), 1); // the blink

    source.Values[0] = 31.0f; // channel 1 only
    events.Clear();
    page->ReadTick();
    Settle();
    EXPECT_EQ(Entry(EntryRow::MilliVolts, 0), QStringLiteral("30.5")); // averaged over two
    for (EntryRow row : {EntryRow::MilliVolts, EntryRow::Ppm, EntryRow::MolPerLitre})
        EXPECT_EQ(Paints(row, 0), 1) << "lblEntry(" << EntryIndex(row, 0) << ")";
    for (EntryRow row : {EntryRow::Type, EntryRow::Serial, EntryRow::PH, EntryRow::Temperature})
        EXPECT_EQ(Paints(row, 0), 0) << "lblEntry(" << EntryIndex(row, 0) << ")";
    EXPECT_EQ(Paints(EntryRow::MilliVolts, 1), 0);
    EXPECT_EQ(events.Of(page.get(), QEvent::Paint), 0);
    EXPECT_EQ(events.Of(page.get(), QEvent::LayoutRequest), 0);
}

// Regression: the heading changed colour before the averaging, whose event handling painted
// it at once with the old readings beside it; the new readings then needed a second paint pass.
TEST_F(RepaintTest, TheHeadingBlinksInThePaintThatShowsTheNewReadings)
{
    ShowReading();
    QLabel *millivolts = page->lblEntry(EntryIndex(EntryRow::MilliVolts, 0));
    std::vector<std::string> besideBlinks; // the reading beside each paint of the heading
    EventCount::Watch watch = [&](QObject *watched, QEvent *event) {
        if (watched == page->lblTitle() && event->type() == QEvent::Paint)
            besideBlinks.push_back(millivolts->text().toStdString());
    };
    events.OnEvent(watch);
    state->Averaging.SetYield([] { QCoreApplication::processEvents(); });
    for (const float mv : {40.0f, 50.0f}) {
        source.Values[0] = mv;
        events.Clear();
        page->ReadTick();
        Settle();
        EXPECT_EQ(Paints(EntryRow::MilliVolts, 0), 1) << mv << " mV";
    }
    state->Averaging.SetYield({});
    events.OnEvent({});
    EXPECT_EQ(besideBlinks, (std::vector<std::string>{"35.0", "45.0"}));
}

// The readings of a visit are shown afresh on the next: a steady value is not taken for one
// already on screen.
TEST_F(RepaintTest, ASteadyReadingIsShownAgainAfterReturningToThePage)
{
    ShowReading();
    EXPECT_EQ(Entry(EntryRow::MilliVolts, 0), QStringLiteral("30.0"));
    page->Leave();
    Enter();
    EXPECT_EQ(Entry(EntryRow::MilliVolts, 0), QStringLiteral("0"));
    page->ReadTick();
    EXPECT_EQ(Entry(EntryRow::MilliVolts, 0), QStringLiteral("30.0"));
    EXPECT_EQ(Entry(EntryRow::Ppm, 0), QStringLiteral("40.1"));
    EXPECT_EQ(page->lblEntry(EntryIndex(EntryRow::MilliVolts, 0))->accessibleName(),
              QStringLiteral("mV channel 1: 30.0"));
}

// The heading draws pictures of itself: each must be what a plain bold label of that colour
// shows on the page.
TEST_F(RepaintTest, TheHeadingLooksAsAPlainLabelOfItsColour)
{
    ShowReading();
    QLabel *heading = page->lblTitle();
    for (int blink = 0; blink < 2; ++blink) {
        const QColor colour = page->HeadingColour();
        QLabel plain(heading->text());
        plain.setFont(heading->font());
        plain.setAlignment(heading->alignment());
        QPalette colours = page->palette();
        colours.setColor(QPalette::WindowText, colour);
        plain.setPalette(colours);
        plain.resize(heading->size());

        const QImage shown = page->grab(heading->geometry()).toImage();
        const QImage expected = plain.grab().toImage();
        EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32),
                  expected.convertToFormat(QImage::Format_RGB32))
            << colour.name().toStdString();
        page->ReadTick();
    }
}

} // namespace
} // namespace korvalen::test

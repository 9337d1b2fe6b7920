// Following the recording without the window: the values the graph adds for a record, the
// pages that grow record by record exactly as a fresh load builds them, and the choice an
// update makes.
#include "report/ReportFollow.h"
#include "report/ReportLoader.h"

#include "GeneratedFile.h"
#include "support/TestDir.h"

#include <gtest/gtest.h>

namespace korvalen::report {
namespace {

namespace gen = korvalen::generated;

TEST(DynValues, TakeEachChannelsFieldOfTheShownUnit)
{
    ReportState report;
    report.ChanKind = {KindIon, KindPH, KindRedox, KindNone};
    report.ChanTempSensor = {3, 3, 0, 0};
    gen::FileOptions options;
    // A comment that names a unit must not be taken for that unit's line.
    options.Comment = [](int) { return QByteArray("pH mV ppm"); };
    const QByteArray block = gen::RecordBytes(12, options);
    // Record 12 of the generated file: mV -22.2, -12, 112.5; pH 7.12 on channel 2; ppm 42.0
    // and mol/l 4.00E-03 on channel 1; 22.5 degrees C on both sensor channels.
    const struct
    {
        int16_t type;
        std::array<float, 8> values;
    } cases[] = {
        {TypeMilliVolts, {-22.2f, -12.0f, 112.5f, 0, 0, 0, 0, 0}},
        {TypePH, {0, 7.12f, 0, 0, 0, 0, 0, 0}},
        {TypePpm, {42.0f, 0, 0, 0, 0, 0, 0, 0}},
        {TypeMolPerLitre, {0.004f, 0, 0, 0, 0, 0, 0, 0}},
        // By sensor number: both channels name sensor 3.
        {TypeTemperature, {0, 0, 22.5f, 0, 0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        report.DataType = c.type;
        const std::array<float, 8> values = DynValues(block, report, 4);
        for (size_t i = 0; i < 8; ++i)
            EXPECT_FLOAT_EQ(values[i], c.values[i]) << "type " << c.type << " value " << i;
    }
}

TEST(AppendRecordBlock, GrowsThePagesAsAFreshLoadBuildsThem)
{
    korvalen::test::TestDir dir;
    gen::FileOptions options;
    options.Records = 4090;
    ASSERT_TRUE(gen::WriteFile(dir.File("run.4ch"), options));
    ReportState loaded;
    ReportLoader loader(loaded, dir.File("run.4ch"), {}, {});
    ASSERT_TRUE(loader.Open());
    while (loader.Step(10) == LoadStatus::Running) {
    }

    // The head as the first load left it, then one block per stored record.
    ReportState followed;
    options.Records = 0;
    korvalen::test::TestDir::WriteBytes(dir.File("head.4ch"), gen::HeadBytes(options));
    ReportLoader head(followed, dir.File("head.4ch"), {}, {});
    ASSERT_TRUE(head.Open());
    while (head.Step(10) == LoadStatus::Running) {
    }
    int breaks = 0;
    for (int n = 1; n <= 4090; ++n) {
        if (AppendRecordBlock(followed.Pages, gen::RecordBytes(n, options))) {
            ++breaks;
            EXPECT_EQ(n, 4086);
            followed.Pages.AddPage();
        }
    }
    EXPECT_EQ(breaks, 1);
    ASSERT_EQ(followed.Pages.PageCount(), loaded.Pages.PageCount());
    for (int p = 0; p < loaded.Pages.PageCount(); ++p) {
        const Page &a = loaded.Pages.At(p);
        const Page &b = followed.Pages.At(p);
        ASSERT_EQ(a.LineCount(), b.LineCount()) << p;
        for (qsizetype i = 0; i < a.LineCount(); ++i)
            ASSERT_EQ(a.Bytes(i), b.Bytes(i)) << p << ":" << i;
    }
}

TEST(ChooseUpdate, FollowsTheShownFileAndTheLoad)
{
    const struct
    {
        bool onDataFile, unflushed, idle;
        UpdateAction action;
    } cases[] = {
        {true, false, true, UpdateAction::AlreadyUpdated},
        {true, false, false, UpdateAction::AlreadyUpdated},
        {true, true, true, UpdateAction::AppendNew},
        {true, true, false, UpdateAction::RefuseWhileLoad},
        {false, false, true, UpdateAction::SwitchToDataFile},
        {false, true, false, UpdateAction::RefuseWhileLoad},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ChooseUpdate(c.onDataFile, c.unflushed, c.idle), c.action)
            << c.onDataFile << c.unflushed << c.idle;
}

} // namespace
} // namespace korvalen::report

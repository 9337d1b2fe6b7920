// The two sample sources, alone and through the averaging: the instrument's slot mapping and
// the generated signals of simulation mode.
#include "signal/SignalSource.h"
#include "signal/Averager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace korvalen {
namespace {

TEST(InstrumentSource, MapsSlotsToFramePositionsAndSilencesChannelsFiveToEight)
{
    SlotValues raw{};
    for (int p = 0; p < SlotCount; ++p)
        raw[p] = 100.0f + static_cast<float>(p); // 8..11 set too: channels 5-8 must ignore them
    InstrumentSource source(raw);

    // Channel 1, sensor 1, channel 2, sensor 2, ... interleave in the frame.
    const float expected[SlotCount] = {100, 102, 104, 106, 0, 0, 0, 0, 101, 103, 105, 107};
    for (int slot = 0; slot < SlotCount; ++slot)
        EXPECT_EQ(source.Sample(slot), expected[slot]) << "slot " << slot;
    EXPECT_EQ(source.Sample(-1), 0.0f);
    EXPECT_EQ(source.Sample(SlotCount), 0.0f);
}

TEST(InstrumentSource, AveragesFollowTheLatestFrame)
{
    SlotValues raw{};
    InstrumentSource source(raw);
    Averager averager(source);
    averager.Reset(2);
    SlotValues out;
    out.fill(-1.0f);

    averager.AcquireAveraged(out); // no frame yet
    EXPECT_EQ(out, SlotValues{});

    raw.fill(-250.0f);
    averager.AcquireAveraged(out);
    EXPECT_FLOAT_EQ(out[0], -125.0f);
    EXPECT_FLOAT_EQ(out[8], -125.0f);
    for (int slot = 4; slot < FirstTempSlot; ++slot)
        EXPECT_EQ(out[slot], 0.0f) << "slot " << slot;
}

TEST(SimulatedSource, SensorSlotsAreExactly750AndChannelKStaysWithinItsBand)
{
    SimulatedSource source;
    Averager averager(source);
    averager.Reset(5);
    SlotValues out{};
    std::array<float, FirstTempSlot> lowest, highest;
    lowest.fill(1e9f);
    highest.fill(-1e9f);
    for (int call = 0; call < 400; ++call) {
        averager.AcquireAveraged(out);
        for (int slot = FirstTempSlot; slot < SlotCount; ++slot)
            ASSERT_EQ(out[slot], 750.0f) << "slot " << slot;
        for (int slot = 0; slot < FirstTempSlot; ++slot) {
            const float v = source.Sample(slot);
            lowest[slot] = std::min(lowest[slot], v);
            highest[slot] = std::max(highest[slot], v);
        }
    }
    for (int slot = 0; slot < FirstTempSlot; ++slot) {
        const float c = 70.0f * static_cast<float>(slot + 1);
        EXPECT_GE(lowest[slot], 0.0f) << "slot " << slot;
        EXPECT_LE(highest[slot], 2.0f * c) << "slot " << slot;
        // Not a constant: the samples spread over much of the band around c.
        EXPECT_LT(lowest[slot], 0.5f * c) << "slot " << slot;
        EXPECT_GT(highest[slot], 1.5f * c) << "slot " << slot;
    }
}

TEST(SimulatedSource, EveryRunRepeatsTheSameSequence)
{
    SimulatedSource first;
    SimulatedSource second;
    for (int i = 0; i < 200; ++i) {
        const int slot = i % SlotCount;
        ASSERT_EQ(first.Sample(slot), second.Sample(slot)) << "sample " << i;
    }
}

} // namespace
} // namespace korvalen

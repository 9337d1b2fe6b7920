// The moving average over a scripted source: fill, updates with wrap-around, stops and resets
// arriving through the yield callback, and the averaging numbers the pages can pass.
#include "signal/Averager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace korvalen {
namespace {

// Slot s gives Sequence[k] + 1000 * s on its k-th sample (the sequence repeats its last entry).
class ScriptedSource final : public SignalSource
{
public:
    explicit ScriptedSource(std::vector<float> sequence)
        : Sequence(std::move(sequence))
    {
    }
    float Sample(int slot) override
    {
        ++Taken;
        const size_t k = std::min(counts[slot]++, Sequence.size() - 1);
        return Sequence[k] + 1000.0f * static_cast<float>(slot);
    }
    int16_t Status() const override { return 1; }

    std::vector<float> Sequence;
    int Taken = 0;

private:
    std::array<size_t, SlotCount> counts{};
};

constexpr float Untouched = -42.0f;

SlotValues UntouchedValues()
{
    SlotValues v;
    v.fill(Untouched);
    return v;
}

// Every slot's average is its base offset plus `expected`.
void ExpectAverages(const SlotValues &out, float expected)
{
    for (int s = 0; s < SlotCount; ++s)
        EXPECT_FLOAT_EQ(out[s], expected + 1000.0f * static_cast<float>(s)) << "slot " << s;
}

TEST(Averager, FillThenUpdatesAverageTheLastNSamplesWithWrapAround)
{
    ScriptedSource source({1, 2, 6, 10, 4, 7});
    Averager averager(source);
    averager.Reset(3);
    SlotValues out = UntouchedValues();

    averager.AcquireAveraged(out);
    EXPECT_TRUE(averager.AveragingReady);
    EXPECT_EQ(source.Taken, 3 * SlotCount);
    ExpectAverages(out, 3.0f); // (1 + 2 + 6) / 3

    // Each update replaces the oldest row: 1, then 2, then (after wrapping) 6.
    const struct
    {
        float average;
        int16_t position;
    } steps[] = {{6.0f, 1}, {20.0f / 3.0f, 2}, {7.0f, 0}};
    for (const auto &step : steps) {
        averager.AcquireAveraged(out);
        ExpectAverages(out, step.average);
        EXPECT_EQ(averager.RingPosition, step.position);
    }
    EXPECT_EQ(source.Taken, 6 * SlotCount);
}

TEST(Averager, OneSampleAverageIsTheNewestSample)
{
    ScriptedSource source({5, 9, -3});
    Averager averager(source);
    averager.Reset(1);
    SlotValues out{};
    for (float newest : {5.0f, 9.0f, -3.0f}) {
        averager.AcquireAveraged(out);
        ExpectAverages(out, newest);
        EXPECT_EQ(averager.RingPosition, 0);
    }
}

TEST(Averager, NumbersBelowOneAverageOneSample)
{
    for (int16_t n : {int16_t(0), int16_t(-5), int16_t(-32768)}) {
        ScriptedSource source({4, 8});
        Averager averager(source);
        averager.Reset(n);
        EXPECT_EQ(averager.AveragingNumber, 1) << n;
        SlotValues out{};
        averager.AcquireAveraged(out);
        EXPECT_TRUE(averager.AveragingReady) << n;
        EXPECT_EQ(source.Taken, SlotCount) << n;
        ExpectAverages(out, 4.0f);
    }
}

TEST(Averager, ResetWithAnotherNumberDiscardsTheOldRing)
{
    ScriptedSource source({100, 100, 1, 2, 3, 4});
    Averager averager(source);
    averager.Reset(2);
    SlotValues out{};
    averager.AcquireAveraged(out);
    averager.AcquireAveraged(out); // ring now holds 100 and 1

    averager.Reset(3);
    EXPECT_FALSE(averager.AveragingReady);
    averager.AcquireAveraged(out);
    ExpectAverages(out, 3.0f); // 2, 3, 4 only
    averager.AcquireAveraged(out);
    ExpectAverages(out, 11.0f / 3.0f); // 3, 4, 4: the update subtracts only new samples
}

TEST(Averager, StopDuringFillReturnsAtOnceAndDeliversNothing)
{
    ScriptedSource source({1, 2, 3});
    Averager averager(source);
    int yields = 0;
    averager.SetYield([&] {
        if (++yields == 5)
            averager.Stop();
    });
    averager.Reset(3);
    SlotValues out = UntouchedValues();

    averager.AcquireAveraged(out);
    EXPECT_FALSE(averager.AveragingReady);
    EXPECT_EQ(source.Taken, 5); // the sample whose yield saw the stop is still taken
    EXPECT_EQ(out, UntouchedValues());

    // Stopped: further calls take nothing until the next reset, which starts a fresh fill.
    averager.AcquireAveraged(out);
    EXPECT_EQ(source.Taken, 5);
    source.Sequence = {7};
    averager.Reset(2);
    averager.AcquireAveraged(out);
    EXPECT_TRUE(averager.AveragingReady);
    ExpectAverages(out, 7.0f);
}

TEST(Averager, StopDuringUpdateKeepsDoneSlotsAndHoldsThePosition)
{
    ScriptedSource source({2, 4, 10});
    Averager averager(source);
    int yields = 0;
    int stopAt = -1;
    averager.SetYield([&] {
        if (++yields == stopAt)
            averager.Stop();
    });
    averager.Reset(2);
    SlotValues out{};
    averager.AcquireAveraged(out); // 2 and 4 → 3
    stopAt = yields + 3;
    averager.AcquireAveraged(out);

    for (int s = 0; s < SlotCount; ++s) {
        const float expected = (s < 3 ? 7.0f : 3.0f) + 1000.0f * static_cast<float>(s);
        EXPECT_FLOAT_EQ(out[s], expected) << "slot " << s;
    }
    EXPECT_EQ(averager.RingPosition, 0);
    EXPECT_TRUE(averager.AveragingReady);
}

// A reset from inside the yield (a new averaging number typed while the ring fills) used to
// leave the running fill writing rows of a ring sized for the old number.
TEST(Averager, ResetDuringFillEndsTheRunningCall)
{
    ScriptedSource source({1, 2, 3, 4, 5, 6});
    Averager averager(source);
    int yields = 0;
    averager.SetYield([&] {
        if (++yields == 30)
            averager.Reset(1);
    });
    averager.Reset(4);
    SlotValues out = UntouchedValues();

    averager.AcquireAveraged(out);
    EXPECT_FALSE(averager.AveragingReady);
    EXPECT_EQ(out, UntouchedValues());

    averager.AcquireAveraged(out);
    EXPECT_TRUE(averager.AveragingReady);
    EXPECT_EQ(averager.AveragingNumber, 1);
    EXPECT_EQ(source.Taken, 30 + SlotCount);
    for (int s = 0; s < SlotCount; ++s) // N = 1: each slot shows its newest sample
        EXPECT_FLOAT_EQ(out[s], source.Sequence[s < 6 ? 3 : 2] + 1000.0f * s) << "slot " << s;
}

TEST(Averager, CallFromInsideTheYieldIsDropped)
{
    ScriptedSource source({1, 2});
    Averager averager(source);
    SlotValues nestedOut = UntouchedValues();
    int nestedCalls = 0;
    averager.SetYield([&] {
        if (nestedCalls++ == 0)
            averager.AcquireAveraged(nestedOut); // a read tick firing during the fill
    });
    averager.Reset(2);
    SlotValues out{};
    averager.AcquireAveraged(out);

    EXPECT_EQ(source.Taken, 2 * SlotCount);
    EXPECT_EQ(nestedOut, UntouchedValues());
    ExpectAverages(out, 1.5f);
}

TEST(Averager, SourceStatusFollowsTheSource)
{
    SimulatedSource simulated;
    SlotValues raw{};
    InstrumentSource instrument(raw);
    Averager averager(simulated);
    EXPECT_EQ(averager.SourceStatus, 0);
    EXPECT_FLOAT_EQ(averager.ReadSignalSlot(8), 750.0f);
    EXPECT_EQ(averager.SourceStatus, -1);

    averager.SetSource(instrument);
    averager.ReadSignalSlot(0);
    EXPECT_EQ(averager.SourceStatus, 1);
    instrument.SetConnected(false);
    averager.ReadSignalSlot(0);
    EXPECT_EQ(averager.SourceStatus, 0);
}

} // namespace
} // namespace korvalen

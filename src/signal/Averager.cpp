#include "signal/Averager.h"

#include "common/FlagGuard.h"

#include <algorithm>

namespace korvalen {

void Averager::Reset(int16_t averagingNumber)
{
    // The pages let the user type any whole number; the ring needs at least one row.
    AveragingNumber = std::max<int16_t>(averagingNumber, 1);
    RingPosition = 0;
    AveragingReady = false;
    ReadingActive = true;
    ++generation_;
}

void Averager::AcquireAveraged(SlotValues &out)
{
    // A read tick that fires while an earlier call is handling events would otherwise run a
    // second fill over the ring the first one is writing into.
    if (busy_)
        return;
    const FlagGuard guard(busy_);

    // The fields are public, so a ready flag over a ring of another size is refilled rather than
    // read out of range.
    const bool ringFits = ring_.size() == static_cast<size_t>(AveragingNumber) &&
                          RingPosition >= 0 && RingPosition < AveragingNumber;
    if (AveragingReady && ringFits)
        Update(out, generation_);
    else
        Fill(out, generation_);
}

void Averager::Fill(SlotValues &out, uint32_t generation)
{
    const int16_t n = std::max<int16_t>(AveragingNumber, 1);
    AveragingNumber = n;
    AveragingReady = false;
    sums_.fill(0.0f);
    ring_.assign(static_cast<size_t>(n), SlotValues{});

    for (int r = 0; r < n; ++r) {
        for (int s = 0; s < SlotCount; ++s) {
            if (!ReadingActive)
                return;
            const float v = ReadSignalSlot(s);
            if (generation_ != generation)
                return; // reset while events ran: this ring is no longer wanted
            ring_[r][s] = v;
            sums_[s] += v;
        }
    }

    AveragingReady = true;
    RingPosition = 0;
    const float divisor = static_cast<float>(n);
    for (int s = 0; s < SlotCount; ++s)
        out[s] = sums_[s] / divisor;
}

void Averager::Update(SlotValues &out, uint32_t generation)
{
    const float divisor = static_cast<float>(AveragingNumber);
    const auto row = static_cast<size_t>(RingPosition);
    for (int s = 0; s < SlotCount; ++s) {
        if (!ReadingActive)
            return; // slots already done keep their new samples; the row stays the oldest
        const float v = ReadSignalSlot(s);
        if (generation_ != generation)
            return;
        sums_[s] = v + sums_[s] - ring_[row][s];
        ring_[row][s] = v;
        out[s] = sums_[s] / divisor;
    }
    RingPosition = static_cast<int16_t>((RingPosition + 1) % AveragingNumber);
}

float Averager::ReadSignalSlot(int slot)
{
    if (yield_)
        yield_();
    SourceStatus = source_->Status();
    return source_->Sample(slot);
}

} // namespace korvalen

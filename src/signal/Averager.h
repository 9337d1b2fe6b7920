// Moving averages of the twelve signal slots: one sample per slot per call, a ring of the last
// N samples and running sums, all in single precision. One averaging process runs at a time;
// the acquisition page and the calibration dialogs take turns and reset it when they start.
#pragma once

#include "common/Model.h"
#include "signal/SignalSource.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace korvalen {

class Averager
{
public:
    explicit Averager(SignalSource &source)
        : source_(&source)
    {
    }

    void SetSource(SignalSource &source) { source_ = &source; }
    // Runs before every sample so that pending events (a stop button) can be handled; the
    // program passes the event loop's processEvents, tests pass their own.
    void SetYield(std::function<void()> yield) { yield_ = std::move(yield); }

    // A caller's reset: N (a value below 1 counts as 1), ring position 0, not ready, reading.
    void Reset(int16_t averagingNumber);
    // Ends the running call at its next sample.
    void Stop() { ReadingActive = false; }

    // One sample per slot; fills the ring first when it is not ready. `out` is written only
    // when averages are delivered. A call made from the yield callback while another call is
    // running returns at once, and a reset from the yield callback ends the running call.
    void AcquireAveraged(SlotValues &out);
    float ReadSignalSlot(int slot);

    int16_t AveragingNumber = 1;
    bool AveragingReady = false;
    bool ReadingActive = false;
    int16_t RingPosition = 0;
    int16_t SourceStatus = 0; // -1 simulated, 1 instrument, 0 before the first sample

private:
    void Fill(SlotValues &out, uint32_t generation);
    void Update(SlotValues &out, uint32_t generation);

    SignalSource *source_;
    std::function<void()> yield_;
    std::vector<SlotValues> ring_;
    SlotValues sums_{};
    uint32_t generation_ = 0; // counts resets, so a call can tell that one ran during its yield
    bool busy_ = false;
};

} // namespace korvalen

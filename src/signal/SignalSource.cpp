#include "signal/SignalSource.h"

#include <cmath>

namespace korvalen {

namespace {

bool IsSlot(int slot)
{
    return slot >= 0 && slot < SlotCount;
}

} // namespace

float SimulatedSource::Sample(int slot)
{
    // The sensor slots draw their two numbers too, so the sequence depends only on the number
    // of samples taken before.
    const double r1 = uniform_(generator_);
    const double r2 = uniform_(generator_);
    if (!IsSlot(slot))
        return 0.0f;
    if (slot >= FirstTempSlot)
        return 750.0f;
    const double c = 70.0 * (slot + 1);
    return static_cast<float>(c + c * r1 * std::sin(r2 * 1221.0 - 5223.0));
}

float InstrumentSource::Sample(int slot)
{
    // The frame carries four electrode potentials; channels 5 to 8 have no input on this head.
    if (!IsSlot(slot) || (slot >= 4 && slot < FirstTempSlot))
        return 0.0f;
    return raw_[RawPositionOfSlot(slot)];
}

} // namespace korvalen

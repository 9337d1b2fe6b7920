// Where a signal sample comes from: generated signals in simulation mode, or the instrument's
// latest frame values. The averaging asks its source for one sample per slot.
#pragma once

#include "common/Model.h"

#include <cstdint>
#include <random>

namespace korvalen {

class SignalSource
{
public:
    virtual ~SignalSource() = default;
    virtual float Sample(int slot) = 0;
    // What a sample from this source sets SourceStatus to: -1 simulated, 1 instrument,
    // 0 when the instrument link has lost its device (no sample can be had).
    virtual int16_t Status() const = 0;
};

// c + c * r1 * sin(r2 * 1221 - 5223) with c = 70 * (slot + 1); 750.0 for the sensor slots.
// The generator has a fixed seed, so every run repeats the same sequence.
class SimulatedSource final : public SignalSource
{
public:
    float Sample(int slot) override;
    int16_t Status() const override { return -1; }

private:
    std::mt19937 generator_{20260101u};
    std::uniform_real_distribution<double> uniform_{0.0, 1.0};
};

// Reads the instrument's values through the slot mapping; channels 5 to 8 give 0.0.
class InstrumentSource final : public SignalSource
{
public:
    explicit InstrumentSource(const SlotValues &rawValues)
        : raw_(rawValues)
    {
    }
    float Sample(int slot) override;
    int16_t Status() const override { return connected_ ? 1 : 0; }
    void SetConnected(bool connected) { connected_ = connected; }

private:
    const SlotValues &raw_;
    bool connected_ = true;
};

// Raw frame position of a signal slot: slots 0..4 → 2 × slot, 5..7 → slot + 4,
// 8..11 → 2 × (slot − 8) + 1.
constexpr int RawPositionOfSlot(int slot)
{
    if (slot <= 4)
        return 2 * slot;
    if (slot <= 7)
        return slot + 4;
    return 2 * (slot - 8) + 1;
}

} // namespace korvalen

// What the emulated instrument puts on the line for one request: eight values as sign, four
// digits of the value times ten and a tab, the last tab replaced by the end mark 0x04, and
// the damaged forms the fault modes send instead.
#pragma once

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>

#include <array>
#include <optional>

namespace emulator {

constexpr int FrameLength = 48;
constexpr int ValueCount = 8;
using FrameValues = std::array<double, ValueCount>;

// The kinds of answer; Random is a mode that draws one of the others for every request.
enum class Fault { None, Silence, Short, Late, BadEnd, Garbage, Random };

std::optional<Fault> ParseFault(const QString &name);
// The kind's name in the request log: "whole", "silent", "short", "late", "bad-end", "garbage".
const char *FaultName(Fault fault);
// The random mode's draw: a whole answer half of the time, each of the five faults a tenth.
Fault DrawFault(QRandomGenerator &random);

// A well-formed frame; values are clamped to -999.9 .. +999.9.
QByteArray EncodeFrame(const FrameValues &values);

// The bytes of the answer under `fault`; empty for silence. A late answer is a complete
// frame (its delay is the sender's business). `random` gives bytes for the garbage mode.
QByteArray AnswerBytes(const FrameValues &values, Fault fault, QRandomGenerator &random);

} // namespace emulator

// The instrument's data frame: 48 bytes, eight values of six bytes each (a sign, four digits
// of the value times ten, a separator), byte 47 the end-of-transmission mark. The decoder is
// lenient in the instrument's own way: every byte goes through DecodeFrameByte, and the
// resulting text is read with the leading-number rule, so a damaged byte ends a number early
// instead of raising an error.
#pragma once

#include "common/Model.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace korvalen {

constexpr int FrameLength = 48;
constexpr int FrameValueCount = 8;
constexpr int FrameValueWidth = 6;
constexpr int FrameEndIndex = FrameLength - 1;
constexpr char FrameEndByte = 0x04;

// The request the instrument answers with one frame: start-of-text and a zero byte.
inline QByteArray FrameRequest()
{
    return QByteArray("\x02\x00", 2);
}

// "+", "-", "0".."9", a tab, "[EOT]" for 0x04, "Error" for any other byte.
QString DecodeFrameByte(uint8_t byte);

// True when the frame is complete: 48 bytes or more, byte 47 the end mark.
bool IsCompleteFrame(const QByteArray &frame);

// One value of the frame (k = 0..7) as the instrument's decoder reads it.
float DecodeFrameValue(const QByteArray &frame, int k);

// Fills raw[0..7] from the first 48 bytes of `frame`; positions 8..11 stay as they are.
// Returns false, leaving `raw` untouched, when fewer than 48 bytes are given. The end mark
// is the caller's test (IsCompleteFrame).
bool DecodeFrame(const QByteArray &frame, SlotValues &raw);

} // namespace korvalen

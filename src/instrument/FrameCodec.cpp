#include "instrument/FrameCodec.h"

#include "common/Helpers.h"

#include <cmath>

namespace korvalen {

QString DecodeFrameByte(uint8_t byte)
{
    if (byte == 0x2B)
        return QStringLiteral("+");
    if (byte == 0x2D)
        return QStringLiteral("-");
    if (byte >= 0x30 && byte <= 0x39)
        return QString(QChar(byte));
    if (byte == 0x09)
        return QStringLiteral("\t");
    if (byte == 0x04)
        return QStringLiteral("[EOT]");
    return QStringLiteral("Error");
}

bool IsCompleteFrame(const QByteArray &frame)
{
    return frame.size() >= FrameLength && frame.at(FrameEndIndex) == FrameEndByte;
}

namespace {

uint8_t ByteAt(const QByteArray &frame, int index)
{
    return static_cast<uint8_t>(frame.at(index));
}

// At least three integer digits and exactly one decimal: 5.6 → "005.6", -12.3 → "-012.3".
QString FormatThreeDotOne(double m)
{
    QString digits = QString::number(std::fabs(m), 'f', 1);
    while (digits.size() < 5)
        digits.prepend(QLatin1Char('0'));
    if (m < 0.0)
        digits.prepend(QLatin1Char('-'));
    return digits;
}

} // namespace

float DecodeFrameValue(const QByteArray &frame, int k)
{
    const int start = FrameValueWidth * k;
    // The sign field holds one character: "Error" and "[EOT]" count by their first letter,
    // which is why a damaged sign byte reads as 0 rather than as a positive value.
    const QString sign = DecodeFrameByte(ByteAt(frame, start)).left(1);
    QString digits;
    for (int i = 1; i <= 4; ++i)
        digits += DecodeFrameByte(ByteAt(frame, start + i));
    const double m = LeadingNumber(digits) / 10.0;
    return static_cast<float>(LeadingNumber(sign + FormatThreeDotOne(m)));
}

bool DecodeFrame(const QByteArray &frame, SlotValues &raw)
{
    if (frame.size() < FrameLength)
        return false;
    for (int k = 0; k < FrameValueCount; ++k)
        raw[k] = DecodeFrameValue(frame, k);
    return true;
}

} // namespace korvalen

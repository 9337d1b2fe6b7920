/*
 * Turns eight numbers into the fixed 48-byte answer and, when a fault is asked for, into a damaged
 * form of it. The damaged forms are cut from or built around the well-formed frame, so its layout
 * is defined in one place. The caller settles delays and random kinds beforehand, and passes in
 * the generator so that its draws stay in one sequence.
 */
#include "FrameEncoder.h"

#include <algorithm>
#include <cmath>

namespace emulator {

std::optional<Fault> ParseFault(const QString &name)
{
    if (name == QLatin1String("none"))
        return Fault::None;
    if (name == QLatin1String("silence"))
        return Fault::Silence;
    if (name == QLatin1String("short"))
        return Fault::Short;
    if (name == QLatin1String("late"))
        return Fault::Late;
    if (name == QLatin1String("bad-end"))
        return Fault::BadEnd;
    if (name == QLatin1String("garbage"))
        return Fault::Garbage;
    if (name == QLatin1String("random"))
        return Fault::Random;
    return std::nullopt;
}

const char *FaultName(Fault fault)
{
    switch (fault) {
    case Fault::None:
        return "whole";
    case Fault::Silence:
        return "silent";
    case Fault::Short:
        return "short";
    case Fault::Late:
        return "late";
    case Fault::BadEnd:
        return "bad-end";
    case Fault::Garbage:
        return "garbage";
    case Fault::Random:
        return "random";
    }
    return "?";
}

Fault DrawFault(QRandomGenerator &random)
{
    constexpr Fault Faults[] = {Fault::Silence, Fault::Short, Fault::Late, Fault::BadEnd,
                                Fault::Garbage};
    const quint32 draw = random.bounded(10u);
    // Draws 0 to 4 give a whole frame and 5 to 9 index the table: 7 takes entry 2, Late.
    return draw < 5 ? Fault::None : Faults[draw - 5];
}

QByteArray EncodeFrame(const FrameValues &values)
{
    QByteArray frame;
    frame.reserve(FrameLength);
    for (double value : values) {
        // Clamping first keeps tenths within four digits, so each field is six bytes: -56.7
        // becomes -567 and goes out as -0567 and a tab.
        const long tenths = std::lround(std::clamp(value, -999.9, 999.9) * 10.0);
        frame.append(tenths < 0 ? '-' : '+');
        frame.append(QByteArray::number(std::labs(tenths)).rightJustified(4, '0'));
        frame.append('\t');
    }
    frame[FrameLength - 1] = 0x04;
    return frame;
}

QByteArray AnswerBytes(const FrameValues &values, Fault fault, QRandomGenerator &random)
{
    QByteArray frame = EncodeFrame(values);
    switch (fault) {
    case Fault::None:
    case Fault::Late:
    case Fault::Random: // drawn by the sender before it gets here
        return frame;
    case Fault::Silence:
        return QByteArray();
    case Fault::Short:
        // Five complete fields of six bytes, without an end mark.
        return frame.left(30);
    case Fault::BadEnd:
        frame[FrameLength - 1] = '\n';
        return frame;
    case Fault::Garbage: {
        // Sixteen bytes of noise ahead of the frame: the first 48 bytes the client reads
        // then end inside the frame, never on its end mark.
        QByteArray noise;
        while (noise.size() < 16) {
            const char byte = static_cast<char>(random.generate() & 0xFF);
            // An end mark inside the noise would end the frame early, so such a byte is drawn
            // again.
            if (byte != 0x04 && byte != 0x02)
                noise.append(byte);
        }
        return noise + frame;
    }
    }
    return frame;
}

} // namespace emulator

// The frame decoder over arbitrary bytes, held against the decoding rule worked out byte by
// byte: the sign byte's first character, the four digit bytes' texts read with the
// leading-number rule, the value over ten written "000.0", and the two read together.
#include "FuzzSupport.h"

#include "instrument/FrameCodec.h"

#include <charconv>
#include <cmath>
#include <string>

using namespace korvalen;
using namespace korvalen::fuzz;

namespace {

std::string ByteText(uint8_t b)
{
    if (b == '+' || b == '-' || (b >= '0' && b <= '9'))
        return std::string(1, static_cast<char>(b));
    if (b == '\t')
        return "\t";
    if (b == 0x04)
        return "[EOT]";
    return "Error";
}

// The leading number of texts made only of the decoder's pieces: signs, digits, tabs, "[EOT]",
// "Error" and one ".". Tabs are skipped; an "E" after digits starts an exponent that the
// following "r" ends empty, so it adds nothing.
double Leading(const std::string &text)
{
    std::string s;
    for (const char c : text) {
        if (c != '\t')
            s += c;
    }
    std::string number;
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-')
            number += '-';
        ++i;
    }
    bool digits = false;
    for (; i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == '.'); ++i) {
        if (s[i] == '.' && number.find('.') != std::string::npos)
            break;
        digits = digits || s[i] != '.';
        number += s[i];
    }
    if (!digits)
        return 0.0;
    double v = 0.0;
    std::from_chars(number.data(), number.data() + number.size(), v);
    return v;
}

float Expected(const QByteArray &frame, int k)
{
    const auto at = [&](int i) { return static_cast<uint8_t>(frame[6 * k + i]); };
    const std::string sign = ByteText(at(0)).substr(0, 1);
    const std::string digits =
        ByteText(at(1)) + ByteText(at(2)) + ByteText(at(3)) + ByteText(at(4));
    // The digits read as a whole number of tenths: at most four digits, so exact.
    const long tenths = std::lround(Leading(digits));
    std::string whole = std::to_string(std::labs(tenths) / 10);
    while (whole.size() < 3)
        whole.insert(0, 1, '0');
    const std::string f =
        (tenths < 0 ? "-" : "") + whole + '.' + std::to_string(std::labs(tenths) % 10);
    return static_cast<float>(Leading(sign + f));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray frame = Bytes(data, size);
    for (size_t i = 0; i < size; ++i) {
        FUZZ_CHECK(DecodeFrameByte(data[i]).toStdString() == ByteText(data[i]),
                   QStringLiteral("byte %1").arg(data[i]));
    }
    FUZZ_CHECK(IsCompleteFrame(frame) == (size >= 48 && data[47] == 0x04),
               QStringLiteral("completeness of a frame of %1 bytes").arg(size));

    SlotValues raw;
    raw.fill(-7.0f);
    const bool decoded = DecodeFrame(frame, raw);
    FUZZ_CHECK(decoded == (size >= 48), QStringLiteral("decoded %1 bytes").arg(size));
    for (int k = 0; k < SlotCount; ++k) {
        const float want = decoded && k < 8 ? Expected(frame, k) : -7.0f;
        FUZZ_CHECK(raw[k] == want, QStringLiteral("value %1 is %2, should be %3: %4")
                                       .arg(k)
                                       .arg(raw[k])
                                       .arg(want)
                                       .arg(Shown(frame.mid(6 * k, 6))));
    }
    return 0;
}

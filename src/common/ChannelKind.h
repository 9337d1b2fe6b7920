// What an electrode channel measures, decided in one place: from an electrode type's name (the
// settings, a file's head) or from its position in the type lists. A switch over the kind has
// no default, so that the compiler names every place a new kind must be handled.
#pragma once

#include <QString>

#include <cstdint>

namespace korvalen {

// The 8-channel head carries eight fields; the 4-channel variant uses the first four.
constexpr int MaxChannels = 8;

enum class ChannelKind : int16_t { None = 0, Redox = 1, PH = 2, Ion = 3 };

// A name holding "None" is no electrode; one holding "Redox" a redox electrode (shown in mV
// only), then one holding "(pH" a pH electrode; any other an ion-selective electrode.
ChannelKind KindOfType(const QString &name);

// pH and ion-selective electrodes are calibrated and their readings converted; a redox electrode
// is shown in mV only, and a channel without electrode has nothing to calibrate.
constexpr bool IsCalibrated(ChannelKind kind)
{
    switch (kind) {
    case ChannelKind::PH:
    case ChannelKind::Ion:
        return true;
    case ChannelKind::None:
    case ChannelKind::Redox:
        return false;
    }
    return false;
}

// The type lists put "None" first and the catalogue's "H (pH)" and "Redox" last: position 0 is
// no electrode, 25 pH, 26 redox; any other (an unknown name's -1 too) ion-selective.
constexpr int PhListPosition = 25;
constexpr int RedoxListPosition = 26;
constexpr ChannelKind KindOfPosition(int position)
{
    if (position == 0)
        return ChannelKind::None;
    if (position == PhListPosition)
        return ChannelKind::PH;
    if (position == RedoxListPosition)
        return ChannelKind::Redox;
    return ChannelKind::Ion;
}

} // namespace korvalen

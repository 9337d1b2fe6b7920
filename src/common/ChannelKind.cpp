/*
 * Derives a channel's kind from case-sensitive substrings of its type name; an empty or unknown
 * name counts as Ion.
 */
#include "common/ChannelKind.h"

#include <QLatin1String>

namespace korvalen {

ChannelKind KindOfType(const QString &name)
{
    if (name.contains(QLatin1String("None")))
        return ChannelKind::None;
    if (name.contains(QLatin1String("Redox")))
        return ChannelKind::Redox;
    if (name.contains(QLatin1String("(pH")))
        return ChannelKind::PH;
    return ChannelKind::Ion;
}

} // namespace korvalen

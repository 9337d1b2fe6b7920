/*
 * Exposes the included migration list as a span; the latest schema version is its highest Version,
 * wherever that entry stands.
 */
#include "store/Migrations.h"

#include <algorithm>
#include <array>

namespace korvalen::store {

namespace {

constexpr Migration All[] = {
#include "store/Migrations.inc"
};

} // namespace

std::span<const Migration> Migrations()
{
    return All;
}

int LatestSchemaVersion()
{
    return std::ranges::max(Migrations(), {}, &Migration::Version).Version;
}

} // namespace korvalen::store

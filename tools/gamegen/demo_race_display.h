#pragma once
// The demo game's race displays in Global\INGAMEB.BUN: the single-race, drift
// and drag packages with the objects and scripts the race writes to, and a
// map texture for each track.
#include "tools/gamegen/chunk_writer.h"
#include "tools/gamegen/package_writer.h"

#include <vector>

namespace velk::gamegen {

// Colours of the demo display's backings, which the race tests look for.
inline constexpr std::uint32_t kDemoPositionBacking = 0xFF1030C0;
inline constexpr std::uint32_t kDemoLapBacking = 0xFF10A040;
inline constexpr std::uint32_t kDemoDriftBacking = 0xFFC010C0;
inline constexpr std::uint32_t kDemoLeaderBacking = 0xFF6010A0;
inline constexpr std::uint32_t kDemoDragHeat = 0xFFE07010;
inline constexpr std::uint32_t kDemoMapColour = 0xFF30D0D0;

PackageSpec demoSingleRaceDisplay();
PackageSpec demoDriftDisplay();
PackageSpec demoDragDisplay();

// A texture pack "HUD" with "TRACK<n>_MAP" for each demo track, then the
// three packages.
void writeDemoRaceDisplays(ChunkWriter& w);

}  // namespace velk::gamegen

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
inline constexpr std::uint32_t kDemoNeedle = 0xFFFF3030;
inline constexpr std::uint32_t kDemoRpmFill = 0xFFFF9020;
inline constexpr std::uint32_t kDemoNosFill = 0xFF2080FF;
// Where the gauges stand in the 640 x 480 picture (centre at 0, 0): the
// tachometer's and the driftometer's pivots, their needles' length, and the
// revs and nitrous bars (left edge at kDemoBarX - kDemoBarWidth / 2).
inline constexpr float kDemoTachPivotX = -185, kDemoTachPivotY = 185;
inline constexpr float kDemoDriftPivotX = 0, kDemoDriftPivotY = 210;
inline constexpr float kDemoNeedleLength = 26;
inline constexpr float kDemoBarX = -230, kDemoBarWidth = 140;
inline constexpr float kDemoRpmBarY = 214, kDemoNosBarY = 146;

PackageSpec demoSingleRaceDisplay();
PackageSpec demoDriftDisplay();
PackageSpec demoDragDisplay();

// A texture pack "HUD" with "TRACK<n>_MAP" for each demo track, then the
// three packages.
void writeDemoRaceDisplays(ChunkWriter& w);

}  // namespace velk::gamegen

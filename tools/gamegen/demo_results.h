#pragma once
// The demo game's packages of the race's own screens: the results table
// (also the tournament's standings), one driver's statistics, the post-race
// menu of a career race and the pause menu.
#include "tools/gamegen/package_writer.h"

#include <vector>

namespace velk::gamegen {

std::vector<PackageSpec> demoResultsPackages();

}  // namespace velk::gamegen

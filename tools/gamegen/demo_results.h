#pragma once
// The demo game's packages of the screens after a race: the results table
// (also the tournament's standings), one driver's statistics and the
// post-race menu of a career race.
#include "tools/gamegen/package_writer.h"

#include <vector>

namespace velk::gamegen {

std::vector<PackageSpec> demoResultsPackages();

}  // namespace velk::gamegen

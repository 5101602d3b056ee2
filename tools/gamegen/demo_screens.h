#pragma once
// The demo game's packages of the screens behind the quick race's first
// steps: car customising, the career menu, the career map with its scroller
// and the event briefing.
#include "tools/gamegen/package_writer.h"

#include <vector>

namespace velk::gamegen {

// The career menu's package name; its nameHashUpper is the hash the front
// end looks it up by.
inline constexpr const char* kDemoCareerMenuPackage = "MU_UG_CareerMenu_OEHHAHUZ.fng";

std::vector<PackageSpec> demoScreenPackages();

}  // namespace velk::gamegen

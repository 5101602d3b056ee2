#pragma once
// Track 1001 of the demo game: the generated city with the database's routes.
#include "tools/gamegen/city_generator.h"

#include <filesystem>

namespace velk::gamegen {

CityOptions demoCityOptions();
// Writes Tracks\TRACKB1001.lzc (routes, collision, city tables, textures)
// and the region's two stream files.
void writeDemoCity(const std::filesystem::path& root);

}  // namespace velk::gamegen

#pragma once
// The demo cars' textures: each car's own pack (door lines with their masks,
// lights, shadows, a traffic car's skins), its vinyls, and the pack shared by
// every car (windows, driver, tyres, rims, plates, decals, trim).
#include "tools/gamegen/car_shape.h"
#include "tools/gamegen/texture_pack_writer.h"

#include <cstdint>
#include <vector>

namespace velk::gamegen {

// Skins, door lines and vinyls share one size, so every layer fits.
inline constexpr std::uint32_t kDemoSkinSize = 64;

// The TEXTURE texts of the demo garage's vinyls; a car's vinyl texture is
// car name + "_" + text, its mask that + "_MASK".
inline constexpr const char* kDemoVinyls[] = {"VINYL_FLAMES", "VINYL_STRIPES", "VINYL_TRIBAL", "VINYL_CHECKER"};

std::vector<TextureSpec> demoCarOwnTextures(const CarShape& shape);
std::vector<TextureSpec> demoCarVinyls(const CarShape& shape);
std::vector<TextureSpec> demoSharedCarTextures();

}  // namespace velk::gamegen

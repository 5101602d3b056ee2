#pragma once
// Procedural pictures for the demo game's textures: asphalt, road markings,
// brick, glass, sky, signs. Deterministic, so the demo game is the same on
// every machine.
#include <cstdint>
#include <vector>

namespace velk::gamegen {

enum class Pattern { asphalt, road, brick, glass, sky, sign, concrete, grass, trackMap };

// ARGB pixels (stored blue, green, red, alpha) of a square-ish picture and
// its box-filtered mip levels, largest first.
std::vector<uint8_t> patternPixels(Pattern pattern, uint32_t width, uint32_t height, uint32_t mipCount);

// Mip levels a picture of this size can have down to 1 x 1.
uint32_t fullMipCount(uint32_t width, uint32_t height);

}  // namespace velk::gamegen

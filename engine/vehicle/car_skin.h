#pragma once
// The painted skin of a car: the paint's colour with the vinyl layers and the
// door lines laid over it, in A8R8G8B8 (bytes blue, green, red, alpha) with
// its mip levels, largest first.
#include "engine/render/texture_pack.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velk {

// A colour of the skin as one ARGB value, 0xAARRGGBB.
using SkinColour = std::uint32_t;

struct SkinLayer {
    std::string name;                      // the layer's texture name
    const TextureImage* vinyl = nullptr;   // none: the layer is missing
    const TextureImage* mask = nullptr;    // the mask's first byte per pixel says how much of the layer shows
    bool recolour = false;                 // mix `colours` by the vinyl's red, green and blue
    std::array<SkinColour, 3> colours{};
};

// Size of a skin without door lines.
inline constexpr std::uint16_t kDefaultSkinSize = 512;

// Whether the image is an uncompressed 32-bit texture of exactly that size
// that holds the pixels of its top level.
bool fitsSkin(const TextureImage& image, std::uint16_t width, std::uint16_t height);

// The bytes of the whole chain of `mipCount` levels: the top level filled
// with `base`, every layer with a vinyl and a mask applied in order, the
// lower levels averaged from the level above. Layers that do not fit the
// skin are left out and counted in `skipped`; missing ones are left to the caller.
// A skin without pixels (width or height 0) has no bytes.
std::vector<std::uint8_t> compositeSkin(std::uint16_t width, std::uint16_t height, std::uint8_t mipCount,
                                        SkinColour base, const std::vector<SkinLayer>& layers, int& skipped);

// One pixel of a layer over the pixel below it (both four bytes blue, green,
// red, alpha); `mask` is the mask pixel's first byte.
void blendSkinPixel(std::uint8_t* below, const std::uint8_t* vinyl, std::uint8_t mask, const SkinLayer& layer);

// The level below a level of width × height: each pixel the rounded mean of
// its 2 × 2 block, clamped at the edges; max(1, w/2) × max(1, h/2) pixels.
std::vector<std::uint8_t> halveSkinLevel(const std::uint8_t* level, std::uint32_t width, std::uint32_t height);
// The same level written to `out`, which holds max(1, w/2) × max(1, h/2) × 4
// bytes; width and height are at least 1.
void halveSkinLevelInto(const std::uint8_t* level, std::uint32_t width, std::uint32_t height, std::uint8_t* out);

}  // namespace velk

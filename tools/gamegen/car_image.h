#pragma once
// Pictures for the demo cars' textures, drawn texel by texel as ARGB values
// and turned into texture records (bytes blue, green, red, alpha) with a box-
// filtered mip chain.
#include "tools/gamegen/texture_pack_writer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velk::gamegen {

struct CarImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> argb;

    CarImage(std::uint32_t w, std::uint32_t h, std::uint32_t fill = 0) : width(w), height(h), argb(std::size_t{w} * h, fill) {}
    std::uint32_t& at(std::uint32_t x, std::uint32_t y) { return argb[std::size_t{y} * width + x]; }
    // Every texel from its centre's coordinates u, v in 0..1.
    void paint(const std::function<std::uint32_t(float u, float v)>& colour);
};

// An ARGB texture of the image; `mips` levels (0: the full chain), each the
// rounded mean of the 2 × 2 texels above it.
TextureSpec carTexture(const std::string& name, const CarImage& image, std::uint32_t mips = 0);
// Text of the built-in pixel font, `scale` texels per font pixel, centred at (cx, cy).
void drawText(CarImage& image, const std::string& text, int cx, int cy, int scale, std::uint32_t colour);

std::uint32_t mixArgb(std::uint32_t a, std::uint32_t b, float t);

}  // namespace velk::gamegen

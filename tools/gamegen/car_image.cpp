/*
 * Draws small ARGB pictures and packs them into texture records. A caller sizes a CarImage,
 * colours it with paint() or drawText(), blending with mixArgb() where needed, and hands it to
 * carTexture() last. That step copies the texels, so later drawing does not reach a record already
 * made.
 */
#include "tools/gamegen/car_image.h"

#include "engine/data/name_hash.h"
#include "tools/gamegen/pixel_font.h"
#include "tools/gamegen/procedural_textures.h"

#include <algorithm>
#include <cmath>

namespace velk::gamegen {

void CarImage::paint(const std::function<std::uint32_t(float, float)>& colour) {
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            at(x, y) = colour((static_cast<float>(x) + 0.5f) / static_cast<float>(width),
                              (static_cast<float>(y) + 0.5f) / static_cast<float>(height));
}

// Blends each of the four channels, alpha included, on its own. t must stay in 0..1, or a result
// could leave its byte and spill into the next channel. Halfway between 0 and 255 rounds to 128.
std::uint32_t mixArgb(std::uint32_t a, std::uint32_t b, float t) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float ca = static_cast<float>((a >> shift) & 0xFF), cb = static_cast<float>((b >> shift) & 0xFF);
        out |= static_cast<std::uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

TextureSpec carTexture(const std::string& name, const CarImage& image, std::uint32_t mips) {
    TextureSpec t;
    t.name = name;
    t.nameHash = nameHash(name);
    t.width = static_cast<std::uint16_t>(image.width);
    t.height = static_cast<std::uint16_t>(image.height);
    t.mipCount = static_cast<std::uint8_t>(mips == 0 ? fullMipCount(image.width, image.height) : mips);
    t.formatCode = 21;
    std::vector<std::uint8_t> level(image.argb.size() * 4);
    // Shifting yields the lowest byte first whatever the host's byte order.
    for (std::size_t i = 0; i < image.argb.size(); ++i)
        for (std::size_t c = 0; c < 4; ++c) level[4 * i + c] = static_cast<std::uint8_t>(image.argb[i] >> (8 * c));
    std::uint32_t w = image.width, h = image.height;
    // Levels are appended largest first, and each is made from the one before.
    for (std::uint32_t m = 0; m < t.mipCount; ++m) {
        t.pixels.insert(t.pixels.end(), level.begin(), level.end());
        if (m + 1 == t.mipCount) break;
        const std::uint32_t nw = std::max(1u, w / 2), nh = std::max(1u, h / 2);
        std::vector<std::uint8_t> next(std::size_t{nw} * nh * 4);
        for (std::uint32_t y = 0; y < nh; ++y) {
            // The clamps matter once a side is down to one texel: an 8 × 1 level becomes 4 × 1 by
            // averaging its only row with itself.
            const std::size_t r0 = std::size_t{std::min(2 * y, h - 1)} * w, r1 = std::size_t{std::min(2 * y + 1, h - 1)} * w;
            for (std::uint32_t x = 0; x < nw; ++x) {
                const std::size_t c0 = std::min(2 * x, w - 1), c1 = std::min(2 * x + 1, w - 1);
                const std::uint8_t* a = &level[(r0 + c0) * 4];
                const std::uint8_t* b = &level[(r0 + c1) * 4];
                const std::uint8_t* c = &level[(r1 + c0) * 4];
                const std::uint8_t* d = &level[(r1 + c1) * 4];
                std::uint8_t* o = &next[(std::size_t{y} * nw + x) * 4];
                // The sum is an int, so it cannot overflow a byte; adding 2 rounds to nearest, and
                // a sum of 6 gives 2.
                for (int i = 0; i < 4; ++i) o[i] = static_cast<std::uint8_t>((a[i] + b[i] + c[i] + d[i] + 2) / 4);
            }
        }
        level = std::move(next);
        w = nw;
        h = nh;
    }
    return t;
}

void drawText(CarImage& image, const std::string& text, int cx, int cy, int scale, std::uint32_t colour) {
    const int advance = (kPixelGlyphColumns + 1) * scale;
    // The last glyph has no gap after it, so one scale is taken off to keep the text centred.
    const int width = static_cast<int>(text.size()) * advance - scale, height = 7 * scale;
    const int x0 = cx - width / 2, y0 = cy - height / 2;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto font = pixelFont();
        const auto glyph = std::find_if(font.begin(), font.end(),
                                        [&](const PixelGlyph& g) { return g.code == static_cast<char16_t>(text[i]); });
        // A character without a glyph leaves a blank cell, since positions follow the index i.
        if (glyph == font.end()) continue;
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < kPixelGlyphColumns; ++column) {
                if (!glyph->lit(column, row)) continue;
                for (int sy = 0; sy < scale; ++sy)
                    for (int sx = 0; sx < scale; ++sx) {
                        const int x = x0 + static_cast<int>(i) * advance + column * scale + sx, y = y0 + row * scale + sy;
                        // Text may overhang the picture; texels outside it are skipped.
                        if (x >= 0 && y >= 0 && x < static_cast<int>(image.width) && y < static_cast<int>(image.height))
                            image.at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)) = colour;
                    }
            }
    }
}

}  // namespace velk::gamegen

/*
 * Builds the pixel data of a car's skin: a base colour, recoloured or plain layers blended over
 * it, and a chain of averaged smaller levels. compositeSkin sizes one buffer for the chain, checks
 * each layer with fitsSkin, blends it pixel by pixel through blendSkinPixel, and then has
 * halveSkinLevelInto derive each level from the one before. The layers must be finished before the
 * first halving, since lower levels are made only from the level above.
 */
#include "engine/vehicle/car_skin.h"

#include <algorithm>
#include <cstring>

namespace velk {
namespace {

// Byte c (0 blue, 1 green, 2 red, 3 alpha) of an ARGB value, in memory order.
std::uint32_t channel(SkinColour colour, int c) { return (colour >> (8 * c)) & 0xFF; }

// A side of the level below.
std::uint32_t halved(std::uint32_t side) { return std::max<std::uint32_t>(1, side / 2); }

std::size_t levelBytes(std::uint32_t width, std::uint32_t height) { return std::size_t{width} * height * 4; }

}  // namespace

bool fitsSkin(const TextureImage& image, std::uint16_t width, std::uint16_t height) {
    const bool uncompressed32 = image.format == TextureFormat::argb || image.format == TextureFormat::xrgb;
    // The pixel buffer may be larger than the top level, but not smaller. compositeSkin reads
    // vinyl and mask through raw pointers on the strength of this check.
    return uncompressed32 && image.width == width && image.height == height &&
           image.pixels.size() >= std::uint64_t{width} * height * 4;
}

void blendSkinPixel(std::uint8_t* below, const std::uint8_t* vinyl, std::uint8_t mask, const SkinLayer& layer) {
    if (mask == 0) return;
    std::uint8_t colour[4];
    if (layer.recolour) {
        // Weighted by the vinyl's red, green and blue: memory bytes 2, 1, 0.
        const std::uint32_t weights[3] = {vinyl[2], vinyl[1], vinyl[0]};
        for (int c = 0; c < 4; ++c) {
            std::uint32_t sum = 0;
            for (int k = 0; k < 3; ++k) sum += channel(layer.colours[static_cast<std::size_t>(k)], c) * weights[k];
            // Adding 127 rounds to nearest. Two weights of 255 on channel values 200 and 100 give
            // 300, so the sum is capped at 255 before narrowing.
            colour[c] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (sum + 127) / 255));
        }
    } else {
        std::memcpy(colour, vinyl, 4);
    }
    // A mask of 128 already means full cover. Returning here also keeps the unsigned 128 - mask
    // below from wrapping. Mask 64 with 200 over 100 gives (12800 + 6400 + 64) / 128 = 150.
    if (mask >= 128) {
        std::memcpy(below, colour, 4);
        return;
    }
    // t = mask / 128 of the layer over the pixel below, rounded.
    for (int c = 0; c < 4; ++c)
        below[c] = static_cast<std::uint8_t>((colour[c] * std::uint32_t{mask} + below[c] * (128u - mask) + 64) / 128);
}

void halveSkinLevelInto(const std::uint8_t* level, std::uint32_t width, std::uint32_t height, std::uint8_t* out) {
    const std::uint32_t w = halved(width), h = halved(height);
    for (std::uint32_t y = 0; y < h; ++y) {
        // The clamp matters for a side of 1, where both samples are row 0. With an odd height the
        // last row is dropped: height 5 gives two rows, read from rows 0 to 3.
        const std::uint32_t y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint32_t x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
            const std::uint8_t* a = level + (std::size_t{y0} * width + x0) * 4;
            const std::uint8_t* b = level + (std::size_t{y0} * width + x1) * 4;
            const std::uint8_t* c = level + (std::size_t{y1} * width + x0) * 4;
            const std::uint8_t* d = level + (std::size_t{y1} * width + x1) * 4;
            std::uint8_t* o = out + (std::size_t{y} * w + x) * 4;
            for (int i = 0; i < 4; ++i) o[i] = static_cast<std::uint8_t>((a[i] + b[i] + c[i] + d[i] + 2) / 4);
        }
    }
}

std::vector<std::uint8_t> halveSkinLevel(const std::uint8_t* level, std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0) return {};
    std::vector<std::uint8_t> out(levelBytes(halved(width), halved(height)));
    halveSkinLevelInto(level, width, height, out.data());
    return out;
}

std::vector<std::uint8_t> compositeSkin(std::uint16_t width, std::uint16_t height, std::uint8_t mipCount,
                                        SkinColour base, const std::vector<SkinLayer>& layers, int& skipped) {
    if (width == 0 || height == 0) return {};
    // The whole chain in one buffer of its final size: the top level is
    // composited in place and each lower level is averaged straight into it.
    const int levels = std::max<int>(1, mipCount);
    // A 4 × 4 skin with three levels needs 64 + 16 + 4 = 84 bytes. Levels requested beyond 1 × 1
    // add four bytes each.
    std::size_t total = 0;
    for (std::uint32_t i = 0, w = width, h = height; i < static_cast<std::uint32_t>(levels); ++i) {
        total += levelBytes(w, h);
        w = halved(w);
        h = halved(h);
    }
    std::vector<std::uint8_t> chain(total);
    const std::size_t topSize = levelBytes(width, height);
    std::uint8_t* const top = chain.data();
    for (std::size_t at = 0; at < topSize; at += 4)
        for (int c = 0; c < 4; ++c) top[at + static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(channel(base, c));

    for (const SkinLayer& layer : layers) {
        if (layer.vinyl == nullptr || layer.mask == nullptr) continue;
        if (!fitsSkin(*layer.vinyl, width, height) || !fitsSkin(*layer.mask, width, height)) {
            ++skipped;
            continue;
        }
        const std::uint8_t* vinyl = layer.vinyl->pixels.data();
        const std::uint8_t* mask = layer.mask->pixels.data();
        // Both images advance four bytes per pixel, so mask[at] is the first byte of the matching
        // mask pixel.
        for (std::size_t at = 0; at < topSize; at += 4) blendSkinPixel(top + at, vinyl + at, mask[at], layer);
    }

    std::uint8_t* level = top;
    std::uint32_t w = width, h = height;
    for (int i = 1; i < levels; ++i) {
        // The halving here must match the sizing loop above, or the writes would leave the buffer.
        std::uint8_t* const below = level + levelBytes(w, h);
        halveSkinLevelInto(level, w, h, below);
        level = below;
        w = halved(w);
        h = halved(h);
    }
    return chain;
}

}  // namespace velk

/*
 * Computes each picture from formulas and integer hashing, with no stored images and no random
 * state. patternPixels asks sample for a colour at every pixel centre, converts it to bytes and
 * then derives each smaller mip level from the one before. The patterns get their irregularity
 * from two sources: noise hashes a grid cell directly, while fractal sums smooth layers of
 * valueNoise that wrap at the picture's edges. Fixed seeds make the same arguments give the same
 * noise, so changing a seed or constant changes the generated textures.
 */
#include "tools/gamegen/procedural_textures.h"

#include <algorithm>
#include <cmath>

namespace velk::gamegen {
namespace {

struct Rgb {
    float r, g, b;
};

// Relies on unsigned arithmetic wrapping modulo 2^32, which is well defined, so negative
// coordinates work too. The shifts fold high bits into the low ones, which noise and the sign
// pattern use.
uint32_t hash2(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Keeps the low 16 bits, giving 0 to 1 with both ends possible.
float noise(int x, int y, uint32_t seed) { return (hash2(x, y, seed) & 0xFFFF) / 65535.0f; }

// Smooth value noise with wrap-around at `period` so textures tile.
float valueNoise(float x, float y, int period, uint32_t seed) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    // The second modulo handles negative cells: with period 4, cell -1 gives -1, then 3. Cell 4
    // maps to 0, so the right edge blends into the left one.
    auto at = [&](int ix, int iy) { return noise(((ix % period) + period) % period, ((iy % period) + period) % period, seed); };
    // Eases the weights so the slope is zero at the grid points and no creases show: 0.25 becomes
    // 0.15625.
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

// Each octave doubles the grid and halves the weight. Scaling u and v by the same period that
// valueNoise wraps at is what keeps every octave tileable. The weights sum to less than 1: five
// octaves reach at most 0.96875, which the thresholds and factors in sample build on.
float fractal(float u, float v, int octaves, uint32_t seed) {
    float sum = 0, amplitude = 0.5f;
    int period = 4;
    for (int i = 0; i < octaves; ++i, amplitude *= 0.5f, period *= 2)
        sum += amplitude * valueNoise(u * period, v * period, period, seed + static_cast<uint32_t>(i));
    return sum;
}

Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

Rgb sample(Pattern pattern, float u, float v, int x, int y) {
    switch (pattern) {
    case Pattern::asphalt: {
        // The second term is grain per pixel, because it uses x and y instead of u and v. It
        // therefore gets finer on a larger picture.
        const float n = fractal(u, v, 5, 11) * 0.5f + noise(x, y, 3) * 0.15f;
        return {0.18f + n * 0.35f, 0.18f + n * 0.35f, 0.20f + n * 0.35f};
    }
    case Pattern::road: {
        Rgb c = sample(Pattern::asphalt, u, v, x, y);
        // Four dashes per tile, each 0.14 long with a gap of 0.11. The period of 0.25 divides the
        // tile evenly, so dashes line up where tiles meet.
        if (std::fabs(u - 0.5f) < 0.012f && std::fmod(v, 0.25f) < 0.14f) c = {0.92f, 0.92f, 0.88f};   // centre dashes
        if (std::fabs(u - 0.06f) < 0.01f || std::fabs(u - 0.94f) < 0.01f) c = {0.95f, 0.78f, 0.15f};  // edge lines
        return c;
    }
    case Pattern::brick: {
        const float rows = 16, row = v * rows;
        // Odd rows move by half a brick to form the bond.
        const float shift = (static_cast<int>(row) % 2) * 0.5f;
        const float col = u * 8 + shift;
        // There are 16 rows but 8 bricks across, so the limits differ to give equal joints: 0.1 /
        // 16 and 0.05 / 8 are both 0.00625 of the picture.
        const bool mortar = std::fmod(row, 1.0f) < 0.1f || std::fmod(col, 1.0f) < 0.05f;
        if (mortar) return {0.62f, 0.60f, 0.56f};
        // Whole-number column and row give every pixel of a brick the same base shade; fractal
        // adds the variation within it.
        const float n = noise(static_cast<int>(col), static_cast<int>(row), 7) * 0.25f + fractal(u, v, 4, 5) * 0.2f;
        return {0.55f + n, 0.22f + n * 0.5f, 0.16f + n * 0.4f};
    }
    case Pattern::glass: {
        const bool frame = std::fmod(u * 4, 1.0f) < 0.06f || std::fmod(v * 4, 1.0f) < 0.06f;
        if (frame) return {0.25f, 0.27f, 0.30f};
        // A diagonal band that is brightest where the remainder is 0.25 and fades to nothing 1/12
        // to either side.
        const float streak = std::max(0.0f, 1 - std::fabs(std::fmod(u + v * 0.6f, 0.5f) - 0.25f) * 12);
        const Rgb base = mix({0.20f, 0.32f, 0.45f}, {0.55f, 0.70f, 0.85f}, v);
        return mix(base, {0.95f, 0.97f, 1.0f}, streak * 0.6f);
    }
    case Pattern::sky: {
        const Rgb gradient = mix({0.18f, 0.35f, 0.72f}, {0.78f, 0.86f, 0.95f}, v);
        // Noise up to 0.45 leaves clear sky, and from about 0.78 the cloud is at full strength.
        const float cloud = std::clamp((fractal(u, v * 2, 5, 21) - 0.45f) * 3, 0.0f, 1.0f);
        return mix(gradient, {1, 1, 1}, cloud * 0.85f);
    }
    case Pattern::sign: {
        const bool border = u < 0.05f || u > 0.95f || v < 0.08f || v > 0.92f;
        if (border) return {0.95f, 0.95f, 0.95f};
        // Rows of blocky "letters".
        const int cx = static_cast<int>(u * 16), cy = static_cast<int>(v * 6);
        // Letters sit in the odd rows, away from the first and last column. The hash drops about a
        // quarter of them to suggest word gaps, and the 0.8 limit leaves space between neighbours.
        const bool letter = cy % 2 == 1 && cx > 0 && cx < 15 && hash2(cx, cy, 9) % 4 != 0 &&
                            std::fmod(u * 16, 1.0f) < 0.8f;
        const float wear = fractal(u, v, 4, 51) * 0.12f;  // weathered paint
        return letter ? Rgb{0.90f + wear, 0.90f + wear, 0.90f + wear} : Rgb{0.03f + wear, 0.36f + wear, 0.18f + wear};
    }
    case Pattern::concrete: {
        const float n = fractal(u, v, 5, 31);
        const bool joint = std::fmod(u * 2, 1.0f) < 0.01f || std::fmod(v * 2, 1.0f) < 0.01f;
        return joint ? Rgb{0.35f, 0.35f, 0.35f} : Rgb{0.55f + n * 0.2f, 0.55f + n * 0.2f, 0.52f + n * 0.2f};
    }
    case Pattern::grass: {
        const float n = fractal(u, v, 5, 41) + noise(x, y, 43) * 0.2f;
        return {0.15f + n * 0.2f, 0.35f + n * 0.35f, 0.10f + n * 0.1f};
    }
    case Pattern::trackMap: {
        // A closed circuit drawn on a dark map.
        const float dx = (u - 0.5f) / 0.38f, dy = (v - 0.5f) / 0.28f;
        const float ring = std::fabs(std::sqrt(dx * dx + dy * dy) - 1);
        return ring < 0.06f ? Rgb{0.95f, 0.75f, 0.10f} : Rgb{0.08f, 0.10f, 0.14f};
    }
    }
    // Reached only by a value outside the enum; magenta makes that obvious.
    return {1, 0, 1};
}

// The clamp must come first, since converting an out-of-range float to uint8_t is undefined.
// Adding 0.5 rounds to nearest: 0.5 gives 128.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

}  // namespace

// Both sides halve, stopping at 1, until both are 1: 256 x 64 takes 8 halvings and so has 9
// levels.
uint32_t fullMipCount(uint32_t width, uint32_t height) {
    uint32_t count = 1;
    while (width > 1 || height > 1) {
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
        ++count;
    }
    return count;
}

std::vector<uint8_t> patternPixels(Pattern pattern, uint32_t width, uint32_t height, uint32_t mipCount) {
    std::vector<uint8_t> level(size_t{width} * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const Rgb c = sample(pattern, (x + 0.5f) / width, (y + 0.5f) / height, static_cast<int>(x), static_cast<int>(y));
            uint8_t* p = &level[(size_t{y} * width + x) * 4];
            p[0] = toByte(c.b);
            p[1] = toByte(c.g);
            p[2] = toByte(c.r);
            p[3] = 255;
        }
    std::vector<uint8_t> all = level;
    // A mipCount of 0 still yields the full-size level. Asking for more than fullMipCount appends
    // further 1 x 1 levels.
    for (uint32_t m = 1; m < std::max(1u, mipCount); ++m) {
        const uint32_t w = std::max(1u, width / 2), h = std::max(1u, height / 2);
        std::vector<uint8_t> next(size_t{w} * h * 4);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c) {
                    unsigned sum = 0;
                    for (uint32_t dy = 0; dy < 2; ++dy)
                        for (uint32_t dx = 0; dx < 2; ++dx) {
                            // The clamp matters once one side has reached 1: a 4 x 1 level reads
                            // its only row twice instead of running past the end.
                            const uint32_t sx = std::min(width - 1, x * 2 + dx), sy = std::min(height - 1, y * 2 + dy);
                            sum += level[(size_t{sy} * width + sx) * 4 + c];
                        }
                    // Adding 2 rounds the average to nearest, so that a sum of 6 gives 2, not 1.
                    next[(size_t{y} * w + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
                }
        all.insert(all.end(), next.begin(), next.end());
        // The next round filters this level, so width and height must change together with it.
        level = std::move(next);
        width = w;
        height = h;
    }
    return all;
}

}  // namespace velk::gamegen

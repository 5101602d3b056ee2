/*
 * Per-frame selection rules as free functions that keep no state: each result depends only on its
 * arguments. lodScale turns the viewport and projection into the scale that projectedSize takes,
 * and projectedSize's pixel count is what chooseLod compares with the thresholds. The texture
 * functions work from absolute time rather than from the previous frame, so frames may be skipped
 * or repeated without drift.
 */
#include "engine/world/world_selection.h"

#include <algorithm>
#include <cmath>

namespace velk {

bool polygonContains(const std::vector<std::pair<float, float>>& polygon, float x, float y) {
    bool inside = false;
    const std::size_t n = polygon.size();
    // Starting j at the last vertex includes the closing edge. For an empty polygon n - 1 wraps,
    // but the loop never runs and the result is false.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const auto [xi, yi] = polygon[i];
        const auto [xj, yj] = polygon[j];
        // The division happens only for an edge that straddles y, so yj != yi.
        if ((y < yi) != (y < yj) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

int projectedSize(const Vec3& camera, const Vec3& direction, const Vec3& position, float radius, float scale) {
    const float r = radius + 4.0f;
    const Vec3 d = position - camera;
    if (dot(direction, d) < -r) return 0;
    const float e = length(d) - r;
    // Within twice r the size is capped at scale, which also keeps e from reaching zero in the
    // division. Radius 6, scale 640 and distance 50 give r = 10, e = 40 and size 160.
    const float size = r >= e ? scale : r * scale / e;
    // Saturated so that a huge radius or scale from a file cannot overflow.
    if (!(size < 2147483520.0f)) return size > 0 ? 2147483520 : 0;
    if (size < 0) return 0;
    return static_cast<int>(size);
}

int chooseLod(std::uint32_t passFlags, const std::array<std::int16_t, kLodLevels>& thresholds,
              const std::array<bool, kLodLevels>& present, int size) {
    if (size <= 1) return -1;
    // kPassReflection contains this bit, so a reflection pass draws level 4 or nothing and never
    // falls back to levels 0 to 3.
    if (passFlags & kPassLevel4) return size >= thresholds[4] && present[4] ? 4 : -1;
    if (passFlags & kPassLevel5) return size >= thresholds[5] && present[5] ? 5 : -1;
    for (int level = 0; level < 4; ++level)
        if (size >= thresholds[static_cast<std::size_t>(level)] && present[static_cast<std::size_t>(level)])
            return level;
    return -1;
}

std::uint32_t reflectionPassFlags(std::uint32_t mainFlags) {
    return kPassReflection | ((mainFlags & kPassReverse) ? kPassReverse : kPassForward);
}

float lodScale(int viewportWidth, const Mat4& projection) {
    return static_cast<float>(viewportWidth) * projection.at(0, 0) * 0.5f;
}

std::pair<float, float> scrollOffset(const TextureScroll& scroll, double time) {
    auto frac = [](double x) { return static_cast<float>(x - std::trunc(x)); };
    switch (scroll.kind) {
    case 0: return {0.0f, 0.0f};
    case 3: return {-scroll.uOffset / 32768.0f, -scroll.vOffset / 32768.0f};
    case 2:
        // A step time of zero or below would divide by nothing: such a
        // texture does not move.
        if (scroll.stepTime <= 0) return {0.0f, 0.0f};
        // Time becomes a whole number of steps, so the offset jumps: stepTime 128 at 1.3 s gives 2
        // steps, and uSpeed 8192 then yields 0.5.
        time = std::trunc(time / (scroll.stepTime / 256.0));
        break;
    default: break;
    }
    return {frac(scroll.uSpeed * time / 32768.0), frac(scroll.vSpeed * time / 32768.0)};
}

void animationSubstitutions(const std::vector<TextureAnimation>& animations, double time,
                            std::unordered_map<std::uint32_t, std::uint32_t>& out) {
    out.clear();
    for (const TextureAnimation& a : animations) {
        const std::size_t n = a.frames.size();
        if (n == 0) continue;
        const double step = std::trunc(static_cast<double>(a.frameRate) * std::max(0.0, time));
        const std::size_t k = static_cast<std::size_t>(std::fmod(step, static_cast<double>(n)));
        // Rotates the whole cycle, so every frame's hash is a valid key: with 3 frames and k = 1,
        // 0 shows 1, 1 shows 2 and 2 shows 0.
        for (std::size_t i = 0; i < n; ++i) out[a.frames[i]] = a.frames[(k + i) % n];
    }
}

float distanceToBox(const Vec3& point, const Vec3& minimum, const Vec3& maximum) {
    const float dx = std::max({minimum.x - point.x, point.x - maximum.x, 0.0f});
    const float dy = std::max({minimum.y - point.y, point.y - maximum.y, 0.0f});
    const float dz = std::max({minimum.z - point.z, point.z - maximum.z, 0.0f});
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace velk

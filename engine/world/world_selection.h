#pragma once
// The per-frame choices of the world: which area the camera stands in, how
// large a placement appears, which level of detail it gets, how far a
// scrolling texture has moved and which frame an animated texture shows.
#include "engine/world/mat4.h"
#include "engine/world/stream_block.h"

#include <array>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velk {

// Pass flags of the views: the main pass and the road reflection.
inline constexpr std::uint32_t kPassMain = 0x12;
inline constexpr std::uint32_t kPassReverse = 0x04;
inline constexpr std::uint32_t kPassForward = 0x08;
inline constexpr std::uint32_t kPassReflection = 0x850;
inline constexpr std::uint32_t kPassLevel4 = 0x800;
inline constexpr std::uint32_t kPassLevel5 = 0x1000;

// Even-odd rule with a ray towards +x.
bool polygonContains(const std::vector<std::pair<float, float>>& polygon, float x, float y);

// Projected size in pixels of a sphere at `position`, 0 when it lies behind
// the camera.
int projectedSize(const Vec3& camera, const Vec3& direction, const Vec3& position, float radius, float scale);

// The level of detail to draw, or -1.
int chooseLod(std::uint32_t passFlags, const std::array<std::int16_t, kLodLevels>& thresholds,
              const std::array<bool, kLodLevels>& present, int size);

// The road reflection's flags for a main pass.
std::uint32_t reflectionPassFlags(std::uint32_t mainFlags);

// Width of the back buffer times the projection's horizontal scale, halved.
float lodScale(int viewportWidth, const Mat4& projection);

// Texture coordinate offset of a scrolling texture at `time` seconds.
std::pair<float, float> scrollOffset(const TextureScroll& scroll, double time);

// Frame substitutions (texture hash -> texture hash) at `time` seconds.
void animationSubstitutions(const std::vector<TextureAnimation>& animations, double time,
                            std::unordered_map<std::uint32_t, std::uint32_t>& out);

// Distance from a point to a box, 0 inside.
float distanceToBox(const Vec3& point, const Vec3& minimum, const Vec3& maximum);

}  // namespace velk

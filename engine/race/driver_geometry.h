#pragma once
// Angles and sides on the ground plane as the drivers and the line search use them.
#include "engine/world/vec3.h"

#include <cmath>
#include <numbers>

namespace velk {

// An angle brought into -π..π.
inline float wrapAngle(float a) {
    constexpr float kPi = std::numbers::pi_v<float>;
    a = std::remainder(a, 2 * kPi);
    return a;
}

// The unit vector to the left of a ground direction.
inline Vec3 leftOf(const Vec3& direction) { return {-direction.y, direction.x, 0}; }

// The angle on the ground plane at which `target` lies seen from `position`
// looking along `forward`; positive to the left.
inline float groundAngleTo(const Vec3& position, const Vec3& forward, const Vec3& target) {
    const Vec3 rel = target - position;
    const float ahead = rel.x * forward.x + rel.y * forward.y;
    const float side = rel.x * -forward.y + rel.y * forward.x;
    return std::atan2(side, ahead);
}

}  // namespace velk

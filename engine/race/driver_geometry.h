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

}  // namespace velk

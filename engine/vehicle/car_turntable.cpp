/*
 * Steers the camera round the car: update changes angle and distance, eye turns them into a
 * position, and view looks from there at a point 0.5 above the origin.
 */
#include "engine/vehicle/car_turntable.h"

#include <algorithm>
#include <cmath>

namespace velk {

void CarTurntable::update(bool left, bool right, bool closer, bool away, float dt) {
    // A NaN added to the angle would never leave it again.
    if (!std::isfinite(dt)) return;
    // With both keys held the rates cancel, 0.4 + 1.5 - 1.9 = 0, and the view stands still.
    angle += (0.4f + (right ? 1.5f : 0.0f) - (left ? 1.9f : 0.0f)) * dt;
    if (closer) distance = std::max(3.0f, distance - 4.0f * dt);
    if (away) distance = std::min(30.0f, distance + 4.0f * dt);
}

Vec3 CarTurntable::eye() const { return {std::cos(angle) * distance, std::sin(angle) * distance, 0.3f * distance}; }

Mat4 CarTurntable::view() const { return lookAlong(eye(), Vec3{0, 0, 0.5f} - eye(), {0, 0, 1}); }

Mat4 CarTurntable::projection(int width, int height) {
    const float yScale = 1.0f / std::tan(0.45f);
    const float aspect = width > 0 && height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 4.0f / 3;
    return perspective(yScale / aspect, yScale, 0.1f, 200.0f);
}

}  // namespace velk

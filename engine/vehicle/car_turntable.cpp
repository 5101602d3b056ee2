#include "engine/vehicle/car_turntable.h"

#include <algorithm>
#include <cmath>

namespace velk {

void CarTurntable::update(bool left, bool right, bool closer, bool away, float dt) {
    if (!std::isfinite(dt)) return;
    angle += (0.4f + (right ? 1.5f : 0.0f) - (left ? 1.9f : 0.0f)) * dt;
    if (closer) distance = std::max(3.0f, distance - 4.0f * dt);
    if (away) distance = std::min(30.0f, distance + 4.0f * dt);
}

Vec3 CarTurntable::eye() const { return {std::cos(angle) * distance, std::sin(angle) * distance, 0.3f * distance}; }

Mat4 CarTurntable::view() const {
    // Left-handed view space (x right, y up, z ahead) from the z-up world.
    const Vec3 e = eye();
    Vec3 f = Vec3{0, 0, 0.5f} - e;
    f = f / length(f);
    Vec3 right = cross(f, Vec3{0, 0, 1});
    right = right / length(right);
    const Vec3 up = cross(right, f);
    Mat4 m;
    m.m = {right.x, up.x, f.x, 0, right.y, up.y, f.y, 0, right.z, up.z, f.z, 0,
           -dot(right, e), -dot(up, e), -dot(f, e), 1};
    return m;
}

Mat4 CarTurntable::projection(int width, int height) {
    const float yScale = 1.0f / std::tan(0.45f);
    const float aspect = width > 0 && height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 4.0f / 3;
    const float zn = 0.1f, zf = 200.0f, q = zf / (zf - zn);
    Mat4 m;
    m.m = {yScale / aspect, 0, 0, 0, 0, yScale, 0, 0, 0, 0, q, 1, 0, 0, -zn * q, 0};
    return m;
}

}  // namespace velk

#include "engine/world/mat4.h"

namespace velk {

Frustum frustumFromMatrix(const Mat4& vp) {
    // Clip space is (x, y, z, w) = point · M; the volume is -w <= x <= w,
    // -w <= y <= w, 0 <= z <= w, and each bound is a combination of columns.
    auto column = [&](int j) { return Plane{vp.at(0, j), vp.at(1, j), vp.at(2, j), vp.at(3, j)}; };
    const Plane x = column(0), y = column(1), z = column(2), w = column(3);
    auto add = [](const Plane& p, const Plane& q, float s) {
        return Plane{p.a + s * q.a, p.b + s * q.b, p.c + s * q.c, p.d + s * q.d};
    };
    Frustum f;
    f.planes = {add(w, x, 1), add(w, x, -1), add(w, y, 1), add(w, y, -1), z, add(w, z, -1)};
    return f;
}

bool boxOutside(const Frustum& frustum, const Vec3& minimum, const Vec3& maximum) {
    for (const Plane& p : frustum.planes) {
        const float x = p.a >= 0 ? maximum.x : minimum.x;
        const float y = p.b >= 0 ? maximum.y : minimum.y;
        const float z = p.c >= 0 ? maximum.z : minimum.z;
        if (p.a * x + p.b * y + p.c * z + p.d < 0) return true;
    }
    return false;
}

}  // namespace velk

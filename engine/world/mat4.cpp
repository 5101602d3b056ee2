/*
 * Builds view and projection matrices for row vectors and tests boxes against the volume they
 * span. The product view · projection goes to frustumFromMatrix, whose inward planes boxOutside
 * then checks.
 */
#include "engine/world/mat4.h"

#include <cmath>

namespace velk {
namespace {

Vec3 normalised(const Vec3& v) {
    const float l = length(v);
    return l > 0 ? v / l : Vec3{0, 0, 0};
}

}  // namespace

Mat4 lookAlong(const Vec3& eye, const Vec3& direction, const Vec3& up) {
    const Vec3 f = normalised(direction);
    Vec3 right = normalised(cross(f, up));
    // Looking straight along `up` makes the cross product zero; the world x axis then stands in,
    // so a view straight down still gets a right axis.
    if (lengthSquared(right) == 0) right = normalised(cross(f, Vec3{1, 0, 0}));
    const Vec3 u = cross(right, f);
    Mat4 m;
    m.m = {right.x, u.x, f.x, 0, right.y, u.y, f.y, 0, right.z, u.z, f.z, 0,
           -dot(right, eye), -dot(u, eye), -dot(f, eye), 1};
    return m;
}

Mat4 perspective(float xScale, float yScale, float zNear, float zFar) {
    Mat4 m;
    // After the division by w the depth is q - zNear * q / z: with zNear 1 and zFar 101, q is
    // 1.01, so z = 1 gives 0 and z = 101 gives 1.
    const float q = zFar / (zFar - zNear);
    m.m = {xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, q, 1, 0, 0, -zNear * q, 0};
    return m;
}

Mat4 transposed(const Mat4& m) {
    Mat4 t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) t.at(r, c) = m.at(c, r);
    return t;
}


Frustum frustumFromMatrix(const Mat4& vp) {
    // Clip space is (x, y, z, w) = point · M; the volume is -w <= x <= w,
    // -w <= y <= w, 0 <= z <= w, and each bound is a combination of columns.
    auto column = [&](int j) { return Plane{vp.at(0, j), vp.at(1, j), vp.at(2, j), vp.at(3, j)}; };
    const Plane x = column(0), y = column(1), z = column(2), w = column(3);
    auto add = [](const Plane& p, const Plane& q, float s) {
        return Plane{p.a + s * q.a, p.b + s * q.b, p.c + s * q.c, p.d + s * q.d};
    };
    Frustum f;
    // The planes are not normalised, which suits a sign test but not a distance.
    f.planes = {add(w, x, 1), add(w, x, -1), add(w, y, 1), add(w, y, -1), z, add(w, z, -1)};
    return f;
}

bool boxOutside(const Frustum& frustum, const Vec3& minimum, const Vec3& maximum) {
    for (const Plane& p : frustum.planes) {
        const float x = p.a >= 0 ? maximum.x : minimum.x;
        const float y = p.b >= 0 ? maximum.y : minimum.y;
        const float z = p.c >= 0 ? maximum.z : minimum.z;
        // A box beyond a corner of the volume can pass all six planes, so false does not prove it
        // visible.
        if (p.a * x + p.b * y + p.c * z + p.d < 0) return true;
    }
    return false;
}

}  // namespace velk

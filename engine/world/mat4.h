#pragma once
// 4x4 matrices in row-vector form as Direct3D 9 takes them: a point is a row
// (x, y, z, 1) multiplied from the left, so the translation is the last row.
#include "engine/world/vec3.h"

#include <array>

namespace velk {

struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int row, int column) { return m[static_cast<std::size_t>(row * 4 + column)]; }
    float at(int row, int column) const { return m[static_cast<std::size_t>(row * 4 + column)]; }
    static Mat4 identity() { return Mat4{}; }
};

inline Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a.at(i, k) * b.at(k, j);
            r.at(i, j) = sum;
        }
    return r;
}

inline Vec3 transformPoint(const Mat4& t, const Vec3& p) {
    return {p.x * t.at(0, 0) + p.y * t.at(1, 0) + p.z * t.at(2, 0) + t.at(3, 0),
            p.x * t.at(0, 1) + p.y * t.at(1, 1) + p.z * t.at(2, 1) + t.at(3, 1),
            p.x * t.at(0, 2) + p.y * t.at(1, 2) + p.z * t.at(2, 2) + t.at(3, 2)};
}

// A view matrix for Direct3D's left-handed view space (x right, y up, z
// ahead) from the right-handed, z-up world, looking along `direction`.
Mat4 lookAlong(const Vec3& eye, const Vec3& direction, const Vec3& up);
// A left-handed perspective for row vectors.
Mat4 perspective(float xScale, float yScale, float zNear, float zFar);
Mat4 transposed(const Mat4& m);

// A plane a·x + b·y + c·z + d = 0; points with a positive value are in front.
struct Plane {
    float a = 0, b = 0, c = 0, d = 0;
};

struct Frustum {
    std::array<Plane, 6> planes{};
};

// The six planes of the clip volume of `viewProjection` (Direct3D's depth
// range 0..1), each facing inwards.
Frustum frustumFromMatrix(const Mat4& viewProjection);

// Whether a plane rejects the box: its corner farthest along the plane's
// normal lies behind it.
bool boxOutside(const Frustum& frustum, const Vec3& minimum, const Vec3& maximum);

}  // namespace velk

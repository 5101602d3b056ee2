#pragma once
// 3 x 3 matrices for the car body: orientations stored as rows and inertia
// tensors in car space.
#include "engine/world/vec3.h"

#include <array>

namespace velk {

struct Mat3 {
    std::array<Vec3, 3> row{Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}};
};

// M · v: each row dotted with v.
inline Vec3 operator*(const Mat3& m, const Vec3& v) { return {dot(m.row[0], v), dot(m.row[1], v), dot(m.row[2], v)}; }

// Mᵀ · v: the rows weighted by v's components.
inline Vec3 transposeTimes(const Mat3& m, const Vec3& v) {
    return m.row[0] * v.x + m.row[1] * v.y + m.row[2] * v.z;
}

// The inverse, or nothing useful when the determinant is not clearly away
// from zero: `ok` reports which.
Mat3 inverse(const Mat3& m, bool& ok);

}  // namespace velk

#include "engine/vehicle/mat3.h"

#include <cmath>

namespace velk {

Mat3 inverse(const Mat3& m, bool& ok) {
    const Vec3& a = m.row[0];
    const Vec3& b = m.row[1];
    const Vec3& c = m.row[2];
    // The columns of the inverse are the cross products of the rows over the determinant.
    const Vec3 bc = cross(b, c);
    const Vec3 ca = cross(c, a);
    const Vec3 ab = cross(a, b);
    const float det = dot(a, bc);
    const float scale = std::fabs(dot(a, a)) + std::fabs(dot(b, b)) + std::fabs(dot(c, c));
    ok = std::isfinite(det) && std::fabs(det) > 1e-9f * scale * std::sqrt(scale) && scale > 0;
    Mat3 r;
    if (!ok) return r;
    const float k = 1 / det;
    r.row[0] = {bc.x * k, ca.x * k, ab.x * k};
    r.row[1] = {bc.y * k, ca.y * k, ab.y * k};
    r.row[2] = {bc.z * k, ca.z * k, ab.z * k};
    return r;
}

}  // namespace velk

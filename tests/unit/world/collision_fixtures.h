#pragma once
// Small hand-built collision grounds for the world tests.
#include "engine/data/file_access.h"
#include "tools/gamegen/collision_writer.h"

#include <string>
#include <vector>

namespace velk::test {

inline const std::string kBundlePath = "Tracks\\TRACKB4.lzc";

// A quadrilateral from (x0, y0) to (x1, y1), counter-clockwise seen from above,
// with the heights of its corners in that order.
inline gamegen::CollisionPolygonRecord quad(float x0, float y0, float x1, float y1, float z0, float z1, float z2,
                                            float z3, std::uint8_t flags = 0, std::uint8_t surface = 0) {
    return gamegen::makeCollisionPolygon({{x0, y0, z0}, {x1, y0, z1}, {x1, y1, z2}, {x0, y1, z3}}, flags, surface);
}

inline gamegen::CollisionPolygonRecord flatQuad(float x0, float y0, float x1, float y1, float z,
                                                std::uint8_t flags = 0, std::uint8_t surface = 0) {
    return quad(x0, y0, x1, y1, z, z, z, z, flags, surface);
}

// An upright wall along x = `x` from y0 to y1, from z0 to z1; its normal points to +x.
inline gamegen::CollisionPolygonRecord wallAtX(float x, float y0, float y1, float z0, float z1,
                                               std::uint8_t flags = 0x02) {
    return gamegen::makeCollisionPolygon({{x, y0, z0}, {x, y1, z0}, {x, y1, z1}, {x, y0, z1}}, flags);
}

inline ChunkFile bundleOf(const std::vector<gamegen::CollisionPolygonRecord>& polygons) {
    gamegen::ChunkWriter w;
    gamegen::writeCollision(w, gamegen::buildCollision(polygons));
    return makeChunkFile(kBundlePath, w.finish());
}

}  // namespace velk::test

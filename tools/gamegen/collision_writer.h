#pragma once
// Writes a track bundle's collision: the polygon records, a quadtree of
// 32 x 32 cells built over them, the cells' polygon lists and the header.
#include "tools/gamegen/chunk_writer.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velk::gamegen {

// One 32-byte polygon record in the file's own units.
struct CollisionPolygonRecord {
    std::uint8_t first = 0;     // byte 0, not interpreted by the engine
    std::uint8_t selector = 0;  // corners of min x, min y, max x, max y (two bits each)
    std::uint8_t surface = 0;
    std::uint8_t flags = 0;
    std::int16_t base = 0;
    std::array<std::int16_t, 4> x{};  // 1/8 units
    std::array<std::int16_t, 4> y{};  // 1/8 units
    std::array<std::int16_t, 4> h{};  // 1/256 units above the base
};

struct CollisionCellRecord {
    std::uint32_t value0 = 0;
    std::uint32_t value1 = 0;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

struct CollisionData {
    std::vector<std::uint16_t> quadtree;  // four entries per node
    std::vector<CollisionCellRecord> cells;
    std::vector<CollisionPolygonRecord> polygons;
    std::vector<std::uint16_t> widx;
    std::array<std::uint32_t, 6> header{};
};

struct Corner {
    float x = 0;
    float y = 0;
    float z = 0;
};

// A polygon from world-space corners (three or four, counter-clockwise seen
// from above for ground). The heights are stored above the lowest corner
// with base in whole units; the selector names the extreme corners. A
// triangle repeats its last corner as corner 3. Throws when a value does not
// fit the record.
CollisionPolygonRecord makeCollisionPolygon(const std::vector<Corner>& corners, std::uint8_t flags,
                                            std::uint8_t surface = 0);

// The quadtree, cells and lists for `polygons`: every polygon is listed in
// each cell its record's rectangle touches. Cell 0 and node 0 (the root) are
// never referenced, because an entry of 0 means "nothing here".
CollisionData buildCollision(std::vector<CollisionPolygonRecord> polygons);

// The 32 bytes of one record.
std::vector<std::uint8_t> collisionPolygonBytes(const CollisionPolygonRecord& polygon);

// The five chunks, at the current level of `writer`.
void writeCollision(ChunkWriter& writer, const CollisionData& data);

}  // namespace velk::gamegen

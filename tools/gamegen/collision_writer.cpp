/*
 * Turns polygon corners into fixed-size records, sorts the records into grid cells and serialises
 * the result as five chunks. makeCollisionPolygon packs a selector into each record, and
 * buildCollision reads it back to find the polygon's rectangle, so the two must agree on its bit
 * order. The resulting CollisionData goes to writeCollision, which takes the record layout from
 * collisionPolygonBytes. Values and indices too large for their 16-bit fields raise exceptions
 * instead of wrapping.
 */
#include "tools/gamegen/collision_writer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <utility>

namespace velk::gamegen {

namespace {

constexpr int kCellsPerSide = 1024;  // 32768 units in cells of 32

std::int16_t toInt16(double value, const char* what) {
    const double rounded = std::round(value);
    // The negated test also rejects NaN, for which both comparisons are false. Rounding comes
    // first, so 32767.4 still fits.
    if (!(rounded >= -32768.0 && rounded <= 32767.0))
        throw std::out_of_range(std::string("collision polygon: ") + what + " does not fit 16 bits");
    return static_cast<std::int16_t>(rounded);
}

// Shifts the origin to the middle of the grid: 0 falls in cell 512 and 100 in floor(16484 / 32) =
// 515. Coordinates beyond the grid land in its border cells.
int cellOf(float coordinate) {
    const int cell = static_cast<int>(std::floor((static_cast<double>(coordinate) + 16384.0) / 32.0));
    return std::clamp(cell, 0, kCellsPerSide - 1);
}

void putU16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

}  // namespace

CollisionPolygonRecord makeCollisionPolygon(const std::vector<Corner>& corners, std::uint8_t flags,
                                            std::uint8_t surface) {
    if (corners.size() != 3 && corners.size() != 4)
        throw std::invalid_argument("collision polygon: three or four corners");
    CollisionPolygonRecord r;
    // Bit 0x10 marks four corners and is derived from the corner count, so the caller's own
    // setting of it is ignored.
    r.flags = static_cast<std::uint8_t>((flags & ~0x10) | (corners.size() == 4 ? 0x10 : 0));
    r.surface = surface;
    // The engine multiplies the stored heights by 4 for these polygons.
    const double scale = (flags & 0x04) ? 0.25 : 1.0;
    double lowest = corners[0].z * scale;
    for (const Corner& c : corners) lowest = std::min(lowest, c.z * scale);
    // Flooring keeps the stored heights from going negative. Corners at 10.5 and 12 give base 10
    // and heights 128 and 512; with flag 0x04 they scale to 2.625 and 3, giving base 2 and heights
    // 160 and 256.
    r.base = toInt16(std::floor(lowest), "base height");
    int extreme[4] = {0, 0, 0, 0};  // min x, min y, max x, max y
    for (int i = 0; i < 4; ++i) {
        const Corner& c = corners[std::min<std::size_t>(i, corners.size() - 1)];
        r.x[i] = toInt16(c.x * 8.0, "x");
        r.y[i] = toInt16(c.y * 8.0, "y");
        r.h[i] = toInt16((c.z * scale - r.base) * 256.0, "height");
    }
    // Compares the rounded record values, not the float corners, so the selector agrees with what
    // is stored. On a tie the lowest index stays. The square (0,0), (1,0), (1,1), (0,1) picks
    // corners 0, 0, 1, 2, packed as 0x90.
    for (int i = 1; i < static_cast<int>(corners.size()); ++i) {
        if (r.x[i] < r.x[extreme[0]]) extreme[0] = i;
        if (r.y[i] < r.y[extreme[1]]) extreme[1] = i;
        if (r.x[i] > r.x[extreme[2]]) extreme[2] = i;
        if (r.y[i] > r.y[extreme[3]]) extreme[3] = i;
    }
    r.selector = static_cast<std::uint8_t>(extreme[0] | extreme[1] << 2 | extreme[2] << 4 | extreme[3] << 6);
    return r;
}

CollisionData buildCollision(std::vector<CollisionPolygonRecord> polygons) {
    if (polygons.size() > 65536) throw std::length_error("collision: more polygons than a list entry can name");
    CollisionData data;
    std::map<std::pair<int, int>, std::vector<std::uint16_t>> lists;  // (y cell, x cell)
    for (std::size_t index = 0; index < polygons.size(); ++index) {
        const CollisionPolygonRecord& p = polygons[index];
        const float minX = p.x[p.selector & 3] / 8.0f;
        const float minY = p.y[(p.selector >> 2) & 3] / 8.0f;
        const float maxX = p.x[(p.selector >> 4) & 3] / 8.0f;
        const float maxY = p.y[(p.selector >> 6) & 3] / 8.0f;
        // Both ends are inclusive, so a polygon whose right edge lies exactly at x = 32 is also
        // listed in x cell 513.
        for (int j = cellOf(minY); j <= cellOf(maxY); ++j)
            for (int i = cellOf(minX); i <= cellOf(maxX); ++i)
                lists[{j, i}].push_back(static_cast<std::uint16_t>(index));
    }
    data.cells.push_back({});  // cell 0 cannot be named by the tree
    data.quadtree.assign(4, 0);
    // The map holds only touched cells, so empty areas get neither a cell record nor a path in the
    // tree.
    for (const auto& [cell, list] : lists) {
        const auto [j, i] = cell;
        if (data.cells.size() > 65535) throw std::length_error("collision: more cells than the quadtree can name");
        const auto cellIndex = static_cast<std::uint16_t>(data.cells.size());
        data.cells.push_back({0, 0, static_cast<std::uint32_t>(data.widx.size()), static_cast<std::uint32_t>(list.size())});
        data.widx.insert(data.widx.end(), list.begin(), list.end());
        std::size_t node = 0;
        for (int n = 10; n >= 1; --n) {
            // Uses one bit of each cell coordinate per level, highest first: nine levels lead to
            // nodes and the tenth stores the cell index. Only the depth tells the two kinds of
            // entry apart. Cell (512, 512) takes slot 3 of the root, then slot 0 at each level
            // below.
            const std::size_t slot = 4 * node + ((i >> (n - 1)) & 1) + 2 * ((j >> (n - 1)) & 1);
            if (n == 1) {
                data.quadtree[slot] = cellIndex;
                break;
            }
            if (data.quadtree[slot] == 0) {
                const std::size_t fresh = data.quadtree.size() / 4;
                if (fresh > 65535) throw std::length_error("collision: more nodes than the quadtree can name");
                // slot is an index, not a pointer, so it stays valid when the resize below
                // reallocates the vector.
                data.quadtree[slot] = static_cast<std::uint16_t>(fresh);
                data.quadtree.resize(data.quadtree.size() + 4, 0);
            }
            node = data.quadtree[slot];
        }
    }
    data.polygons = std::move(polygons);
    return data;
}

std::vector<std::uint8_t> collisionPolygonBytes(const CollisionPolygonRecord& p) {
    // Bytes 6 and 7 are not assigned below and stay zero.
    std::vector<std::uint8_t> out(32, 0);
    out[0] = p.first;
    out[1] = p.selector;
    out[2] = p.surface;
    out[3] = p.flags;
    putU16(out, 4, static_cast<std::uint16_t>(p.base));
    for (int i = 0; i < 4; ++i) {
        putU16(out, 8 + 2 * i, static_cast<std::uint16_t>(p.x[i]));
        putU16(out, 16 + 2 * i, static_cast<std::uint16_t>(p.y[i]));
        putU16(out, 24 + 2 * i, static_cast<std::uint16_t>(p.h[i]));
    }
    return out;
}

void writeCollision(ChunkWriter& w, const CollisionData& data) {
    w.begin(0x34130, 16);
    for (std::uint16_t entry : data.quadtree) w.writeU16(entry);
    w.end();
    w.begin(0x34131, 16);
    for (const CollisionCellRecord& c : data.cells) {
        w.writeU32(c.value0);
        w.writeU32(c.value1);
        w.writeU32(c.first);
        w.writeU32(c.count);
    }
    w.end();
    w.begin(0x34132);
    for (const CollisionPolygonRecord& p : data.polygons) w.write(collisionPolygonBytes(p));
    w.end();
    w.begin(0x34133);
    for (std::uint16_t entry : data.widx) w.writeU16(entry);
    w.end();
    // Two groups of three header values, each padded with a zero to 16 bytes. buildCollision
    // leaves all six values at zero.
    w.begin(0x34134, 16);
    w.writeU32(data.header[0]);
    w.writeU32(data.header[1]);
    w.writeU32(data.header[2]);
    w.writeU32(0);
    w.writeU32(data.header[3]);
    w.writeU32(data.header[4]);
    w.writeU32(data.header[5]);
    w.writeU32(0);
    w.end();
}

}  // namespace velk::gamegen

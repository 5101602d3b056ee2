/*
 * Loads a track's collision polygons and answers where the ground is, which walls a sphere touches
 * and what a segment hits first. The constructor reads five chunks and checks their indices, so
 * that the queries can go from quadtree to cell, from cell to its range in widx_ and from there to
 * the polygons. Ground queries look at the one cell under a point. Sphere and segment queries
 * gather candidates from the cells under a rectangle and then test the exact shape. The outline
 * for display is built from the same polygons and ground heights.
 */
#include "engine/world/track_collision.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>

namespace velk {

namespace {

constexpr std::uint32_t kNodeBytes = 8;
constexpr std::uint32_t kCellBytes = 16;
constexpr std::uint32_t kPolygonBytes = 32;
// The quadtree covers -16384 to 16384 on both axes; ten halvings of 32768 leave 1024 cells of 32
// units along each.
constexpr float kWorldHalf = 16384.0f;
constexpr float kCellSize = 32.0f;
constexpr float kLowest = -3.4028235e38f;
constexpr float kFarthest = 3.4028235e38f;

[[noreturn]] void fail(const ChunkFile& file, const std::string& message) {
    throw std::runtime_error(file.path + ": " + message);
}

// The payload without any padding skipped, checked against the file like `payload`.
ByteView rawPayload(const Chunk& chunk, ByteView fileView) {
    return fileView.sub(std::uint64_t{chunk.offset} + kChunkHeaderSize, chunk.size);
}

std::vector<std::uint16_t> readU16s(ByteView view, std::uint64_t count) {
    // `count` never exceeds what the view holds, so the allocation is bounded by the file.
    std::vector<std::uint16_t> values;
    values.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) values.push_back(view.u16(i * 2));
    return values;
}

}  // namespace

// Ground means that both non-ground flags are clear, so it never combines with another kind. A
// polygon with both flags set is wall and other at once and gives 2 | 4 = 6.
std::uint32_t CollisionPolygon::kind() const {
    if ((flags & (kCollisionWall | kCollisionOtherNonGround)) == 0) return kKindGround;
    return ((flags & kCollisionWall) ? kKindWall : 0) | ((flags & kCollisionOtherNonGround) ? kKindOther : 0);
}

// Positions are stored in eighths of a unit and heights in 1/256 steps above a base shared by the
// corners. With base 3 and fine height 128 a corner lies at (768 + 128) / 256 = 3.5, or at 14 with
// the times-four flag.
CollisionPolygon readCollisionPolygon(ByteView view, std::uint64_t offset) {
    const ByteView record = view.sub(offset, kPolygonBytes);
    CollisionPolygon p;
    const std::uint8_t selector = record.u8(1);
    p.surface = record.u8(2);
    p.flags = record.u8(3);
    const std::int32_t base = record.i16(4);
    for (int i = 0; i < 4; ++i) {
        Vec3& c = p.corners[i];
        c.x = static_cast<float>(record.i16(8 + 2 * i)) / 8.0f;
        c.y = static_cast<float>(record.i16(16 + 2 * i)) / 8.0f;
        // Summed in integers so that the base and the fine height add exactly.
        c.z = static_cast<float>(base * 256 + record.i16(24 + 2 * i)) / 256.0f;
        if (p.flags & kCollisionHeightTimesFour) c.z *= 4.0f;
    }
    p.cornerCount = (p.flags & kCollisionFourCorners) ? 4 : 3;
    // The selector packs four 2-bit corner numbers, lowest bits first, for minX, minY, maxX and
    // maxY. 0xE4 picks corners 0, 1, 2 and 3 in that order.
    p.minX = p.corners[selector & 3].x;
    p.minY = p.corners[(selector >> 2) & 3].y;
    p.maxX = p.corners[(selector >> 4) & 3].x;
    p.maxY = p.corners[(selector >> 6) & 3].y;
    // Corners 0, 1 and 2 fix the plane, and their winding decides which way the normal points. If
    // they lie on one line the normal stays zero, and the flag tells the queries to leave the
    // polygon out.
    Vec3 n = cross(p.corners[1] - p.corners[0], p.corners[2] - p.corners[0]);
    const float len = length(n);
    if (len > 0) {
        n = n / len;
    } else {
        p.degenerate = true;
    }
    p.normal = n;
    p.distance = dot(n, p.corners[0]);
    return p;
}

// The point must lie on the inner side of each edge as seen along the normal, which holds for
// convex outlines whose winding matches the normal. The small tolerance keeps points on an edge
// inside despite rounding.
bool insidePolygon(const CollisionPolygon& polygon, const Vec3& point) {
    if (polygon.cornerCount <= 0) return true;
    for (int i = 0; i < polygon.cornerCount; ++i) {
        const Vec3& a = polygon.corners[i];
        const Vec3& b = polygon.corners[(i + 1) % polygon.cornerCount];
        if (dot(cross(b - a, point - a), polygon.normal) < -0.0001f) return false;
    }
    return true;
}

// The point is first dropped onto the plane. If it lands outside the corners, the nearest point is
// on the border, so each edge is tried in turn.
Vec3 closestPoint(const CollisionPolygon& polygon, const Vec3& point) {
    if (polygon.cornerCount <= 0) return polygon.corners[0];
    const Vec3 projected = point - polygon.normal * (dot(polygon.normal, point) - polygon.distance);
    if (insidePolygon(polygon, projected)) return projected;
    Vec3 best;
    float bestDistance = kFarthest;
    bool first = true;
    for (int i = 0; i < polygon.cornerCount; ++i) {
        const Vec3& a = polygon.corners[i];
        const Vec3& b = polygon.corners[(i + 1) % polygon.cornerCount];
        const Vec3 edge = b - a;
        const float edgeLengthSquared = lengthSquared(edge);
        Vec3 onEdge = a;
        // An edge of zero length would divide by zero, so its start corner stands in for it.
        if (edgeLengthSquared > 0) {
            const float t = std::clamp(dot(point - a, edge) / edgeLengthSquared, 0.0f, 1.0f);
            onEdge = a + edge * t;
        }
        const float d = lengthSquared(point - onEdge);
        if (first || d < bestDistance) {
            best = onEdge;
            bestDistance = d;
            first = false;
        }
    }
    return best;
}

// The chunks may come in any order, and a repeated one replaces the earlier. Throws when one of
// the five is absent or an index leads out of its table.
TrackCollision::TrackCollision(const ChunkFile& trackBundle) {
    const ByteView fileView = trackBundle.view();
    bool met[5] = {false, false, false, false, false};
    for (const Chunk& chunk : children(trackBundle, fileView)) {
        switch (chunk.id) {
        case kCollisionQuadtreeId: {
            const ByteView data = payload(chunk, fileView, 16);
            // A node is four 16-bit entries; the integer division drops an incomplete node at the
            // end.
            quadtree_ = readU16s(data, std::uint64_t{data.length() / kNodeBytes} * 4);
            met[0] = true;
            break;
        }
        case kCollisionCellsId: {
            const ByteView data = payload(chunk, fileView, 16);
            const std::uint64_t count = data.length() / kCellBytes;
            std::vector<CollisionCell> cells;
            cells.reserve(static_cast<std::size_t>(count));
            for (std::uint64_t i = 0; i < count; ++i) {
                const std::uint64_t at = i * kCellBytes;
                cells.push_back({data.u32(at), data.u32(at + 4), data.u32(at + 8), data.u32(at + 12)});
            }
            cells_ = std::move(cells);
            met[1] = true;
            break;
        }
        case kCollisionPolygonsId: {
            const ByteView data = rawPayload(chunk, fileView);
            const std::uint64_t count = data.length() / kPolygonBytes;
            std::vector<CollisionPolygon> polygons;
            polygons.reserve(static_cast<std::size_t>(count));
            for (std::uint64_t i = 0; i < count; ++i) polygons.push_back(readCollisionPolygon(data, i * kPolygonBytes));
            polygons_ = std::move(polygons);
            met[2] = true;
            break;
        }
        case kCollisionCellListsId: {
            const ByteView data = rawPayload(chunk, fileView);
            widx_ = readU16s(data, data.length() / 2);
            met[3] = true;
            break;
        }
        case kCollisionHeaderId: {
            const ByteView data = payload(chunk, fileView, 16);
            // The word at offset 12 is passed over, so header_[3] comes from offset 16.
            const std::uint32_t offsets[6] = {0, 4, 8, 16, 20, 24};
            for (int i = 0; i < 6; ++i) header_[i] = data.u32(offsets[i]);
            met[4] = true;
            break;
        }
        default:
            break;
        }
    }
    // The slots of `met` follow the chunk ids, which run without a gap, so an empty slot 3 is
    // reported as 0x34133.
    for (std::uint32_t i = 0; i < 5; ++i) {
        if (!met[i]) {
            char id[16];
            std::snprintf(id, sizeof id, "0x%x", kCollisionQuadtreeId + i);
            fail(trackBundle, std::string("Kollisionschunk ") + id + " fehlt");
        }
    }
    // An entry is a node number on the upper levels and a cell number on the last. The flat table
    // does not tell which, so the larger count is the limit here and findCell checks the exact
    // one.
    const std::uint64_t limit = std::max<std::uint64_t>(quadtree_.size() / 4, cells_.size());
    for (std::uint16_t entry : quadtree_)
        if (entry >= limit) fail(trackBundle, "Quadtree-Kind " + std::to_string(entry) + " außerhalb");
    // Testing `first` on its own keeps the unsigned subtraction from wrapping. With 100 list
    // entries, first 90 and count 10 fit, but count 11 does not.
    for (const CollisionCell& cell : cells_)
        if (cell.first > widx_.size() || cell.count > widx_.size() - cell.first)
            fail(trackBundle, "Zelle zeigt aus widx heraus");
    for (std::uint16_t entry : widx_)
        if (entry >= polygons_.size())
            fail(trackBundle, "widx-Eintrag " + std::to_string(entry) + " außerhalb von wsrc");
    groundBounds_.reserve(polygons_.size());
    for (const CollisionPolygon& p : polygons_) {
        // Asking for an upward normal also shuts out degenerate polygons, whose z is 0, so
        // heightBelow can divide by normal.z.
        const bool ground = (p.flags & (kCollisionWall | kCollisionOtherNonGround)) == 0 && !(p.normal.z < 0.0001f);
        groundBounds_.push_back({p.minX, p.minY, p.maxX, p.maxY, ground});
    }
}

// Descends ten levels, halving the square each time from a split at 0 down to 32 units. A position
// beyond the world ends up in the outermost row or column, since the comparisons keep choosing the
// same side.
std::optional<std::uint32_t> TrackCollision::findCell(float x, float y) const {
    float cx = -kWorldHalf;
    float cy = -kWorldHalf;
    std::size_t node = 0;
    for (int n = 10; n >= 1; --n) {
        const float h = static_cast<float>(16 << n);
        const bool right = x >= cx + h;
        const bool up = y >= cy + h;
        if (right) cx += h;
        if (up) cy += h;
        // Bit 0 of the child number is the right half, bit 1 the upper half. For (100, -40) the
        // root gives right but not up, so entry 1 is read.
        const std::size_t index = 4 * node + (right ? 1 : 0) + (up ? 2 : 0);
        if (index >= quadtree_.size()) return std::nullopt;
        const std::uint16_t entry = quadtree_[index];
        // Zero marks an empty quadrant, which is why cell 0 can never be the result.
        if (entry == 0) return std::nullopt;
        if (n == 1) {
            if (entry >= cells_.size()) return std::nullopt;
            return entry;
        }
        node = entry;
    }
    return std::nullopt;
}

// Finds the highest ground strictly below zFrom. With surfaces at 2 and 9 and zFrom 6 the answer
// is 2, so a car under a bridge keeps the road it is on.
std::optional<GroundHit> TrackCollision::heightBelow(float x, float y, float zFrom) const {
    const std::optional<std::uint32_t> cell = findCell(x, y);
    if (!cell) return std::nullopt;
    const CollisionCell& c = cells_[*cell];
    float best = kLowest;
    std::optional<GroundHit> hit;
    for (std::uint32_t i = 0; i < c.count; ++i) {
        const std::uint32_t index = widx_[c.first + i];
        const GroundBounds& b = groundBounds_[index];
        if (!b.ground || x < b.minX || x > b.maxX || y < b.minY || y > b.maxY) continue;
        const CollisionPolygon& p = polygons_[index];
        const Vec3& c0 = p.corners[0];
        const Vec3& c1 = p.corners[1];
        const Vec3& c2 = p.corners[2];
        const Vec3& c3 = p.corners[3];
        // Each test is positive when the point is to the right of the edge in the ground plane.
        // Ground polygons face up and so run counterclockwise from above, which makes that side
        // the outside.
        if ((c1.y - c0.y) * (x - c0.x) - (c1.x - c0.x) * (y - c0.y) > 0) continue;
        if ((x - c1.x) * (c2.y - c1.y) - (y - c1.y) * (c2.x - c1.x) > 0) continue;
        // A triangle's record repeats its last corner as corner 3, so this edge closes it too.
        if ((x - c3.x) * (c0.y - c3.y) - (y - c3.y) * (c0.x - c3.x) > 0) continue;
        if (p.cornerCount == 4 && (x - c2.x) * (c3.y - c2.y) - (y - c2.y) * (c3.x - c2.x) > 0) continue;
        // Solves the plane equation for z at this x and y.
        const float z = -(p.normal.y * y + p.normal.x * x - p.distance) / p.normal.z;
        if (z < zFrom && z > best) {
            best = z;
            hit = GroundHit{z, p.normal, index, p.flags, p.surface};
        }
    }
    return hit;
}

// Starts from far above, so the topmost surface wins where several lie over each other.
std::optional<float> TrackCollision::groundHeight(float x, float y) const {
    const std::optional<GroundHit> hit = heightBelow(x, y, 99999.1f);
    if (!hit) return std::nullopt;
    return hit->height;
}

bool TrackCollision::groundAt(const Vec3& point, GroundContact& contact) const {
    const std::optional<GroundHit> hit = heightBelow(point.x, point.y, point.z + 1);
    if (!hit) return false;
    contact.height = hit->height;
    contact.normal = hit->normal;
    contact.steep = hit->normal.z < 0.5f;
    contact.surface = hit->surface;
    return true;
}

// Returns polygon indices in ascending order without repeats. Only the stored x and y bounds are
// compared, so callers must test height and shape themselves.
std::vector<std::uint32_t> TrackCollision::polygonsInRect(float minX, float minY, float maxX, float maxY) const {
    std::vector<std::uint32_t> found;
    // Also turns away NaN, which fails every comparison.
    if (!(minX > -32768.0f && maxX < 32767.0f && minY > -32768.0f && maxY < 32767.0f)) return found;
    // Starting on a multiple of 32 samples each cell at its lower corner. A range from 50 to 70
    // visits 32 and 64.
    for (float y = std::floor(minY / kCellSize) * kCellSize; y <= maxY; y += kCellSize) {
        for (float x = std::floor(minX / kCellSize) * kCellSize; x <= maxX; x += kCellSize) {
            const std::optional<std::uint32_t> cell = findCell(x, y);
            if (!cell) continue;
            const CollisionCell& c = cells_[*cell];
            for (std::uint32_t i = 0; i < c.count; ++i) {
                const std::uint32_t index = widx_[c.first + i];
                const CollisionPolygon& p = polygons_[index];
                if (maxX >= p.minX && maxY >= p.minY && minX <= p.maxX && minY <= p.maxY) found.push_back(index);
            }
        }
    }
    // A polygon is listed in each cell it reaches, so a wide rectangle meets it several times.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

std::size_t TrackCollision::sphereContacts(const Vec3& centre, float radius, std::uint32_t kindMask,
                                           std::vector<WallContact>& contacts) const {
    contacts.clear();
    const std::vector<std::uint32_t> candidates =
        polygonsInRect(centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius);
    for (std::uint32_t index : candidates) {
        const CollisionPolygon& p = polygons_[index];
        // Without a plane every point counts as inside and the push-out would be zero.
        if ((p.kind() & kindMask) == 0 || p.degenerate) continue;
        const Vec3 q = closestPoint(p, centre);
        const float s2 = lengthSquared(centre - q);
        if (!(s2 < radius * radius)) continue;
        const float s = std::sqrt(s2);
        // With the centre on the polygon there is no direction to push along, so the plane's
        // normal takes over.
        const Vec3 normal = s > 0.00001f ? (centre - q) / s : p.normal;
        contacts.push_back(WallContact{q, normal, radius - s, index, p.flags});
    }
    return contacts.size();
}

// Reports the hit nearest to `from`; `hit` is written only when the result is true.
bool TrackCollision::segmentHit(const Vec3& from, const Vec3& to, std::uint32_t kindMask, SegmentHit& hit) const {
    const std::vector<std::uint32_t> candidates = polygonsInRect(
        std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x), std::max(from.y, to.y));
    float best = kFarthest;
    bool any = false;
    for (std::uint32_t index : candidates) {
        const CollisionPolygon& p = polygons_[index];
        if ((p.kind() & kindMask) == 0 || p.degenerate) continue;
        const float da = dot(p.normal, from) - p.distance;
        const float db = dot(p.normal, to) - p.distance;
        // Skips segments that stay on one side, and those lying in the plane, where both distances
        // are 0 and t would be 0 / 0. Distances 3 and -1 give t = 3 / 4.
        if (da * db > 0 || da == db) continue;
        const float t = da / (da - db);
        if (!(t < best)) continue;
        const Vec3 point = from + (to - from) * t;
        if (!insidePolygon(p, point)) continue;
        hit = SegmentHit{t, point, da >= 0 ? p.normal : -p.normal, index, p.flags};
        best = t;
        any = true;
    }
    return any;
}

// Each wall yields one line per edge and a short one along its normal from the middle.
std::vector<OutlineSegment> TrackCollision::wallOutline() const {
    std::vector<OutlineSegment> outline;
    for (const CollisionPolygon& p : polygons_) {
        if ((p.flags & kCollisionWall) == 0) continue;
        const std::uint32_t colour =
            (p.flags & kCollisionHeightTimesFour) ? kOutlineRaisedWallColour : kOutlineWallColour;
        std::optional<float> lowest;
        for (int i = 0; i < p.cornerCount; ++i) {
            const std::optional<float> g = groundHeight(p.corners[i].x, p.corners[i].y);
            if (g && (!lowest || *g < *lowest)) lowest = g;
        }
        const float ground = lowest.value_or(0.0f);
        std::array<Vec3, 4> corners = p.corners;
        Vec3 centroid;
        for (int i = 0; i < p.cornerCount; ++i) {
            // Tall walls are cut to a band around the lowest ground under their corners: over
            // ground 10, a corner at 40 is drawn at 13.
            corners[i].z = std::clamp(corners[i].z, ground - 0.5f, ground + 3.0f);
            centroid = centroid + corners[i];
        }
        centroid = centroid / static_cast<float>(p.cornerCount);
        for (int i = 0; i < p.cornerCount; ++i)
            outline.push_back({{corners[i], colour}, {corners[(i + 1) % p.cornerCount], colour}});
        outline.push_back({{centroid, kOutlineNormalColour}, {centroid + p.normal * 1.5f, kOutlineNormalColour}});
    }
    return outline;
}

std::vector<OutlineSegment> outlineNear(const std::vector<OutlineSegment>& outline, float x, float y, float radius) {
    std::vector<OutlineSegment> near;
    for (const OutlineSegment& segment : outline) {
        // Height plays no part, and comparing squares saves the root.
        const float dx = segment.from.position.x - x;
        const float dy = segment.from.position.y - y;
        if (dx * dx + dy * dy <= radius * radius) near.push_back(segment);
    }
    return near;
}

}  // namespace velk

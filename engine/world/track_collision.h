#pragma once
// The collision geometry of a track bundle: polygons, a quadtree of 32 x 32
// cells over the ground plane and each cell's polygon list, with the queries
// the cars, cameras and race world make against it.
#include "engine/data/chunk.h"
#include "engine/world/ground_source.h"
#include "engine/world/vec3.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace velk {

inline constexpr std::uint32_t kCollisionQuadtreeId = 0x34130;
inline constexpr std::uint32_t kCollisionCellsId = 0x34131;
inline constexpr std::uint32_t kCollisionPolygonsId = 0x34132;
inline constexpr std::uint32_t kCollisionCellListsId = 0x34133;
inline constexpr std::uint32_t kCollisionHeaderId = 0x34134;

inline constexpr std::uint8_t kCollisionWall = 0x02;
inline constexpr std::uint8_t kCollisionHeightTimesFour = 0x04;
inline constexpr std::uint8_t kCollisionOtherNonGround = 0x08;
inline constexpr std::uint8_t kCollisionFourCorners = 0x10;

// Kind bits for the wall and segment queries' masks.
inline constexpr std::uint32_t kKindGround = 1;
inline constexpr std::uint32_t kKindWall = 2;
inline constexpr std::uint32_t kKindOther = 4;

struct CollisionCell {
    std::uint32_t value0 = 0;
    std::uint32_t value1 = 0;
    std::uint32_t first = 0;  // into the cell polygon lists
    std::uint32_t count = 0;
};

struct CollisionPolygon {
    std::array<Vec3, 4> corners{};
    int cornerCount = 3;
    std::uint8_t flags = 0;
    std::uint8_t surface = 0;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;  // as the record states them
    Vec3 normal;                                    // unit length unless the corners are degenerate
    float distance = 0;                             // normal · corner 0
    bool degenerate = false;                        // zero normal: no plane to stand on or bounce off

    std::uint32_t kind() const;
};

struct GroundHit {
    float height = 0;
    Vec3 normal;
    std::uint32_t polygon = 0;
    std::uint8_t flags = 0;
    std::uint8_t surface = 0;
};

struct WallContact {
    Vec3 point;   // closest point on the polygon
    Vec3 normal;  // push-out direction
    float depth = 0;
    std::uint32_t polygon = 0;
    std::uint8_t flags = 0;
};

struct SegmentHit {
    float t = 0;
    Vec3 point;
    Vec3 normal;  // facing the segment's start
    std::uint32_t polygon = 0;
    std::uint8_t flags = 0;
};

struct OutlineVertex {
    Vec3 position;
    std::uint32_t colour = 0;  // ARGB
};

struct OutlineSegment {
    OutlineVertex from;
    OutlineVertex to;
};

inline constexpr std::uint32_t kOutlineWallColour = 0xFFFFE040;
inline constexpr std::uint32_t kOutlineRaisedWallColour = 0xFFFF3030;
inline constexpr std::uint32_t kOutlineNormalColour = 0xFF30FFFF;

// One polygon record as the file stores it (32 bytes at `offset` of `view`).
CollisionPolygon readCollisionPolygon(ByteView view, std::uint64_t offset);

// Whether a point on the polygon's plane lies inside its corners.
bool insidePolygon(const CollisionPolygon& polygon, const Vec3& point);
// The point of the polygon nearest to `point`.
Vec3 closestPoint(const CollisionPolygon& polygon, const Vec3& point);

class TrackCollision final : public GroundSource {
public:
    // Reads the five collision chunks from the first level of the track bundle.
    explicit TrackCollision(const ChunkFile& trackBundle);

    bool groundAt(const Vec3& point, GroundContact& contact) const override;

    std::optional<GroundHit> heightBelow(float x, float y, float zFrom) const;
    std::optional<float> groundHeight(float x, float y) const;
    std::vector<std::uint32_t> polygonsInRect(float minX, float minY, float maxX, float maxY) const;
    std::size_t sphereContacts(const Vec3& centre, float radius, std::uint32_t kindMask,
                               std::vector<WallContact>& contacts) const;
    bool segmentHit(const Vec3& from, const Vec3& to, std::uint32_t kindMask, SegmentHit& hit) const;

    // The cell index under (x, y), if the quadtree has one there.
    std::optional<std::uint32_t> findCell(float x, float y) const;

    std::vector<OutlineSegment> wallOutline() const;

    std::size_t polygonCount() const { return polygons_.size(); }
    const std::vector<CollisionPolygon>& polygons() const { return polygons_; }
    const std::vector<CollisionCell>& cells() const { return cells_; }
    const std::vector<std::uint16_t>& quadtree() const { return quadtree_; }
    const std::vector<std::uint16_t>& cellLists() const { return widx_; }
    const std::array<std::uint32_t, 6>& header() const { return header_; }

private:
    // What the ground scan tests first, packed apart from the polygons so that
    // a cell's list is scanned through a few cache lines.
    struct GroundBounds {
        float minX, minY, maxX, maxY;
        bool ground;  // neither wall nor other kind, and facing up
    };

    std::vector<GroundBounds> groundBounds_;
    std::vector<std::uint16_t> quadtree_;
    std::vector<CollisionCell> cells_;
    std::vector<CollisionPolygon> polygons_;
    std::vector<std::uint16_t> widx_;
    std::array<std::uint32_t, 6> header_{};
};

// The outline segments whose first point lies within `radius` of (x, y) in
// the ground plane: what the `-walls` display draws around the camera.
std::vector<OutlineSegment> outlineNear(const std::vector<OutlineSegment>& outline, float x, float y, float radius);

}  // namespace velk

/*
 * Builds small collision worlds in memory, loads them and compares the answers with values worked
 * out by hand. Single 32-byte records go straight through readCollisionPolygon; whole bundles come
 * from the gamegen writer, become a ChunkFile and are handed to TrackCollision, which checks them
 * while it is constructed. The query tests then ask that object for ground, rectangles, sphere and
 * segment contacts and the wall outline. A polygon's index in the expected results is its place in
 * the list given to bundleOf, so reordering such a list changes them. Load errors are matched by
 * exact text.
 */
#include "engine/world/track_collision.h"

#include "world/collision_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>

namespace velk {
namespace {

using gamegen::ChunkWriter;
using gamegen::CollisionData;
using gamegen::CollisionPolygonRecord;
using test::bundleOf;
using test::flatQuad;
using test::kBundlePath;
using test::quad;
using test::wallAtX;

// Demands an exception of type Error, or one derived from it, whose text equals message. Another
// type is not caught here and fails the test in the framework: std::out_of_range, for one, is a
// logic_error and would not match std::runtime_error.
template <class Error>
void expectError(const std::function<void()>& action, const std::string& message) {
    try {
        action();
        ADD_FAILURE() << "no error, expected: " << message;
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), message);
    }
}

// --- polygon records -------------------------------------------------------

TEST(CollisionPolygon, RecordFieldsBecomeCornersRectangleAndPlane) {
    // Hand-made record: base 2, a triangle leaning up along x, and a selector
    // that names corner 2 for the minimum x although corner 0 lies further left.
    std::vector<std::uint8_t> bytes(32, 0);
    bytes[1] = 0b01'11'00'10;  // min x: corner 2, min y: corner 0, max x: corner 3, max y: corner 1
    bytes[2] = 7;
    bytes[3] = 0x00;
    bytes[4] = 2;  // base
    // Coordinates are stored in eighths, so 80 becomes 10. Heights are stored in 1/256 and added
    // to the base: 256 * 10 gives 2 + 10 = 12, 128 gives 2.5 and -128 gives 1.5.
    const std::int16_t xs[4] = {0, 80, 0, 80}, ys[4] = {0, 0, 80, 0}, hs[4] = {0, 256 * 10, 128, -128};
    for (int i = 0; i < 4; ++i) {
        bytes[8 + 2 * i] = static_cast<std::uint8_t>(xs[i]), bytes[9 + 2 * i] = static_cast<std::uint8_t>(xs[i] >> 8);
        bytes[16 + 2 * i] = static_cast<std::uint8_t>(ys[i]), bytes[17 + 2 * i] = static_cast<std::uint8_t>(ys[i] >> 8);
        bytes[24 + 2 * i] = static_cast<std::uint8_t>(hs[i]), bytes[25 + 2 * i] = static_cast<std::uint8_t>(hs[i] >> 8);
    }
    const CollisionPolygon p = readCollisionPolygon(ByteView(bytes.data(), 32), 0);
    EXPECT_EQ(p.cornerCount, 3);
    EXPECT_EQ(p.surface, 7);
    EXPECT_EQ(p.corners[1], (Vec3{10, 0, 12}));
    EXPECT_EQ(p.corners[2], (Vec3{0, 10, 2.5f}));
    EXPECT_EQ(p.corners[3], (Vec3{10, 0, 1.5f}));  // read although the polygon has three corners
    EXPECT_EQ(p.minX, 0);
    EXPECT_EQ(p.maxX, 10);
    EXPECT_EQ(p.minY, 0);
    EXPECT_EQ(p.maxY, 0);  // taken from the record, not recomputed
    // The edges run from corner 0 at (0, 0, 2) to corners 1 and 2. Their cross product is (-100,
    // -5, 100), pointing up because the corners run anticlockwise.
    const Vec3 n = cross(Vec3{10, 0, 10}, Vec3{0, 10, 0.5f});
    EXPECT_NEAR(p.normal.x, n.x / length(n), 1e-6);
    EXPECT_NEAR(p.normal.z, n.z / length(n), 1e-6);
    EXPECT_NEAR(p.distance, 2 * p.normal.z, 1e-5);
    EXPECT_FALSE(p.degenerate);
}

TEST(CollisionPolygon, FlagsSetCornerCountHeightScaleAndKind) {
    struct Case {
        std::uint8_t flags;
        int corners;
        float z;
        std::uint32_t kind;
    };
    // Base 3 and a stored 128 give 3 + 0.5 = 3.5; flag 0x04 multiplies the whole sum, base
    // included, so 3.5 * 4 = 14. Without a kind bit a polygon is ground, and 0x02 with 0x08 gives
    // both kinds, so kind() is a mask.
    const Case cases[] = {
        {0x00, 3, 3.5f, kKindGround}, {0x10, 4, 3.5f, kKindGround}, {0x04, 3, 14.0f, kKindGround},
        {0x02, 3, 3.5f, kKindWall},   {0x08, 3, 3.5f, kKindOther},  {0x0A, 3, 3.5f, kKindWall | kKindOther},
    };
    for (const Case& c : cases) {
        CollisionPolygonRecord r = quad(0, 0, 4, 4, 0, 0, 0, 0);
        // Replaces the flags set by quad(), its four-corner bit included, so that the table alone
        // decides.
        r.flags = c.flags;
        r.base = 3;
        r.h = {128, 128, 128, 128};
        const std::vector<std::uint8_t> bytes = gamegen::collisionPolygonBytes(r);
        const CollisionPolygon p = readCollisionPolygon(ByteView(bytes.data(), 32), 0);
        EXPECT_EQ(p.cornerCount, c.corners) << int(c.flags);
        EXPECT_EQ(p.corners[0].z, c.z) << int(c.flags);
        EXPECT_EQ(p.kind(), c.kind) << int(c.flags);
    }
}

// The first three corners become (0, 0), (1, 1) and (2, 2), so the edges are parallel and their
// cross product is zero. Dividing by that length would give NaN, hence the check for an exact zero
// normal.
TEST(CollisionPolygon, CornersInALineHaveNoPlane) {
    CollisionPolygonRecord r = quad(0, 0, 4, 4, 0, 0, 0, 0);
    r.x = {0, 8, 16, 16};
    r.y = {0, 8, 16, 16};
    const std::vector<std::uint8_t> bytes = gamegen::collisionPolygonBytes(r);
    const CollisionPolygon p = readCollisionPolygon(ByteView(bytes.data(), 32), 0);
    EXPECT_TRUE(p.degenerate);
    EXPECT_EQ(p.normal, (Vec3{0, 0, 0}));
}

// --- loading ---------------------------------------------------------------

// The written collision; `hideId` is renamed in place so that the offsets, and
// with them the other chunks' alignment, stay as written.
std::vector<std::uint8_t> bundleBytes(const CollisionData& data, std::uint32_t hideId = 0) {
    ChunkWriter w;
    gamegen::writeCollision(w, data);
    std::vector<std::uint8_t> bytes = w.finish();
    const ChunkFile file = makeChunkFile("x", bytes);
    // Overwriting the third byte of the little-endian id turns 0x34130 into 0x354130. The size
    // field behind it is untouched, so the chunks can still be walked.
    for (const Chunk& chunk : children(file, file.view()))
        if (chunk.id == hideId) bytes[chunk.offset + 2] = 0x35;
    return bytes;
}

TEST(TrackCollisionLoad, EachMissingChunkIsNamed) {
    const CollisionData data = gamegen::buildCollision({flatQuad(0, 0, 10, 10, 0)});
    for (std::uint32_t id : {0x34130u, 0x34131u, 0x34132u, 0x34133u, 0x34134u}) {
        const ChunkFile file = makeChunkFile(kBundlePath, bundleBytes(data, id));
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%x", id);
        expectError<std::runtime_error>([&] { TrackCollision c(file); },
                                        kBundlePath + ": Kollisionschunk " + hex + " fehlt");
    }
}

TEST(TrackCollisionLoad, ChunksAreFoundAmongOthersAtTheFirstLevel) {
    ChunkWriter w;
    w.chunk(0x34100, "other");
    gamegen::CollisionData data = gamegen::buildCollision({flatQuad(0, 0, 10, 10, 1)});
    data.header = {1, 2, 3, 4, 5, 6};
    gamegen::writeCollision(w, data);
    const ChunkFile file = makeChunkFile(kBundlePath, w.finish());
    const TrackCollision c(file);
    EXPECT_EQ(c.polygonCount(), 1u);
    EXPECT_EQ(c.header(), (std::array<std::uint32_t, 6>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(c.quadtree().size(), data.quadtree.size());
    EXPECT_EQ(c.cells().size(), data.cells.size());
}

TEST(TrackCollisionLoad, QuadtreeEntryMustBeBelowTheLargerOfNodesAndCells) {
    for (std::size_t extraCells : {0u, 20u}) {
        CollisionData data = gamegen::buildCollision({flatQuad(0, 0, 10, 10, 0)});
        data.cells.resize(data.cells.size() + extraCells);
        // Four entries make a node, so quadtree.size() / 4 counts nodes. An entry of bound - 1
        // still loads and bound is the first one refused; the 20 extra cells raise the cell count
        // without changing the nodes.
        const auto bound = static_cast<std::uint16_t>(std::max(data.quadtree.size() / 4, data.cells.size()));
        data.quadtree[0] = bound - 1;
        EXPECT_NO_THROW(TrackCollision(makeChunkFile(kBundlePath, bundleBytes(data))));
        data.quadtree[0] = bound;
        expectError<std::runtime_error>([&] { TrackCollision(makeChunkFile(kBundlePath, bundleBytes(data))); },
                                        kBundlePath + ": Quadtree-Kind " + std::to_string(bound) + " außerhalb");
    }
}

TEST(TrackCollisionLoad, CellRangeMustLieInsideTheLists) {
    CollisionData data = gamegen::buildCollision({flatQuad(0, 0, 10, 10, 0)});
    const auto size = static_cast<std::uint32_t>(data.widx.size());
    struct Case {
        std::uint32_t first, count;
        bool ok;
    };
    // An empty range may start at the very end, but not one past it. {1, size} ends one too far,
    // and 1 + 0xFFFFFFFF wraps to 0 in 32 bits, so a check that merely added the two would accept
    // the last case.
    const Case cases[] = {{size, 0, true}, {0, size, true}, {size + 1, 0, false}, {1, size, false},
                          {1, 0xFFFFFFFFu, false}};
    for (const Case& c : cases) {
        data.cells[0].first = c.first;
        data.cells[0].count = c.count;
        const ChunkFile file = makeChunkFile(kBundlePath, bundleBytes(data));
        if (c.ok) {
            // Braces are needed here: as a statement, TrackCollision(file); would declare a
            // variable named file instead of constructing from it.
            EXPECT_NO_THROW(TrackCollision{file});
        } else {
            expectError<std::runtime_error>([&] { TrackCollision{file}; },
                                            kBundlePath + ": Zelle zeigt aus widx heraus");
        }
    }
}

TEST(TrackCollisionLoad, ListEntryMustNameAPolygon) {
    CollisionData data = gamegen::buildCollision({flatQuad(0, 0, 10, 10, 0)});
    // The bundle has one polygon, number 0, so 1 is the first number out of range. No cell refers
    // to the appended entry, so the loader has to check the whole list and not just the ranges in
    // use.
    data.widx.push_back(1);
    expectError<std::runtime_error>([&] { TrackCollision(makeChunkFile(kBundlePath, bundleBytes(data))); },
                                    kBundlePath + ": widx-Eintrag 1 außerhalb von wsrc");
}

TEST(TrackCollisionLoad, PartialRecordsAreIgnoredButAShortHeaderFails) {
    CollisionData data = gamegen::buildCollision({flatQuad(0, 0, 10, 10, 0)});
    ChunkWriter w;
    w.begin(0x34130, 16);
    for (std::uint16_t e : data.quadtree) w.writeU16(e);
    w.writeU16(0x7777);  // half a node
    w.end();
    w.begin(0x34131, 16);
    for (const auto& c : data.cells) w.writeU32(c.value0), w.writeU32(c.value1), w.writeU32(c.first), w.writeU32(c.count);
    // Tails of 15, 31 and 1 bytes are the longest that still fall short of a record of 16, 32 and
    // 2 bytes.
    w.pad(15, 0xFF);
    w.end();
    w.begin(0x34132);
    w.write(gamegen::collisionPolygonBytes(data.polygons[0]));
    w.pad(31, 0xEE);
    w.end();
    w.begin(0x34133);
    for (std::uint16_t e : data.widx) w.writeU16(e);
    w.pad(1, 0x55);
    w.end();
    const std::vector<std::uint8_t> head = w.finish();
    // 28 bytes suffice, while 27 make ByteView throw during the header read. That error is an
    // out_of_range and, unlike the loader's own messages, carries no bundle path.
    for (std::size_t headerBytes : {28u, 27u}) {
        ChunkWriter h;
        h.write(head);
        h.begin(0x34134, 16);
        h.pad(headerBytes);
        h.end();
        const ChunkFile file = makeChunkFile(kBundlePath, h.finish());
        if (headerBytes == 28) {
            const TrackCollision c(file);
            EXPECT_EQ(c.quadtree().size(), data.quadtree.size());
            EXPECT_EQ(c.cells().size(), data.cells.size());
            EXPECT_EQ(c.polygonCount(), 1u);
            EXPECT_EQ(c.cellLists().size(), data.widx.size());
        } else {
            expectError<std::out_of_range>([&] { TrackCollision{file}; }, "ByteView::read außerhalb des Bereichs");
        }
    }
}

TEST(TrackCollisionLoad, ChunkLongerThanTheFileFailsBeforeReading) {
    std::vector<std::uint8_t> bytes = bundleBytes(gamegen::buildCollision({flatQuad(0, 0, 10, 10, 0)}));
    bytes[4] = 0xFF, bytes[5] = 0xFF, bytes[6] = 0xFF, bytes[7] = 0x7F;  // first chunk claims 2 GiB
    expectError<std::runtime_error>([&] { TrackCollision(makeChunkFile(kBundlePath, bytes)); },
                                    kBundlePath + ": Chunk ragt über seinen Container hinaus");
}

// --- ground ----------------------------------------------------------------

TEST(HeightBelow, FindsTheHighestGroundStrictlyBelowTheStart) {
    const TrackCollision c(bundleOf({flatQuad(0, 0, 20, 20, 2), flatQuad(0, 0, 20, 20, 8), flatQuad(40, 0, 60, 20, 5)}));
    struct Case {
        float x, y, zFrom;
        std::optional<float> height;
    };
    // From 6 the floor at 8 is above the start, so the one at 2 answers. A start exactly at a
    // floor's height does not find that floor. The gap at x = 30 and the far point x = -5000 give
    // no hit and no error.
    const Case cases[] = {
        {50, 10, 6, 5.0f}, {50, 10, 5, std::nullopt}, {10, 10, 10, 8.0f}, {10, 10, 6, 2.0f},
        {10, 10, 2, std::nullopt}, {30, 10, 100, std::nullopt}, {-5000, 10, 100, std::nullopt},
    };
    for (const Case& k : cases) {
        const std::optional<GroundHit> hit = c.heightBelow(k.x, k.y, k.zFrom);
        ASSERT_EQ(hit.has_value(), k.height.has_value()) << k.x << " " << k.zFrom;
        if (hit) {
            EXPECT_FLOAT_EQ(hit->height, *k.height) << k.x << " " << k.zFrom;
        }
    }
}

TEST(HeightBelow, SlopeGivesThePlaneHeightNormalAndPolygonFields) {
    // Rises 1 in 4 along x; surface 9.
    const TrackCollision c(bundleOf({flatQuad(-20, -20, 0, 0, 0), quad(0, 0, 16, 8, 0, 4, 4, 0, 0, 9)}));
    // The slope is the plane z = x / 4, so x = 6 gives 1.5 whatever y is.
    const std::optional<GroundHit> hit = c.heightBelow(6, 3, 100);
    ASSERT_TRUE(hit);
    EXPECT_FLOAT_EQ(hit->height, 1.5f);
    EXPECT_EQ(hit->polygon, 1u);
    EXPECT_EQ(hit->surface, 9);
    EXPECT_EQ(hit->flags, 0x10);
    EXPECT_NEAR(hit->normal.x, -0.25f / std::sqrt(1.0625f), 1e-6);
    EXPECT_NEAR(hit->normal.z, 1.0f / std::sqrt(1.0625f), 1e-6);
    EXPECT_FLOAT_EQ(*c.groundHeight(16, 8), 4.0f);
}

TEST(HeightBelow, PointsOnEdgesAndCornersCountAsInside) {
    // A step: a low floor and a raised one meeting at x = 10, a triangle beside.
    const TrackCollision c(bundleOf({flatQuad(0, 0, 10, 10, 0), flatQuad(10, 0, 20, 10, 1),
                                     gamegen::makeCollisionPolygon({{20, 0, 3}, {30, 0, 3}, {20, 10, 3}}, 0)}));
    struct Case {
        float x, y;
        std::optional<float> height;
    };
    // At x = 10 both floors contain the point and the higher wins; at 9.99 only the low one does.
    // The triangle's long side is x + y = 30: (25, 5) lies on it, and (29, 9) is outside although
    // the triangle's rectangle contains it. At (20, 10) the triangle at 3 beats the raised floor
    // at 1.
    const Case cases[] = {
        {10, 5, 1.0f},  {9.99f, 5, 0.0f}, {0, 0, 0.0f},       {0, 10, 0.0f}, {25, 5, 3.0f},
        {25, 5.01f, std::nullopt}, {20, 10, 3.0f}, {29, 9, std::nullopt},
    };
    for (const Case& k : cases) {
        const std::optional<float> h = c.groundHeight(k.x, k.y);
        ASSERT_EQ(h.has_value(), k.height.has_value()) << k.x << "," << k.y;
        if (h) {
            EXPECT_FLOAT_EQ(*h, *k.height) << k.x << "," << k.y;
        }
    }
}

TEST(HeightBelow, WallsOtherKindsAndUprightPolygonsAreNeverGround) {
    for (std::uint8_t flags : {std::uint8_t{0x02}, std::uint8_t{0x08}}) {
        // The quad rises just 0.1 over 10 units, so it is the kind bits that rule it out and not
        // its steepness.
        const TrackCollision c(bundleOf({quad(0, 0, 10, 10, 1, 1, 1.1f, 1.1f, flags)}));
        EXPECT_FALSE(c.groundHeight(5, 5)) << int(flags);
    }
    // Upside-down ground (clockwise corners) has a downward normal.
    const TrackCollision flipped(bundleOf({gamegen::makeCollisionPolygon({{0, 0, 1}, {0, 10, 1}, {10, 10, 1}, {10, 0, 1}}, 0)}));
    EXPECT_FALSE(flipped.groundHeight(5, 5));
}

TEST(GroundAt, SearchesFromOneUnitAboveAndReportsSteepness) {
    struct Case {
        float rise;  // over 8 units of x
        bool steep;
    };
    // The slope is rise / 8 and the normal's z is 1 / sqrt(1 + slope * slope): about 0.507 for 1.7
    // and 0.496 for 1.75. The limit for steep lies between these two.
    const Case cases[] = {{0, false}, {8 * 1.7f, false}, {8 * 1.75f, true}, {8 * 3.18f, true}};
    for (const Case& k : cases) {
        const TrackCollision c(bundleOf({quad(0, 0, 8, 8, 0, k.rise, k.rise, 0, 0, 3)}));
        const float z = *c.groundHeight(4, 4);
        GroundContact contact;
        // The search starts at z - 0.5 + 1, half a unit above the ground, and finds it. From z -
        // 1.0 it would start exactly at z, which does not count as below.
        ASSERT_TRUE(c.groundAt({4, 4, z - 0.5f}, contact)) << k.rise;
        EXPECT_FLOAT_EQ(contact.height, z);
        EXPECT_EQ(contact.steep, k.steep) << contact.normal.z;
        EXPECT_EQ(contact.surface, 3);
        EXPECT_FALSE(c.groundAt({4, 4, z - 1.0f}, contact));
    }
}

// The output is written on success only, so a caller can keep its previous contact after a miss.
// The unusual presets would reveal a partial write.
TEST(GroundAt, LeavesTheContactAloneWhenNothingIsBelow) {
    const TrackCollision c(bundleOf({flatQuad(0, 0, 8, 8, 0)}));
    GroundContact contact{7, {1, 2, 3}, true, 4};
    EXPECT_FALSE(c.groundAt({100, 100, 0}, contact));
    EXPECT_EQ(contact.height, 7);
    EXPECT_EQ(contact.normal, (Vec3{1, 2, 3}));
    EXPECT_TRUE(contact.steep);
    EXPECT_EQ(contact.surface, 4);
}

TEST(FlatGround, AlwaysItsHeightFacingUp) {
    const FlatGround flat(2.5f);
    const GroundSource& ground = flat;
    // The presets differ from the expected values, so the checks prove that all four fields are
    // overwritten. The queried point lies 102.5 below the plane and still gets an answer.
    GroundContact contact{0, {1, 0, 0}, true, 9};
    EXPECT_TRUE(ground.groundAt({-1e6f, 3, -100}, contact));
    EXPECT_EQ(contact.height, 2.5f);
    EXPECT_EQ(contact.normal, (Vec3{0, 0, 1}));
    EXPECT_FALSE(contact.steep);
    EXPECT_EQ(contact.surface, 0);
}

// --- rectangles, spheres, segments -----------------------------------------

TEST(PolygonsInRect, SortedDistinctAndBoundedByTheWorld) {
    const TrackCollision c(bundleOf({flatQuad(100, 100, 200, 110, 0), flatQuad(0, 0, 40, 40, 0),
                                     flatQuad(-60, -60, -50, -50, 0)}));
    // Results are ordered by polygon number and not by place: polygon 2 lies furthest left and
    // still comes last.
    EXPECT_EQ(c.polygonsInRect(-100, -100, 300, 300), (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(c.polygonsInRect(30, 30, 150, 105), (std::vector<std::uint32_t>{0, 1}));
    EXPECT_EQ(c.polygonsInRect(41, 41, 99, 99), std::vector<std::uint32_t>{});  // cells shared, rectangles apart
    // These rectangles cover all three polygons, yet a side at 32767 or -32768 gives an empty
    // result instead of a clipped one. NaN does the same, although ordinary comparisons with it
    // are false.
    EXPECT_EQ(c.polygonsInRect(-100, -100, 32767, 300), std::vector<std::uint32_t>{});
    EXPECT_EQ(c.polygonsInRect(-32768, -100, 300, 300), std::vector<std::uint32_t>{});
    EXPECT_EQ(c.polygonsInRect(NAN, -100, 300, 300), std::vector<std::uint32_t>{});
}

TEST(ClosestPoint, ProjectsInsideElseNearestEdgePoint) {
    const std::vector<std::uint8_t> bytes = gamegen::collisionPolygonBytes(wallAtX(10, 0, 10, 0, 4));
    const CollisionPolygon wall = readCollisionPolygon(ByteView(bytes.data(), 32), 0);
    // The wall covers y from 0 to 10 and z from 0 to 4. A point that projects inside moves in x
    // alone; y = 15 is pulled back to the edge at 10, and (-3, 9) ends at the corner (0, 4).
    EXPECT_EQ(closestPoint(wall, {7, 5, 2}), (Vec3{10, 5, 2}));
    EXPECT_EQ(closestPoint(wall, {7, 15, 2}), (Vec3{10, 10, 2}));
    EXPECT_EQ(closestPoint(wall, {7, -3, 9}), (Vec3{10, 0, 4}));
    EXPECT_TRUE(insidePolygon(wall, {10, 0, 0}));
    EXPECT_FALSE(insidePolygon(wall, {10, -0.01f, 2}));
}

TEST(SphereContacts, PushesAwayFromWallsOfTheWantedKinds) {
    const TrackCollision c(bundleOf({wallAtX(10, 0, 10, 0, 4), flatQuad(0, 0, 20, 10, 0),
                                     wallAtX(12, 0, 10, 0, 4, 0x08)}));
    // Starts with a stale entry, because the call has to replace the contents and not append to
    // them.
    std::vector<WallContact> contacts{WallContact{}};
    ASSERT_EQ(c.sphereContacts({9, 5, 2}, 1.5f, kKindWall, contacts), 1u);
    EXPECT_EQ(contacts[0].polygon, 0u);
    EXPECT_EQ(contacts[0].point, (Vec3{10, 5, 2}));
    // The normal points from the wall to the centre. The centre is 1 away, so the depth is the
    // radius less the distance, 1.5 - 1 = 0.5.
    EXPECT_EQ(contacts[0].normal, (Vec3{-1, 0, 0}));
    EXPECT_FLOAT_EQ(contacts[0].depth, 0.5f);
    EXPECT_EQ(contacts[0].flags, 0x12);

    // Mask 7: the floor under the sphere and the other kind 1.5 away count as well.
    ASSERT_EQ(c.sphereContacts({10.5f, 5, 0.5f}, 1.6f, 7, contacts), 3u);
    // Contacts come in polygon order: the wall and the floor are both 0.5 away, the other kind
    // 1.5.
    EXPECT_EQ(contacts[1].polygon, 1u);
    EXPECT_EQ(contacts[1].normal, (Vec3{0, 0, 1}));
    EXPECT_EQ(contacts[2].polygon, 2u);

    EXPECT_EQ(c.sphereContacts({5, 5, 2}, 1.5f, kKindWall, contacts), 0u);
    EXPECT_TRUE(contacts.empty());
}

// With the centre in the wall's plane there is no direction from the contact point to the centre.
// The wall's own normal, +x here, is used instead and the depth is the full radius.
TEST(SphereContacts, CentreOnTheWallTakesItsNormalAndFullDepth) {
    const TrackCollision c(bundleOf({wallAtX(10, 0, 10, 0, 4)}));
    std::vector<WallContact> contacts;
    ASSERT_EQ(c.sphereContacts({10, 5, 2}, 0.75f, kKindWall, contacts), 1u);
    EXPECT_EQ(contacts[0].normal, (Vec3{1, 0, 0}));
    EXPECT_FLOAT_EQ(contacts[0].depth, 0.75f);
}

TEST(SegmentHit, ReportsTheNearerWallWithTheNormalFacingTheStart) {
    const TrackCollision c(bundleOf({wallAtX(10, 0, 10, 0, 4), wallAtX(14, 0, 10, 0, 4)}));
    SegmentHit hit;
    ASSERT_TRUE(c.segmentHit({0, 5, 2}, {20, 5, 2}, kKindWall, hit));
    EXPECT_EQ(hit.polygon, 0u);
    // t is the fraction of the segment, 10 / 20. In the reverse direction the wall at x = 14 comes
    // first, at 6 / 20 = 0.3, and the normal changes sign with the start.
    EXPECT_FLOAT_EQ(hit.t, 0.5f);
    EXPECT_EQ(hit.point, (Vec3{10, 5, 2}));
    EXPECT_EQ(hit.normal, (Vec3{-1, 0, 0}));
    ASSERT_TRUE(c.segmentHit({20, 5, 2}, {0, 5, 2}, kKindWall, hit));
    EXPECT_EQ(hit.polygon, 1u);
    EXPECT_EQ(hit.normal, (Vec3{1, 0, 0}));
    EXPECT_FLOAT_EQ(hit.t, 0.3f);

    EXPECT_FALSE(c.segmentHit({0, 5, 2}, {20, 5, 2}, kKindGround, hit));
    EXPECT_FALSE(c.segmentHit({0, 5, 6}, {20, 5, 6}, kKindWall, hit));   // above the walls
    EXPECT_FALSE(c.segmentHit({0, 5, 2}, {9, 5, 2}, kKindWall, hit));    // stops short
    EXPECT_FALSE(c.segmentHit({10, 1, 1}, {10, 9, 3}, kKindWall, hit));  // lies in the wall's plane
}

TEST(DegeneratePolygon, IsIgnoredByEveryQuery) {
    // Three corners on the x axis, used once as a wall and once as ground. The probes below go
    // through (4, 0, 0), a point on that line, so neither kind nor distance excludes it.
    CollisionPolygonRecord line = gamegen::makeCollisionPolygon({{0, 0, 0}, {4, 0, 0}, {8, 0, 0}}, 0x02);
    CollisionPolygonRecord ground = line;
    ground.flags = 0;
    const TrackCollision c(bundleOf({line, ground}));
    ASSERT_TRUE(c.polygons()[0].degenerate);
    std::vector<WallContact> contacts;
    EXPECT_EQ(c.sphereContacts({4, 0, 0}, 1, 7, contacts), 0u);
    SegmentHit hit;
    EXPECT_FALSE(c.segmentHit({4, -1, 0}, {4, 1, 0}, 7, hit));
    EXPECT_FALSE(c.groundHeight(4, 0));
}

// --- wall outline ----------------------------------------------------------

TEST(WallOutline, EdgesClampedToTheGroundAndANormalMark) {
    // A tall plain wall over ground at 1, a raised wall (flag 0x04) over no ground.
    const TrackCollision c(bundleOf({flatQuad(0, -10, 20, 20, 1), wallAtX(10, 0, 10, -4, 10),
                                     wallAtX(100, 0, 4, 0, 8, 0x06)}));
    const std::vector<OutlineSegment> outline = c.wallOutline();
    ASSERT_EQ(outline.size(), 10u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(outline[i].from.colour, kOutlineWallColour);
    // Heights are limited to the range from 0.5 below the ground to 3 above it. With ground at 1,
    // the wall from -4 to 10 becomes 0.5 to 4.
    EXPECT_EQ(outline[0].from.position, (Vec3{10, 0, 0.5f}));
    EXPECT_EQ(outline[0].to.position, (Vec3{10, 10, 0.5f}));
    EXPECT_EQ(outline[1].to.position, (Vec3{10, 10, 4}));
    EXPECT_EQ(outline[3].to.position, (Vec3{10, 0, 0.5f}));
    EXPECT_EQ(outline[4].from.colour, kOutlineNormalColour);
    // The mark starts at the middle of the clamped corners, (0.5 + 4) / 2 = 2.25, not at the 3 of
    // the unclamped wall, and runs 1.5 along the normal.
    EXPECT_EQ(outline[4].from.position, (Vec3{10, 5, 2.25f}));
    EXPECT_EQ(outline[4].to.position, (Vec3{11.5f, 5, 2.25f}));
    EXPECT_EQ(outline[5].from.colour, kOutlineRaisedWallColour);
    EXPECT_EQ(outline[5].from.position, (Vec3{100, 0, 0}));   // no ground: 0 − 0.5 .. 0 + 3
    EXPECT_EQ(outline[6].to.position, (Vec3{100, 4, 3}));     // 32 clamped

    // Corners (10, 0) and the centroid (10, 5) lie within 12 of the origin, (10, 10) does not.
    const std::vector<OutlineSegment> near = outlineNear(outline, 0, 0, 12);
    // A segment is judged by its from end. Edges 0 and 3 start at (10, 0), 10 away, and the mark
    // at (10, 5), about 11.2 away. Edge 2 ends at (10, 0) but starts at (10, 10), about 14.1 away,
    // and is dropped.
    ASSERT_EQ(near.size(), 3u);
    EXPECT_EQ(near[2].from.colour, kOutlineNormalColour);
}

}  // namespace
}  // namespace velk

/*
 * Checks the collision writer from single records up to a whole quadtree. The first tests compare
 * a polygon's bytes and the refusal of bad corners; the later ones build collision data, write it
 * as chunks and read it back through the chunk reader and TrackCollision. Writer and reader
 * therefore have to agree on record sizes, alignment and cell numbering, and a change to the
 * layout on one side alone fails here.
 */
#include "tools/gamegen/collision_writer.h"

#include "engine/data/chunk.h"
#include "engine/world/track_collision.h"
#include "world/collision_fixtures.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace velk::gamegen {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(CollisionWriter, PolygonRecordBytes) {
    // Heights times four: stored quartered above a whole base of −1.
    const CollisionPolygonRecord r = makeCollisionPolygon({{1, -2, -2}, {3.5f, -2, 0}, {1, 0.125f, 1}}, 0x06, 5);
    // Where corners tie, the selector names the first: x = 1 occurs at corners 0 and 2, and 0 is
    // stored. Numbers are little-endian, so a height of 1 becomes (1 / 4 + 1) · 256 = 320, written
    // as 64, 1.
    const Bytes expected = {
        0x00, 0b10'01'00'00, 5, 0x06, 0xFF, 0xFF, 0, 0,  // selector: min x 0, min y 0, max x 1, max y 2
        8, 0, 28, 0, 8, 0, 8, 0,                         // x · 8, corner 3 repeats corner 2
        0xF0, 0xFF, 0xF0, 0xFF, 1, 0, 1, 0,              // y · 8
        128, 0, 0, 1, 64, 1, 64, 1,                      // (z / 4 + 1) · 256
    };
    EXPECT_EQ(collisionPolygonBytes(r), expected);
}

TEST(CollisionWriter, ValuesOutsideTheRecordAreRefused) {
    // 5000 · 8 = 40000 doesn't fit a signed 16-bit coordinate, whose limit is 32767.
    EXPECT_THROW(makeCollisionPolygon({{5000, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0), std::out_of_range);
    EXPECT_THROW(makeCollisionPolygon({{0, 0, 0}, {1, 0, 200}, {0, 1, 0}}, 0), std::out_of_range);
    // Too few corners is a different kind of error from a value that doesn't fit, and has its own
    // exception type.
    EXPECT_THROW(makeCollisionPolygon({{0, 0, 0}, {1, 0, 0}}, 0), std::invalid_argument);
}

TEST(CollisionWriter, ChunksInOrderWithAlignedPayloads) {
    CollisionData data = buildCollision({test::flatQuad(0, 0, 8, 8, 0)});
    data.header = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    ChunkWriter w;
    w.chunk(0x1, "abc");  // puts the collision at an odd offset
    writeCollision(w, data);
    const ChunkFile file("t", w.finish());
    const std::vector<Chunk> chunks = children(file, file.view());
    ASSERT_EQ(chunks.size(), 6u);
    const std::uint32_t ids[] = {0x34130, 0x34131, 0x34132, 0x34133, 0x34134};
    const std::uint32_t alignments[] = {16, 16, 1, 1, 16};
    const std::uint64_t lengths[] = {data.quadtree.size() * 2, data.cells.size() * 16, 32, data.widx.size() * 2, 32};
    for (int i = 0; i < 5; ++i) {
        // Index 0 is the filler chunk, so the collision chunks start at 1.
        EXPECT_EQ(chunks[i + 1].id, ids[i]);
        const ByteView body = payload(chunks[i + 1], file.view(), alignments[i]);
        // Alignment is measured from the start of the file's bytes, not from the memory address,
        // so it doesn't depend on where the buffer was allocated.
        EXPECT_EQ(static_cast<std::size_t>(body.data() - file.bytes.data()) % alignments[i], 0u);
        EXPECT_EQ(body.length(), lengths[i]) << std::hex << ids[i];
    }
    const ByteView header = payload(chunks[5], file.view(), 16);
    const Bytes headerBytes(header.data(), header.data() + header.length());
    const Bytes expectedHeader = {0x11, 0, 0, 0, 0x22, 0, 0, 0, 0x33, 0, 0, 0, 0, 0, 0, 0,
                                  0x44, 0, 0, 0, 0x55, 0, 0, 0, 0x66, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(headerBytes, expectedHeader);
}

TEST(CollisionWriter, QuadtreeListsAPolygonInEveryCellItsRectangleTouches) {
    // Spans the cells from x −40 to 40 and y 0 to 31.875: four by one, across the root's middle.
    const CollisionData data = buildCollision({test::flatQuad(-40, 0, 40, 31.875f, 0), test::flatQuad(-4000, 4000, -3990, 4010, 0)});
    // Cell 0 stays empty. With four cells for the wide polygon and one for the distant one, that
    // makes six.
    EXPECT_EQ(data.cells[0].count, 0u);
    EXPECT_EQ(data.cells.size(), 6u);
    const TrackCollision c(test::bundleOf(data.polygons));
    std::set<std::uint32_t> cellsSeen;
    for (float x : {-40.0f, -20.0f, 0.0f, 39.0f}) {
        const std::optional<std::uint32_t> cell = c.findCell(x, 16);
        ASSERT_TRUE(cell) << x;
        cellsSeen.insert(*cell);
        EXPECT_EQ(c.cells()[*cell].count, 1u);
        EXPECT_EQ(c.cellLists()[c.cells()[*cell].first], 0u);
    }
    EXPECT_EQ(cellsSeen.size(), 4u);
    // The polygon ends at 31.875, one coordinate step of 1/8 below 32, so the next row of cells
    // must not list it.
    EXPECT_FALSE(c.findCell(0, 32));
    EXPECT_FALSE(c.findCell(-73, 16));
    ASSERT_TRUE(c.findCell(-3995, 4005));
    EXPECT_FLOAT_EQ(*c.groundHeight(-3995, 4005), 0.0f);
    EXPECT_FALSE(c.findCell(16384, 0));
    // An entry is either the number of a node, which takes four entries, or the number of a cell,
    // so the larger of the two counts bounds both.
    for (std::uint16_t entry : data.quadtree) EXPECT_LT(entry, std::max(data.quadtree.size() / 4, data.cells.size()));
}

}  // namespace
}  // namespace velk::gamegen

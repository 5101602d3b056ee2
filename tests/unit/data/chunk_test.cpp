/*
 * Covers the chunk reader's three operations: children lists one level of a range, walk descends
 * through containers, and payload finds where a chunk's aligned data starts. Files are put
 * together byte by byte with header and operator+, or by ChunkWriter where nesting makes that
 * easier to read. Walk results are flattened by visits into id, offset and depth, so order and
 * nesting can be compared in a single check. Malformed input is checked by its message, which for
 * structural errors starts with the file's path.
 */
#include "engine/data/chunk.h"

#include "tools/gamegen/chunk_writer.h"
#include "support/error_text.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace velk {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Eight bytes, id then size, both little-endian: header(0x10, 2) gives 10 00 00 00 02 00 00 00.
// The size counts the payload alone and is not checked against what follows, which lets the tests
// below lie about it.
Bytes header(std::uint32_t id, std::uint32_t size) {
    Bytes b(8);
    for (int i = 0; i < 4; ++i) {
        b[i] = static_cast<std::uint8_t>(id >> (8 * i));
        b[4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    }
    return b;
}

// Takes the left side by value, so a chain of headers and payloads grows one buffer from left to
// right in file order.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

using test::errorOf;

using Visit = std::tuple<std::uint32_t, std::uint32_t, int>;  // id, offset, depth

// Keeps numbers rather than Chunk objects, so the result holds no pointers into the file.
std::vector<Visit> visits(const ChunkFile& file) {
    std::vector<Visit> out;
    walk(file, [&](const Chunk& chunk, int depth) { out.emplace_back(chunk.id, chunk.offset, depth); });
    return out;
}

// Offsets point at headers: the first chunk takes 8 + 2 bytes, so the second starts at 10, and
// that one is a bare header, so the third starts at 18.
TEST(Chunk, ChildrenListsTheTopLevelInFileOrder) {
    const ChunkFile file("a.bun", header(0x10, 2) + Bytes{0xAA, 0xBB} + header(0x80000020, 0) + header(0x30, 1) +
                                      Bytes{0xCC});
    const std::vector<Chunk> list = children(file, file.view());
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].id, 0x10u);
    EXPECT_EQ(list[0].offset, 0u);
    // The data pointer refers into the file's own bytes, just behind the header; nothing is
    // copied.
    EXPECT_EQ(list[0].data, file.bytes.data() + 8);
    EXPECT_EQ(list[0].size, 2u);
    EXPECT_EQ(list[1].id, 0x80000020u);
    EXPECT_TRUE(list[1].isContainer());
    EXPECT_EQ(list[1].offset, 10u);
    EXPECT_EQ(list[1].size, 0u);
    EXPECT_EQ(list[2].offset, 18u);
    EXPECT_EQ(list[2].data[0], 0xCC);
}

TEST(Chunk, EmptyFileAndEmptyContainerHaveNoChunks) {
    EXPECT_TRUE(children(ChunkFile("e.bun", {}), ByteView()).empty());
    const ChunkFile file("z.bun", header(0x80000001, 0));
    // An empty container is still reported itself; there is just nothing below it.
    EXPECT_EQ(visits(file), (std::vector<Visit>{{0x80000001, 0, 0}}));
}

TEST(Chunk, OffsetsOfANestedRangeCountFromTheFileStart) {
    const ChunkFile file("n.bun", header(0x80000001, 12) + header(0x2, 4) + Bytes{1, 2, 3, 4});
    // The range is the container's payload: 12 bytes from offset 8, one header and four data
    // bytes. The child's offset is therefore 8 and not 0, and its data starts at 16.
    const std::vector<Chunk> inner = children(file, file.view().sub(8, 12));
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0].offset, 8u);
    EXPECT_EQ(inner[0].data, file.bytes.data() + 16);
}

// One to seven bytes are too few for a header. They must fail both as the whole range and behind a
// valid chunk.
TEST(Chunk, StrayBytesAtTheEndFail) {
    for (std::size_t stray = 1; stray <= 7; ++stray) {
        const ChunkFile alone("stray.bun", Bytes(stray, 0));
        EXPECT_EQ(errorOf([&] { children(alone, alone.view()); }),
                  "stray.bun: Chunks füllen ihren Container nicht genau")
            << stray;
        const ChunkFile after("stray.bun", header(1, 0) + Bytes(stray, 0));
        EXPECT_EQ(errorOf([&] { children(after, after.view()); }),
                  "stray.bun: Chunks füllen ihren Container nicht genau")
            << stray;
    }
}

TEST(Chunk, SizeReachingTheRangeEndIsAcceptedOneMoreFails) {
    // The file is 12 bytes long: a size of 4 ends exactly there, a size of 5 would end at 13.
    const ChunkFile exact("x.bun", header(1, 4) + Bytes(4, 0));
    EXPECT_EQ(children(exact, exact.view()).size(), 1u);
    const ChunkFile over("x.bun", header(1, 5) + Bytes(4, 0));
    EXPECT_EQ(errorOf([&] { children(over, over.view()); }), "x.bun: Chunk ragt über seinen Container hinaus");
    // In 32-bit arithmetic 8 + 0xFFFFFFFF wraps to 7, which would look as if it fitted. The check
    // has to hold without that sum.
    const ChunkFile huge("x.bun", header(1, 0xFFFFFFFFu) + Bytes(4, 0));
    EXPECT_EQ(errorOf([&] { children(huge, huge.view()); }), "x.bun: Chunk ragt über seinen Container hinaus");
}

TEST(Chunk, RangeOutsideTheFileIsRefused) {
    const ChunkFile file("r.bun", header(1, 0));
    const std::uint8_t elsewhere[8] = {};
    // For a file of 8 bytes: one byte too long, shifted by one so that it ends at 9, memory of
    // another array, and an empty range that starts beyond the end.
    const ByteView bad[] = {ByteView(file.bytes.data(), 9), ByteView(file.bytes.data() + 1, 8),
                            ByteView(elsewhere, 8), ByteView(file.bytes.data() + 9, 0)};
    for (const ByteView& range : bad) {
        try {
            children(file, range);
            ADD_FAILURE() << "accepted a range outside the file";
        } catch (const std::out_of_range& error) {
            EXPECT_STREQ(error.what(), "Chunk-Bereich liegt nicht in der Datei");
        }
    }
    // An empty range exactly at the file's end is still inside it; an empty container that closes
    // a file has just such a range.
    EXPECT_TRUE(children(file, ByteView(file.bytes.data() + 8, 0)).empty());
}

// The expected offsets follow from 8 bytes per header plus the payload: 0x2 at 8 holds two bytes,
// so 0x80000003 starts at 18, its child at 26, and 0x5 at 34. After 0x5 the depth drops back to 0.
TEST(Chunk, WalkVisitsDepthFirstContainersBeforeTheirContents) {
    gamegen::ChunkWriter w;
    w.begin(0x80000001);
    w.chunk(0x2, "ab");
    w.begin(0x80000003);
    w.chunk(0x4, "");
    w.end();
    w.chunk(0x5, "c");
    w.end();
    w.chunk(0x6, "d");
    w.chunk(0x7, "");  // bit 31 clear: a leaf even if its payload looked like chunks
    const ChunkFile file("w.bun", w.finish());
    EXPECT_EQ(visits(file), (std::vector<Visit>{{0x80000001, 0, 0},
                                                {0x2, 8, 1},
                                                {0x80000003, 18, 1},
                                                {0x4, 26, 2},
                                                {0x5, 34, 1},
                                                {0x6, 43, 0},
                                                {0x7, 52, 0}}));
}

TEST(Chunk, LeafPayloadsAreNotEntered) {
    // The leaf's 8 bytes are themselves a well-formed container header, so only the clear bit 31
    // of its id keeps the walk out.
    const ChunkFile file("leaf.bun", header(0x7FFFFFFF, 8) + header(0x80000001, 0));
    EXPECT_EQ(visits(file).size(), 1u);
}

// The container's 11 bytes are one header and three stray bytes. The callback gets the container,
// then its contents are checked as a whole and fail, so neither the child 0x2 nor the later 0x3 is
// reported.
TEST(Chunk, WalkFailsOnABadContainerAfterVisitingItWithThePathInTheMessage) {
    const ChunkFile file("Tracks\\L1RA\\STREAML1RA.BUN",
                         header(0x80000001, 11) + header(0x2, 0) + Bytes{1, 2, 3} + header(0x3, 0));
    std::vector<Visit> seen;
    EXPECT_EQ(errorOf([&] {
                  walk(file, [&](const Chunk& c, int depth) { seen.emplace_back(c.id, c.offset, depth); });
              }),
              "Tracks\\L1RA\\STREAML1RA.BUN: Chunks füllen ihren Container nicht genau");
    EXPECT_EQ(seen, (std::vector<Visit>{{0x80000001, 0, 0}}));
}

TEST(Chunk, WalkChecksTheTopLevelBeforeTheFirstCallback) {
    // The second chunk claims 9 bytes where none are left. The sound first chunk must not be
    // reported either, because the level is listed in full before any callback.
    const ChunkFile file("t.bun", header(0x1, 0) + header(0x2, 9));
    int calls = 0;
    EXPECT_EQ(errorOf([&] { walk(file, [&](const Chunk&, int) { ++calls; }); }),
              "t.bun: Chunk ragt über seinen Container hinaus");
    EXPECT_EQ(calls, 0);
}

TEST(Chunk, DeepNestingIsWalkedWithoutExhaustingTheStack) {
    // Half a megabyte of containers, each holding the next: a recursive walk
    // would need one call frame per level.
    constexpr std::uint32_t kLevels = 65536;
    Bytes bytes(std::size_t{kLevels} * 8);
    for (std::uint32_t level = 0; level < kLevels; ++level) {
        // Each level's size is everything behind its own header: 65535 * 8 for the outermost, 0
        // for the innermost. The id keeps bit 31 set at every level, which makes each one a
        // container.
        const Bytes h = header(0x80000000u | level, (kLevels - 1 - level) * 8);
        std::copy(h.begin(), h.end(), bytes.begin() + std::size_t{level} * 8);
    }
    const ChunkFile file("deep.bun", std::move(bytes));
    std::uint32_t count = 0;
    // Collapses the per-level checks into one flag, so a failure gives one message instead of
    // thousands. Level n must have depth n and offset 8 * n.
    bool inOrder = true;
    walk(file, [&](const Chunk& chunk, int depth) {
        inOrder = inOrder && depth == static_cast<int>(count) && chunk.offset == count * 8;
        ++count;
    });
    EXPECT_EQ(count, kLevels);
    EXPECT_TRUE(inOrder);
}

TEST(Chunk, PayloadAlignsToTheAbsoluteFileOffset) {
    // Headers at 0x20 and 0x28: both payloads start at 0x30 with alignment 16.
    Bytes bytes(0x60, 0);
    const ByteView view(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    // Data from 0x28 to 0x40. Rounding the start up to 0x30 costs 8 of the 0x18 bytes and leaves
    // 0x10.
    const Chunk at20{0x1, 0x20, bytes.data() + 0x28, 0x18};
    const Chunk at28{0x1, 0x28, bytes.data() + 0x30, 0x10};
    EXPECT_EQ(payload(at20, view, 16).data(), bytes.data() + 0x30);
    EXPECT_EQ(payload(at20, view, 16).length(), 0x10u);
    EXPECT_EQ(payload(at28, view, 16).data(), bytes.data() + 0x30);
    EXPECT_EQ(payload(at28, view, 16).length(), 0x10u);
    // With an alignment of 1 the data starts right behind the header.
    EXPECT_EQ(payload(at20, view, 1).data(), bytes.data() + 0x28);
    EXPECT_EQ(payload(at20, view, 128).length(), 0u);  // 0x80 lies past the end 0x40
    const Chunk shortOne{0x1, 0x20, bytes.data() + 0x28, 0x8};
    EXPECT_TRUE(payload(shortOne, view, 16).empty());  // ends exactly where the data would start
}

TEST(Chunk, PayloadPastTheFileEndFails) {
    Bytes bytes(0x20, 0);
    const ByteView view(bytes.data(), 0x20);
    // Nine bytes from 0x18 end at 0x21, one past the 0x20 bytes of the view.
    const Chunk beyond{0x1, 0x10, bytes.data() + 0x18, 0x9};
    EXPECT_EQ(errorOf([&] { payload(beyond, view, 1); }), "ByteView::sub außerhalb des Bereichs");
    // Offset plus header size wraps to 0 in 32 bits, a start that would pass for valid; the
    // oversized length must still be refused.
    const Chunk wrap{0x1, 0xFFFFFFF8u, nullptr, 0xFFFFFFFFu};
    EXPECT_EQ(errorOf([&] { payload(wrap, view, 16); }), "ByteView::sub außerhalb des Bereichs");
}

}  // namespace
}  // namespace velk

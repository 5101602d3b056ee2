#include "tools/gamegen/chunk_writer.h"

#include "engine/data/chunk.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace velk::gamegen {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ChunkWriter, ClosingAContainerWritesTheSizeOfEverythingInside) {
    ChunkWriter w;
    w.begin(0x80000010);
    w.chunk(0x11, "ab");
    w.begin(0x80000012);
    w.end();
    w.end();
    w.writeU32(0);  // a stray word after the container, as a test of a bad file would want
    const Bytes expected = {0x10, 0x00, 0x00, 0x80, 0x12, 0x00, 0x00, 0x00,  // container, 18 bytes
                            0x11, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 'a', 'b',
                            0x12, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00,  // empty container
                            0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(w.finish(), expected);
}

TEST(ChunkWriter, PaddingCountsFromTheFileStartNotTheContainer) {
    ChunkWriter w;
    w.begin(0x80000001);
    w.chunk(0x2, "abc");                      // header at 8, ends at 19
    w.chunk(0x3, std::string("\x7F", 1), 16);  // header at 19, data at 32 after 5 padding bytes
    w.end();
    const ChunkFile file("p.bun", w.finish());
    const Bytes expected = {0x01, 0x00, 0x00, 0x80, 0x19, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00,
                            0x00, 0x03, 0x00, 0x00, 0x00, 'a',  'b',  'c',  0x03, 0x00, 0x00,
                            0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7F};
    EXPECT_EQ(file.bytes, expected);

    std::vector<Chunk> aligned;
    walk(file, [&](const Chunk& chunk, int) {
        if (chunk.id == 0x3) aligned.push_back(chunk);
    });
    ASSERT_EQ(aligned.size(), 1u);
    const ByteView data = payload(aligned[0], file.view(), 16);
    EXPECT_EQ(data.data(), file.bytes.data() + 32);
    EXPECT_EQ(data.length(), 1u);
}

TEST(ChunkWriter, PayloadsStartAtTheNextAlignedOffset) {
    ChunkWriter w;
    w.chunk(0x1, std::string(8, 'x'));
    w.chunk(0x2, "y", 16);  // header at 16, data at 24: not aligned, padded to 32
    w.chunk(0x3, "z", 8);   // header at 33, data at 41, padded to 48
    const Bytes bytes = w.finish();
    EXPECT_EQ(bytes.size(), 49u);
    EXPECT_EQ(bytes[32], 'y');
    EXPECT_EQ(bytes[48], 'z');

    ChunkWriter aligned;
    aligned.chunk(0x1, "", 8);  // data at 8 is aligned already
    EXPECT_EQ(aligned.finish().size(), 8u);
}

TEST(ChunkWriter, MisuseIsReported) {
    ChunkWriter open;
    open.begin(0x80000001);
    EXPECT_THROW(open.finish(), std::logic_error);
    ChunkWriter unopened;
    EXPECT_THROW(unopened.end(), std::logic_error);
    EXPECT_THROW(unopened.begin(0x1, 12), std::invalid_argument);
}

}  // namespace
}  // namespace velk::gamegen

/*
 * Builds a bundle in memory by appending whole groups of chunks until the requested size is
 * reached. Each group is one container holding a record list, three textures and a mesh, all
 * written through one ChunkWriter, so every begin needs its end at the right depth. A single
 * Random is passed by reference through the writers, so what a chunk contains depends on how many
 * numbers were drawn before it. Adding, dropping or reordering a draw therefore changes the random
 * content of everything that follows.
 */
#include "bench/sample_bundle.h"

#include "tools/gamegen/chunk_writer.h"

#include <cmath>
#include <string>

namespace velk::bench {
namespace {

// A fixed generator keeps every run on the same bytes.
class Random {
public:
    std::uint32_t next() {
        // Unsigned arithmetic wraps at 32 bits, which this generator relies on.
        state_ = state_ * 1664525u + 1013904223u;
        // The lowest bits of such a generator repeat after short cycles, so they are dropped and
        // 24 bits remain.
        return state_ >> 8;
    }
    // Gives 0 to n - 1; n must not be zero.
    std::uint32_t below(std::uint32_t n) { return next() % n; }

private:
    std::uint32_t state_ = 12345;
};

void writeRecordList(gamegen::ChunkWriter& w, Random& random, int count) {
    w.begin(0x00034101, 16);
    for (int i = 0; i < count; ++i) {
        std::string name = "TRACK_" + std::to_string(random.below(40)) + "_SECTION_" + std::to_string(i);
        // Pads with zeros to a fixed width so that all records have the same size. The longest
        // name here, such as TRACK_39_SECTION_39, has 19 characters, so none is cut.
        name.resize(32, '\0');
        w.write(name);
        w.writeU32(random.below(8));
        w.writeF32(static_cast<float>(random.below(10000)) * 0.25f);
        w.writeU32(0);
        w.writeU32(0xFFFFFFFFu);
    }
    w.end();
}

// DXT1-like blocks of a smooth image with noise: two 565 colours that drift
// slowly and 32 bits of per-pixel indices that are mostly noise.
void writeTexture(gamegen::ChunkWriter& w, Random& random, int size) {
    w.begin(0x80300000);
    w.begin(0x00300001, 16);
    std::string name = "TEX_" + std::to_string(random.next());
    name.resize(24, '\0');
    w.write(name);
    w.writeU32(static_cast<std::uint32_t>(size));
    w.writeU32(static_cast<std::uint32_t>(size));
    w.writeU32(0x31545844);  // "DXT1"
    w.end();
    w.begin(0x00300002, 128);
    // A block covers 4 by 4 pixels: size 128 gives 32 blocks a side, 1024 in all.
    const int blocks = size / 4;
    for (int by = 0; by < blocks; ++by) {
        for (int bx = 0; bx < blocks; ++bx) {
            // Red takes the top five bits, green the middle six, and blue stays zero. Block (1, 1)
            // has red 8 and green 2, which gives 0x4040.
            const std::uint16_t base = static_cast<std::uint16_t>((bx * 3 + by * 5) & 0x1F) << 11 |
                                       static_cast<std::uint16_t>((by * 2) & 0x3F) << 5;
            w.writeU16(base);
            // Adds one step of red, two of green and one of blue; the cast drops a carry out of
            // the top bit.
            w.writeU16(static_cast<std::uint16_t>(base + 0x0841));
            // Drawn for flat blocks too, so the choice of pattern does not shift the random
            // sequence. The number has only 24 bits, so its low byte is repeated to fill the top
            // eight.
            const std::uint32_t noise = random.next();
            // Flat areas repeat one index pattern, textured areas do not.
            w.writeU32((bx / 8 + by / 8) % 3 == 0 ? 0x55555555u : noise | noise << 24);
        }
    }
    w.end();
    w.end();
}

// A rolling terrain patch: 36-byte vertices (position, normal, colour, uv)
// and a triangle list.
void writeMesh(gamegen::ChunkWriter& w, Random& random, int grid) {
    w.begin(0x80134000);
    w.begin(0x00134001, 128);
    const float phase = static_cast<float>(random.below(1000)) * 0.01f;
    for (int y = 0; y < grid; ++y) {
        for (int x = 0; x < grid; ++x) {
            const float fx = static_cast<float>(x) * 2.0f, fy = static_cast<float>(y) * 2.0f;
            w.writeF32(fx);
            w.writeF32(fy);
            w.writeF32(std::sin(fx * 0.1f + phase) * 3.0f);
            w.writeF32(0.0f);
            w.writeF32(0.0f);
            w.writeF32(1.0f);
            w.writeU32(0xFF808080u);
            w.writeF32(static_cast<float>(x) / static_cast<float>(grid));
            w.writeF32(static_cast<float>(y) / static_cast<float>(grid));
        }
    }
    w.end();
    w.begin(0x00134002, 16);
    // The last row and column start no quad, so a grid of 64 gives 63 × 63 quads.
    for (int y = 0; y + 1 < grid; ++y) {
        for (int x = 0; x + 1 < grid; ++x) {
            const int i = y * grid + x;
            // Two triangles with the same winding: for i = 0 and grid 64 they are 0, 1, 64 and 1,
            // 65, 64. The indices are 16 bits wide, so grid must not exceed 256.
            for (int v : {i, i + 1, i + grid, i + 1, i + grid + 1, i + grid}) w.writeU16(static_cast<std::uint16_t>(v));
        }
    }
    w.end();
    w.end();
}

}  // namespace

std::vector<std::uint8_t> sampleBundle(std::size_t approximateBytes) {
    gamegen::ChunkWriter w;
    Random random;
    // The size is checked only between groups, so the bundle normally ends somewhat past the
    // request.
    while (w.offset() < approximateBytes) {
        w.begin(0x80034100);
        writeRecordList(w, random, 40);
        for (int i = 0; i < 3; ++i) writeTexture(w, random, 128);
        writeMesh(w, random, 64);
        w.end();
    }
    return w.finish();
}

}  // namespace velk::bench

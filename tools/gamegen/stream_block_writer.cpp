/*
 * Serialises scenery sections and texture animations into chunks, works out placements, and packs
 * finished blocks into one stream image. placeModel returns the placement records that
 * writeScenerySection stores, and both chunk writers collect their records in byte vectors first,
 * between a matching begin and end. StreamFileBuilder deals in plain bytes and reports where each
 * block landed.
 */
#include "tools/gamegen/stream_block_writer.h"

#include "tools/gamegen/record_bytes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace velk::gamegen {

void writeScenerySection(ChunkWriter& out, const ScenerySectionSpec& section) {
    out.begin(0x80034100);
    RecordBytes header(16);
    header.put<std::int16_t>(12, section.number);
    out.chunk(0x34101, header.bytes(), 16);

    std::vector<std::uint8_t> slots;
    for (const SlotSpec& s : section.slots) {
        RecordBytes r(72);
        for (std::size_t i = 0; i < 6; ++i) {
            r.put<std::uint32_t>(4 * i, s.models[i]);
            r.put<std::int16_t>(24 + 2 * i, s.thresholds[i]);
        }
        r.put<float>(68, s.radius);
        append(slots, r);
    }
    out.chunk(0x34102, slots);

    std::vector<std::uint8_t> placements;
    for (const PlacementSpec& p : section.placements) {
        RecordBytes r(48);
        // The box takes bytes 0 to 11 (minimum, then maximum), slot and flags 12 to 15, the
        // position 16 to 27 and the rotation 28 to 45.
        for (std::size_t i = 0; i < 3; ++i) {
            r.put<std::int16_t>(2 * i, p.boxMin[i]);
            r.put<std::int16_t>(6 + 2 * i, p.boxMax[i]);
            r.put<float>(16 + 4 * i, p.position[i]);
        }
        r.put<std::uint16_t>(12, p.slot);
        r.put<std::uint16_t>(14, p.flags);
        for (std::size_t i = 0; i < 9; ++i) r.put<std::int16_t>(28 + 2 * i, p.rotation[i]);
        append(placements, r);
    }
    out.chunk(0x34103, placements, 16);
    out.end();
}

void writeTextureAnimations(ChunkWriter& out, const std::vector<AnimationSpec>& animations, std::uint32_t version) {
    out.begin(0xB0300100);
    RecordBytes header(4);
    header.put<std::uint32_t>(0, version);
    out.chunk(0x30300101, header.bytes());
    std::vector<std::uint8_t> records, frames;
    for (const AnimationSpec& a : animations) {
        RecordBytes r(52);
        r.text(0, 24, a.name);
        // A count of 0 or more replaces the real number in the record only; every frame is still
        // written below.
        r.put<std::int32_t>(28, a.count >= 0 ? a.count : static_cast<std::int32_t>(a.frames.size()));
        r.put<std::uint32_t>(32, a.frameRate);
        append(records, r);
        // Frames of all animations share one array and the record stores no start index, so their
        // order must match the order of the records.
        for (std::uint32_t hash : a.frames) {
            RecordBytes f(16);
            f.put<std::uint32_t>(0, hash);
            append(frames, f);
        }
    }
    out.chunk(0x30300102, records);
    out.chunk(0x30300103, frames);
    out.end();
}

PlacementSpec placeModel(std::uint16_t slot, const std::array<float, 3>& position, float yaw,
                         const std::array<float, 3>& localMin, const std::array<float, 3>& localMax,
                         std::uint16_t flags) {
    PlacementSpec p;
    p.slot = slot;
    p.flags = flags;
    p.position = position;
    // Rotation entries use 8192 for 1.0. A quarter turn gives the rows (0, 8192, 0), (-8192, 0, 0)
    // and (0, 0, 8192).
    const float c = std::cos(yaw), s = std::sin(yaw);
    // Rows are the images of the model's x, y and z axes.
    p.rotation = {static_cast<std::int16_t>(std::lround(c * 8192)), static_cast<std::int16_t>(std::lround(s * 8192)), 0,
                  static_cast<std::int16_t>(std::lround(-s * 8192)), static_cast<std::int16_t>(std::lround(c * 8192)), 0,
                  0, 0, 8192};
    // x and y start at reversed extremes so that the first corner replaces both ends; z starts at
    // 0 because it is set after the loop.
    float lo[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), 0};
    float hi[3] = {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(), 0};
    // Bit 0 of the corner picks the x side and bit 1 the y side. Four corners are enough, as a
    // turn about z leaves heights unchanged.
    for (int corner = 0; corner < 4; ++corner) {
        const float x = (corner & 1) ? localMax[0] : localMin[0];
        const float y = (corner & 2) ? localMax[1] : localMin[1];
        // The same turn as the rotation rows: x times the first row plus y times the second, then
        // the move. The signs here and there must change together, or the box no longer fits the
        // model.
        const float wx = x * c - y * s + position[0];
        const float wy = x * s + y * c + position[1];
        lo[0] = std::min(lo[0], wx), hi[0] = std::max(hi[0], wx);
        lo[1] = std::min(lo[1], wy), hi[1] = std::max(hi[1], wy);
    }
    lo[2] = localMin[2] + position[2];
    hi[2] = localMax[2] + position[2];
    for (std::size_t i = 0; i < 3; ++i) {
        const float a = std::floor(lo[i]), b = std::ceil(hi[i]);
        // Tested before the casts, because converting a float outside the 16-bit range is
        // undefined.
        if (a < -32768 || b > 32767) throw std::logic_error("placement box outside the 16-bit world");
        p.boxMin[i] = static_cast<std::int16_t>(a);
        p.boxMax[i] = static_cast<std::int16_t>(b);
    }
    return p;
}

StreamFileBuilder::Range StreamFileBuilder::add(const std::vector<std::uint8_t>& block) {
    // Pads before the new block, so 130 bytes grow to 256 while 256 stay as they are. The returned
    // length leaves out padding, and nothing is padded after the last block.
    bytes_.resize((bytes_.size() + 127) / 128 * 128, 0);
    // Ranges hold 32-bit offsets and lengths, so the end of the block must fit in 32 bits as well.
    if (bytes_.size() + block.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::logic_error("stream file beyond 4 GiB");
    const Range range{static_cast<std::uint32_t>(bytes_.size()), static_cast<std::uint32_t>(block.size())};
    bytes_.insert(bytes_.end(), block.begin(), block.end());
    return range;
}

}  // namespace velk::gamegen

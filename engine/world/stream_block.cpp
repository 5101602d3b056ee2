/*
 * Decodes the texture scrolls, texture animations and scenery sections of one stream block. The
 * three public readers are independent, and each walks the file for its own chunk ids. Fixed-size
 * records go through forEachRecord, while animation frames are first gathered per container and
 * then dealt out to the animations in order. Slots and placements are kept as stored, with a
 * placement's matrices already expanded.
 */
#include "engine/world/stream_block.h"

#include "engine/render/texture_pack.h"

#include <stdexcept>

namespace velk {
namespace {

template <class Callback>
void forEachRecord(ByteView raw, std::uint32_t size, Callback&& record) {
    // Trailing bytes too few for a record are dropped: 100 bytes at size 48 give two records and
    // leave 4. The subtraction cannot wrap, since `at` moves on only after a whole record was seen
    // to remain.
    for (std::uint32_t at = 0; raw.length() - at >= size; at += size) record(raw.sub(at, size));
}

ScenerySlot readSlot(ByteView r) {
    ScenerySlot slot;
    // Hashes and thresholds are two parallel arrays, not pairs: six 4-byte hashes fill bytes 0 to
    // 23, and the 2-byte thresholds follow from 24.
    for (std::uint32_t i = 0; i < kLodLevels; ++i) {
        slot.modelHashes[i] = r.u32(4 * i);
        slot.thresholds[i] = r.i16(24 + 2 * i);
    }
    slot.radius = r.f32(68);
    return slot;
}

Placement readPlacement(ByteView r) {
    Placement p;
    p.boxMin = {float(r.i16(0)), float(r.i16(2)), float(r.i16(4))};
    p.boxMax = {float(r.i16(6)), float(r.i16(8)), float(r.i16(10))};
    p.slot = r.u16(12);
    p.flags = r.u16(14);
    p.position = {r.f32(16), r.f32(20), r.f32(24)};
    // Leaving here keeps both matrices at their identity default, although position has been read.
    if (p.flags & kPlacementIdentity) return p;  // the model is already in world coordinates
    Mat4& t = p.transform;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            t.at(row, column) = static_cast<float>(r.i16(28 + 2 * std::uint32_t(row * 3 + column))) / 8192.0f;
        t.at(row, 3) = 0;
    }
    t.at(3, 0) = p.position.x;
    t.at(3, 1) = p.position.y;
    t.at(3, 2) = p.position.z;
    t.at(3, 3) = 1;
    // Flipped along the model's own vertical axis for the road reflection.
    p.reflected = t;
    p.reflected.at(2, 2) = -t.at(2, 2);
    return p;
}

}  // namespace

void readTextureScrolls(const ChunkFile& file, TextureScrollMap& scrolls) {
    walk(file, [&](const Chunk& chunk, int) {
        if (chunk.id != tpk::kTextureRecords) return;
        forEachRecord(ByteView(chunk.data, chunk.size), tpk::kTextureRecordSize, [&](ByteView r) {
            TextureScroll s;
            s.alphaTest = r.u8(85) == 1;
            const std::uint8_t blend = r.u8(86);
            // Values other than 0 and 2 fold into 1, so a stored 5 counts as normal blending.
            s.blend = blend == 0 ? 0 : blend == 2 ? 2 : 1;
            s.kind = r.u8(82);
            s.stepTime = r.i16(88);
            s.uSpeed = r.i16(90);
            s.vSpeed = r.i16(92);
            s.uOffset = r.i16(94);
            s.vOffset = r.i16(96);
            scrolls[r.u32(36)] = s;
        });
    });
}

std::vector<TextureAnimation> readTextureAnimations(const ChunkFile& file) {
    std::vector<TextureAnimation> all;
    walk(file, [&](const Chunk& container, int) {
        if (container.id != kAnimationContainerId) return;
        std::vector<TextureAnimation> animations;
        std::vector<std::uint32_t> frames;
        for (const Chunk& chunk : children(file, ByteView(container.data, container.size))) {
            const ByteView raw(chunk.data, chunk.size);
            if (chunk.id == kAnimationVersionId) {
                // A version chunk shorter than 4 bytes is passed over rather than rejected, and so
                // is a container without one.
                if (raw.length() >= 4 && raw.u32(0) != 1)
                    throw std::runtime_error(file.path + ": Texturanimation mit Version != 1");
            } else if (chunk.id == kAnimationRecordsId) {
                forEachRecord(raw, kAnimationRecordSize, [&](ByteView r) {
                    TextureAnimation a;
                    a.name = fixedText(r, 0, 24);
                    a.value24 = r.u32(24);
                    a.frameCount = r.i32(28);
                    a.frameRate = r.u32(32);
                    a.value36 = r.u32(36);
                    animations.push_back(std::move(a));
                });
            } else if (chunk.id == kAnimationFramesId) {
                forEachRecord(raw, kAnimationFrameSize, [&](ByteView r) { frames.push_back(r.u32(0)); });
            }
        }
        // Animations store only a frame count, so their order decides which frames they own. With
        // counts 3 and 2, the first takes frames 0 to 2 and the second 3 and 4. This waits until
        // all children are read, so the frame chunk may come before the records.
        std::uint64_t next = 0;
        for (TextureAnimation& a : animations) {
            // A negative count takes no frames; such an animation never changes anything.
            const std::uint64_t count = a.frameCount > 0 ? std::uint64_t(a.frameCount) : 0;
            // `next` never exceeds the list size, so the subtraction cannot wrap. Frames left over
            // at the end are ignored.
            if (count > frames.size() - next)
                throw std::runtime_error(file.path + ": Texturanimation " + a.name + " hat zu wenige Bilder");
            a.frames.assign(frames.begin() + std::ptrdiff_t(next), frames.begin() + std::ptrdiff_t(next + count));
            next += count;
            all.push_back(std::move(a));
        }
    });
    return all;
}

std::vector<ScenerySection> readScenerySections(const ChunkFile& file) {
    std::vector<ScenerySection> sections;
    const ByteView fileView = file.view();
    walk(file, [&](const Chunk& container, int) {
        if (container.id != kSceneryContainerId) return;
        // The section is added before its children are read, so a container without known chunks
        // still yields an empty section and keeps its place in the order.
        ScenerySection& section = sections.emplace_back();
        for (const Chunk& chunk : children(file, ByteView(container.data, container.size))) {
            if (chunk.id == kSceneryHeaderId) {
                // The offset counts from the view payload returns, unlike the slots, whose records
                // start at the chunk's first byte.
                section.number = payload(chunk, fileView, 16).i16(12);
            } else if (chunk.id == kScenerySlotsId) {
                forEachRecord(ByteView(chunk.data, chunk.size), kSlotRecordSize,
                              [&](ByteView r) { section.slots.push_back(readSlot(r)); });
            } else if (chunk.id == kPlacementsId) {
                forEachRecord(payload(chunk, fileView, 16), kPlacementRecordSize,
                              [&](ByteView r) { section.placements.push_back(readPlacement(r)); });
            }
        }
    });
    return sections;
}

}  // namespace velk

/*
 * Extracts the section tables and lamp flares from a track bundle. readTrackBundleTables collects
 * blocks, visibility lists, boundary polygons and the optional sections of one track in a single
 * walk, then joins lists and polygons by id. isSectionWanted takes such a list of optional
 * sections and decides whether a given section belongs. readLampFlares walks the bundle separately
 * and depends on nothing from the tables.
 */
#include "engine/world/track_bundle.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace velk {
namespace {

// Calls `record(view)` for every whole record of the payload; trailing bytes
// are left alone.
template <class Callback>
void forEachRecord(const Chunk& chunk, std::uint32_t size, Callback&& record) {
    const ByteView raw(chunk.data, chunk.size);
    // `at` never passes the length, so the unsigned subtraction cannot wrap.
    for (std::uint32_t at = 0; raw.length() - at >= size; at += size) record(raw.sub(at, size));
}

BlockRecord readBlock(ByteView r) {
    BlockRecord block;
    block.name = fixedText(r, 0, 8);
    block.section = r.i16(8);
    block.flag = r.u8(10) != 0;
    block.streamKind = r.u32(16);
    block.offset = r.u32(20);
    block.length = r.u32(24);
    return block;
}

LampFlare readFlare(ByteView r) {
    LampFlare flare;
    flare.kind = r.u32(8);
    flare.mirror = r.u8(12) != 0;
    flare.flags = r.u8(13);
    flare.value14 = r.i16(14);
    flare.position = {r.f32(16), r.f32(20), r.f32(24)};
    flare.direction = {r.f32(32), r.f32(36), r.f32(40)};
    flare.section = r.i16(44);
    return flare;
}

}  // namespace

// Both ends are included: 2601 and 2699 are optional, 2600 and 2700 are not.
bool isOptionalSection(int section) { return section >= 2601 && section <= 2699; }

bool isSectionWanted(int section, const std::vector<std::uint16_t>& optionalSections) {
    // Sections outside the optional range are wanted whatever the list says; only 2601 to 2699
    // have to be named in it.
    if (!isOptionalSection(section)) return true;
    return std::find(optionalSections.begin(), optionalSections.end(), section) != optionalSections.end();
}

TrackBundleTables readTrackBundleTables(const ChunkFile& bundle, int trackNumber) {
    TrackBundleTables tables;
    // Polygons are set aside with their ids because they may come before or after the visibility
    // lists they belong to.
    std::vector<std::pair<std::int16_t, std::vector<std::pair<float, float>>>> polygons;
    walk(bundle, [&](const Chunk& chunk, int) {
        switch (chunk.id) {
        case kBlockTableId:
            forEachRecord(chunk, kBlockRecordSize, [&](ByteView r) { tables.blocks.push_back(readBlock(r)); });
            break;
        case kBoundaryPolygonsId:
            forEachRecord(chunk, kBoundaryRecordSize, [&](ByteView r) {
                const std::int16_t id = r.i16(8);
                const int n = r.i16(10);
                // Fewer than three corners enclose no area. The upper bound is tested before the
                // loop, as n sets how far into the record it reads.
                if (n < 3 || n > kMaxBoundaryCorners)
                    throw std::runtime_error(bundle.path + ": Grenzpolygon " + std::to_string(id) + " mit " +
                                             std::to_string(n) + " Ecken");
                auto& polygon = polygons.emplace_back(id, std::vector<std::pair<float, float>>{}).second;
                // Corners are pairs of floats 8 bytes apart, the first at 12 and 16, so corner 2
                // lies at 28 and 32.
                for (int i = 0; i < n; ++i)
                    polygon.emplace_back(r.f32(12 + 8 * static_cast<std::uint32_t>(i)),
                                         r.f32(16 + 8 * static_cast<std::uint32_t>(i)));
            });
            break;
        case kVisibilityListsId:
            forEachRecord(chunk, kVisibilityRecordSize, [&](ByteView r) {
                SectionArea area;
                area.id = r.i16(8);
                const std::int32_t n = r.i32(16);
                // The count is read as signed, so a negative one is caught here. Zero is allowed
                // and gives an area that lists no visible sections.
                if (n < 0 || n > kMaxVisibleSections)
                    throw std::runtime_error(bundle.path + ": Sichtliste " + std::to_string(area.id) + " mit " +
                                             std::to_string(n) + " Einträgen");
                for (std::int32_t i = 0; i < n; ++i) area.visibleSections.push_back(r.u16(20 + 2 * std::uint32_t(i)));
                tables.areas.push_back(std::move(area));
            });
            break;
        case kOptionalSectionsId:
            forEachRecord(chunk, kOptionalRecordSize, [&](ByteView r) {
                // The stored number is compared both as unsigned and as signed, so 0xFFFFFFFF also
                // matches a trackNumber of -1. Records for other tracks are skipped.
                if (static_cast<std::int64_t>(r.u32(8)) != trackNumber &&
                    static_cast<std::int32_t>(r.u32(8)) != trackNumber)
                    return;
                // Unlike the two tables above, a count out of range does not throw: -5 reads
                // nothing, and one that is too large stops at the limit. Several records for the
                // same track add up in the list.
                const std::int32_t count = std::clamp<std::int32_t>(r.i32(12), 0, kMaxOptionalPerRecord);
                for (std::int32_t i = 0; i < count; ++i)
                    tables.optionalSections.push_back(r.u16(16 + 2 * std::uint32_t(i)));
            });
            break;
        default:
            break;
        }
    });

    // A list takes the first polygon of its id; a list without one, or a
    // polygon without a list, describes no area.
    std::erase_if(tables.areas, [&](SectionArea& area) {
        const auto it = std::find_if(polygons.begin(), polygons.end(),
                                     [&](const auto& polygon) { return polygon.first == area.id; });
        if (it == polygons.end() || it->second.empty()) return true;
        // The polygon is copied rather than moved, since several lists with the same id each
        // receive it.
        area.polygon = it->second;
        return false;
    });
    return tables;
}

std::vector<LampFlare> readLampFlares(const ChunkFile& bundle) {
    std::vector<LampFlare> flares;
    const ByteView fileView = bundle.view();
    walk(bundle, [&](const Chunk& container, int) {
        if (container.id != kLampContainerId) return;
        // Count and flag start afresh for each container, so one container's header never applies
        // to the next. Within a container the header must come before its flares; flares met
        // earlier are skipped.
        bool haveCount = false;
        std::uint32_t count = 0;
        for (const Chunk& chunk : children(bundle, ByteView(container.data, container.size))) {
            const ByteView data = payload(chunk, fileView, 16);
            if (chunk.id == kLampHeaderId) {
                // Flares are read only under a header with 3 in this field; with another value the
                // container adds none.
                haveCount = data.u32(8) == 3;
                if (haveCount) count = data.u32(48);
            } else if (chunk.id == kLampFlaresId && haveCount) {
                // The product is formed in 64 bits because a large count would wrap in 32 and slip
                // past the comparison. Data beyond the announced count is ignored.
                if (std::uint64_t{count} * kLampFlareSize > data.length())
                    throw std::runtime_error(bundle.path + ": Lampen-Flares kürzer als im Kopf angegeben");
                for (std::uint32_t i = 0; i < count; ++i) flares.push_back(readFlare(data.sub(i * kLampFlareSize, kLampFlareSize)));
            }
        }
    });
    return flares;
}

}  // namespace velk

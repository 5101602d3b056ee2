/*
 * Packs each city table by filling one fixed-size record per entry at fixed byte offsets, joining
 * the records and handing them to the ChunkWriter as one chunk. The functions share nothing but
 * the writer passed in. Where an entry has a count override, a value of zero or more changes the
 * count field alone: the items stored still come from the vector, so count and contents can
 * disagree.
 */
#include "tools/gamegen/track_bundle_writer.h"

#include "tools/gamegen/record_bytes.h"

#include <stdexcept>

namespace velk::gamegen {

void writeBlockTable(ChunkWriter& out, const std::vector<BlockEntry>& blocks) {
    std::vector<std::uint8_t> bytes;
    for (const BlockEntry& b : blocks) {
        RecordBytes r(56);
        r.text(0, 8, b.name);
        r.put<std::int16_t>(8, b.section);
        r.put<std::uint8_t>(10, b.flag ? 1 : 0);
        r.put<std::uint32_t>(16, b.streamKind);
        r.put<std::uint32_t>(20, b.offset);
        r.put<std::uint32_t>(24, b.length);
        append(bytes, r);
    }
    out.chunk(0x34107, bytes);
}

void writeBoundaries(ChunkWriter& out, const std::vector<BoundaryEntry>& polygons) {
    std::vector<std::uint8_t> bytes;
    for (const BoundaryEntry& p : polygons) {
        // Corners start at byte 12 and take 8 bytes each, so 16 of them end exactly at 140; one
        // more would lie outside the record.
        if (p.corners.size() > 16) throw std::logic_error("a boundary record holds at most 16 corners");
        RecordBytes r(140);
        r.put<std::int16_t>(8, p.id);
        // Three corners with cornerCount at -1 store 3; with cornerCount 0 the field says 0,
        // though all three corners are still written.
        r.put<std::int16_t>(10, p.cornerCount >= 0 ? p.cornerCount : static_cast<std::int16_t>(p.corners.size()));
        for (std::size_t i = 0; i < p.corners.size(); ++i) {
            r.put<float>(12 + 8 * i, p.corners[i].first);
            r.put<float>(16 + 8 * i, p.corners[i].second);
        }
        append(bytes, r);
    }
    out.chunk(0x34151, bytes);
}

void writeVisibilityLists(ChunkWriter& out, const std::vector<VisibilityEntry>& lists) {
    std::vector<std::uint8_t> bytes;
    for (const VisibilityEntry& l : lists) {
        // 20 + 2 * 64 = 148, so 64 sections fill the record to its end.
        if (l.sections.size() > 64) throw std::logic_error("a visibility record holds at most 64 sections");
        RecordBytes r(148);
        r.put<std::int16_t>(8, l.id);
        r.put<std::int32_t>(16, l.count >= 0 ? l.count : static_cast<std::int32_t>(l.sections.size()));
        for (std::size_t i = 0; i < l.sections.size(); ++i) r.put<std::uint16_t>(20 + 2 * i, l.sections[i]);
        append(bytes, r);
    }
    out.chunk(0x34152, bytes);
}

void writeOptionalSections(ChunkWriter& out, const std::vector<OptionalEntry>& records) {
    std::vector<std::uint8_t> bytes;
    for (const OptionalEntry& o : records) {
        RecordBytes r(32);
        r.put<std::uint32_t>(8, o.track);
        r.put<std::int32_t>(12, o.count >= 0 ? o.count : static_cast<std::int32_t>(o.sections.size()));
        // Eight two-byte values fill bytes 16 to 31. Later sections are left out, not refused as
        // in the two tables above.
        for (std::size_t i = 0; i < o.sections.size() && i < 8; ++i) r.put<std::uint16_t>(16 + 2 * i, o.sections[i]);
        append(bytes, r);
    }
    out.chunk(0x34154, bytes);
}

void writeLamps(ChunkWriter& out, const std::vector<FlareEntry>& flares, std::uint32_t version, std::int64_t count) {
    out.begin(0x80135100);
    RecordBytes header(64);
    header.put<std::uint32_t>(8, version);
    // The override is 64 bits wide, so every 32-bit count can be given while -1 still means unset.
    header.put<std::uint32_t>(48, static_cast<std::uint32_t>(count >= 0 ? count : std::int64_t(flares.size())));
    out.chunk(0x135101, header.bytes(), 16);
    std::vector<std::uint8_t> bytes;
    for (const FlareEntry& f : flares) {
        RecordBytes r(80);
        r.put<std::uint32_t>(8, f.kind);
        r.put<std::uint8_t>(12, f.mirror ? 1 : 0);
        r.put<std::uint8_t>(13, f.flags);
        // Position takes bytes 16 to 27 and direction 32 to 43, directly before the section at 44.
        for (std::size_t i = 0; i < 3; ++i) {
            r.put<float>(16 + 4 * i, f.position[i]);
            r.put<float>(32 + 4 * i, f.direction[i]);
        }
        r.put<std::int16_t>(44, f.section);
        append(bytes, r);
    }
    out.chunk(0x135102, bytes, 16);
    out.end();
}

}  // namespace velk::gamegen

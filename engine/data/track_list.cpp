/*
 * Reads the track table in two ways from the same 252-byte records. The full loader gathers
 * complete records from all matching chunks at any depth, while the front-end loader stops at the
 * first top-level one and takes three fields per record. Both throw when a chunk they read is not
 * a whole number of records or when no matching chunk exists.
 */
#include "engine/data/track_list.h"

#include "engine/data/database_table.h"

namespace velk {
namespace {

// Reads by fixed offsets and leaves out the gaps between them. The last text ends at 220 + 32 =
// 252, exactly the record size, so a smaller view would not do.
TrackRecord readTrack(ByteView r) {
    TrackRecord t;
    t.name = fixedText(r, 0, 32);
    t.text32 = fixedText(r, 32, 32);
    t.region = fixedText(r, 64, 8);
    t.text72 = fixedText(r, 72, 32);
    t.flag105 = r.u8(105) != 0;
    t.number = r.i16(108);
    t.value116 = r.i32(116);
    for (std::uint32_t i = 0; i < 8; ++i) t.values168[i] = r.i16(168 + 2 * i);
    for (std::uint32_t i = 0; i < 8; ++i) t.bytes192[i] = r.u8(192 + i);
    for (std::uint32_t i = 0; i < 2; ++i) t.flags200[i] = r.u8(200 + i) != 0;
    for (std::uint32_t i = 0; i < 2; ++i) t.values204[i] = r.i32(204 + 4 * i);
    for (std::uint32_t i = 0; i < 2; ++i) t.values212[i] = r.i32(212 + 4 * i);
    t.text220 = fixedText(r, 220, 32);
    return t;
}

}  // namespace

std::vector<TrackRecord> loadTrackList(const ChunkFile& file) {
    std::vector<TrackRecord> tracks;
    walk(file, [&](const Chunk& chunk, int) {
        if (chunk.id != kTrackListChunkId) return;
        // Checked before slicing, so that the loop's last step lands exactly on the end and no
        // partial record is read.
        if (chunk.size % kTrackRecordSize != 0) throwTableError(file, "Streckenliste 0x34201 nicht in 0xfc-Schritten");
        const ByteView table = tableBytes(chunk);
        for (std::uint32_t at = 0; at < table.length(); at += kTrackRecordSize)
            tracks.push_back(readTrack(table.sub(at, kTrackRecordSize)));
    });
    // Empty chunks count as none: a list without a single track is no list.
    if (tracks.empty()) throwTableError(file, "keine Streckenliste 0x34201");
    return tracks;
}

// Unlike loadTrackList, a matching chunk without records gives an empty vector here, and later
// matching chunks are not looked at.
std::vector<FrontEndTrack> loadFrontEndTrackTable(const ChunkFile& file) {
    for (const Chunk& chunk : children(file, file.view())) {
        if (chunk.id != kTrackListChunkId) continue;
        if (chunk.size % kTrackRecordSize != 0)
            throwTableError(file, ": Streckentabelle ist kein Vielfaches von 0xfc Byte");
        const ByteView table = tableBytes(chunk);
        std::vector<FrontEndTrack> tracks;
        tracks.reserve(table.length() / kTrackRecordSize);
        for (std::uint32_t at = 0; at < table.length(); at += kTrackRecordSize) {
            const ByteView r = table.sub(at, kTrackRecordSize);
            tracks.push_back(FrontEndTrack{fixedText(r, 0, 32), r.i16(108), r.i32(116)});
        }
        return tracks;
    }
    throwTableError(file, ": keine Streckentabelle 0x34201");
}

const TrackRecord* findTrack(const std::vector<TrackRecord>& tracks, int number) {
    // The stored 16-bit number widens to int for the comparison, so 70000 finds nothing rather
    // than matching 70000 - 65536 = 4464.
    for (const TrackRecord& t : tracks)
        if (t.number == number) return &t;
    return nullptr;
}

std::string trackNameLabel(int number) { return "TRACK_NAME_" + std::to_string(number); }

}  // namespace velk

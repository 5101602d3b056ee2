/*
 * Copies each TrackEntry into one record at fixed offsets and writes the records back to back in a
 * single chunk, with no count in front. Calls to put without a type take the width from the field
 * itself, so changing a field's type in TrackEntry changes the stored layout.
 */
#include "tools/gamegen/track_list_writer.h"

#include "tools/gamegen/record_bytes.h"

namespace velk::gamegen {

std::vector<std::uint8_t> trackRecordBytes(const TrackEntry& t) {
    RecordBytes r(0xFC);
    r.text(0, 32, t.name);
    r.text(32, 32, t.text32);
    r.text(64, 8, t.region);
    r.text(72, 32, t.text72);
    r.put<std::uint8_t>(105, t.flag105 ? 1 : 0);
    r.put(108, t.number);
    r.put(116, t.value116);
    for (std::size_t i = 0; i < 8; ++i) r.put(168 + 2 * i, t.values168[i]);
    for (std::size_t i = 0; i < 8; ++i) r.put(192 + i, t.bytes192[i]);
    for (std::size_t i = 0; i < 2; ++i) r.put<std::uint8_t>(200 + i, t.flags200[i] ? 1 : 0);
    for (std::size_t i = 0; i < 2; ++i) r.put(204 + 4 * i, t.values204[i]);
    for (std::size_t i = 0; i < 2; ++i) r.put(212 + 4 * i, t.values212[i]);
    r.text(220, 32, t.text220);
    return r.bytes();
}

void writeTrackList(ChunkWriter& w, std::span<const TrackEntry> tracks) {
    w.begin(0x34201);
    for (const TrackEntry& t : tracks) w.write(trackRecordBytes(t));
    w.end();
}

}  // namespace velk::gamegen

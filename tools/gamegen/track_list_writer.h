#pragma once
// Writes track list records (chunk 0x34201, 252 bytes each).
#include "tools/gamegen/chunk_writer.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velk::gamegen {

struct TrackEntry {
    std::string name;
    std::string text32;
    std::string region;  // 8-byte field
    std::string text72;
    bool flag105 = false;
    std::int16_t number = 0;
    std::int32_t value116 = 0;  // the front end's value
    std::array<std::int16_t, 8> values168{};
    std::array<std::uint8_t, 8> bytes192{};
    std::array<bool, 2> flags200{};
    std::array<std::int32_t, 2> values204{};
    std::array<std::int32_t, 2> values212{};
    std::string text220;
};

std::vector<std::uint8_t> trackRecordBytes(const TrackEntry& track);
// A 0x34201 chunk with the records in order.
void writeTrackList(ChunkWriter& w, std::span<const TrackEntry> tracks);

}  // namespace velk::gamegen

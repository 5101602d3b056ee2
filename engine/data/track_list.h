#pragma once
// The track list of the global bundle (chunk 0x34201, 252-byte records) and the
// front end's shorter view of the same table in its own archive.
#include "engine/data/chunk.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velk {

inline constexpr std::uint32_t kTrackListChunkId = 0x34201;
inline constexpr std::uint32_t kTrackRecordSize = 0xFC;

// Field names after their offsets where the engine only carries the value.
struct TrackRecord {
    std::string name;                       // 0, 32 bytes
    std::string text32;                     // 32, 32 bytes
    std::string region;                     // 64, 8 bytes: names the track's stream files
    std::string text72;                     // 72, 32 bytes
    bool flag105 = false;                   // 105
    std::int16_t number = 0;                // 108: the number of `-track` and of the track bundle
    std::int32_t value116 = 0;              // 116
    std::array<std::int16_t, 8> values168{};  // 168
    std::array<std::uint8_t, 8> bytes192{};   // 192
    std::array<bool, 2> flags200{};           // 200, 201
    std::array<std::int32_t, 2> values204{};  // 204
    std::array<std::int32_t, 2> values212{};  // 212
    std::string text220;                    // 220, 32 bytes
};

struct FrontEndTrack {
    std::string name;
    std::int16_t number = 0;
    std::int32_t value = 0;  // the record's value at 116
};

// Every 0x34201 chunk of the file at any depth, in file order.
std::vector<TrackRecord> loadTrackList(const ChunkFile& file);
// The first top-level 0x34201 chunk only.
std::vector<FrontEndTrack> loadFrontEndTrackTable(const ChunkFile& file);

// The first record with that number, or none.
const TrackRecord* findTrack(const std::vector<TrackRecord>& tracks, int number);

// The language label of a track's display name: "TRACK_NAME_" + number.
std::string trackNameLabel(int number);

}  // namespace velk

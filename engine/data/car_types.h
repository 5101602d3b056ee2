#pragma once
// The car table of the global bundle (chunk 0x34600, 3216-byte records): the
// physics block of every car type for the race, and the front end's and
// career's shorter view of its first 35 records.
#include "engine/data/chunk.h"
#include "engine/data/vehicle_params.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velk {

inline constexpr std::uint32_t kCarTypeChunkId = 0x34600;
inline constexpr std::uint32_t kCarTypeSummaryCount = 35;
inline constexpr std::uint32_t kCarTypeByteListMax = 8;

// A wheel as the front end sees it: the seven values at +0, +4, +8, +16, +20,
// +28 and +32 of the wheel's record.
struct CarTypeSummaryWheel {
    float x = 0;
    float y = 0;
    float z = 0;
    float tyreRadius = 0;
    float tyreWidth = 0;
    float offsetStock = 0;
    float offsetWide = 0;
};

struct CarTypeSummary {
    std::uint32_t index = 0;                 // position in the table
    std::string name;                        // 0, 32 bytes
    std::string secondName;                  // 64, read up to 32 bytes here
    std::string thirdName;                   // 192, 16 bytes
    std::int32_t usage = 0;                  // 3156: 2 marks a traffic car
    std::int32_t price = 0;                  // 3196
    std::int16_t value3160 = 0;              // 3160
    std::array<std::int32_t, 5> values3168{};  // 3168
    std::vector<std::uint8_t> byteList;      // 3200, length at 217 (at most 8)
    std::uint8_t value220 = 0;               // 220
    std::array<CarTypeSummaryWheel, 4> wheels{};
};

// Every record of the first top-level 0x34600 chunk, each checked for
// plausibility; the records keep their raw bytes for the tuning.
std::vector<VehicleParams> loadCarTypes(const ChunkFile& file);

// Exactly the first 35 records of the first top-level 0x34600 chunk.
std::vector<CarTypeSummary> loadCarTypeSummaries(const ChunkFile& file);

// The first car type whose name equals `name` byte for byte; raises when none does.
const VehicleParams& findCarType(const std::vector<VehicleParams>& types, const std::string& name);

// One record (kCarTypeRecordSize bytes) as the full reader keeps it, without
// the plausibility check.
VehicleParams readCarTypeRecord(ByteView record);

// The limits every record must keep: a name, a mass strictly between 0.1 and
// 20 tonnes, 1..6 gears and 0 < idle < redline <= maximum engine speed. A NaN
// in any of them fails.
bool isPlausibleCarType(const VehicleParams& params);
// The refusal of a record that breaks them, without a file path.
std::string implausibleCarTypeMessage(const std::string& name);

}  // namespace velk

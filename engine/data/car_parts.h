#pragma once
// The part database of the global bundle (container 0x80034602): every visual
// and performance part of every car with its models and attributes.
#include "engine/data/chunk.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velk {

inline constexpr std::uint32_t kCarPartDatabaseChunkId = 0x80034602;
inline constexpr std::uint32_t kCarPartHeaderChunkId = 0x34603;
inline constexpr std::uint32_t kCarPartRecordsChunkId = 0x34604;
inline constexpr std::uint32_t kCarPartAttributesChunkId = 0x34605;
inline constexpr std::uint32_t kCarPartStringsChunkId = 0x34606;
inline constexpr std::uint32_t kCarPartRecordSize = 48;
inline constexpr std::uint32_t kCarPartAttributeSize = 8;

struct CarPartAttribute {
    std::uint32_t key = 0;  // name hash of the attribute's name
    std::uint32_t value = 0;
};

struct CarPart {
    std::string name;
    std::uint32_t carKey = 0;   // name hash of the car, or of a shared part folder
    std::uint32_t partKey = 0;  // how presets and the garage name the part
    std::uint32_t value = 0;    // 12
    std::uint8_t slot = 0;      // part type
    bool upgrade = false;
    bool aftermarket = false;
    std::array<std::uint32_t, 4> models{};  // name hashes, detail levels 0..3
    std::vector<CarPartAttribute> attributes;
};

class CarPartDatabase {
public:
    // The first part of that slot whose name equals `name` byte for byte, or none.
    const CarPart* findPart(std::uint8_t slot, const std::string& name) const;
    // The car's one part of that slot that is neither an upgrade nor an
    // aftermarket part, or none; two of them are an error of the database.
    const CarPart* stockPart(std::uint32_t carKey, std::uint8_t slot) const;

    std::vector<CarPart> parts;
    std::uint32_t headerValue = 0;  // the header's value at 24
    std::string strings;            // the whole string table, NULs included
};

// The value of the part's first attribute with that key, or `fallback`.
std::uint32_t partAttribute(const CarPart& part, std::uint32_t key, std::uint32_t fallback);

CarPartDatabase loadCarPartDatabase(const ChunkFile& file);

}  // namespace velk

#pragma once
// Writes the part database (container 0x80034602 with its header, records,
// attribute pairs and string table).
#include "tools/gamegen/chunk_writer.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velk::gamegen {

struct CarPartEntry {
    std::string name;
    std::uint32_t carKey = 0;
    std::uint32_t partKey = 0;
    std::uint32_t value = 0;
    std::uint8_t slot = 0;
    bool upgrade = false;
    bool aftermarket = false;
    std::array<std::uint32_t, 4> models{};
    // (key, value) pairs in order; text attributes follow them, each stored as
    // the offset of its text in the string table.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> attributes;
    std::vector<std::pair<std::uint32_t, std::string>> textAttributes;
};

// The four children's payloads, so a test can damage one before writing.
struct CarPartDatabaseChunks {
    std::vector<std::uint8_t> header;      // 0x34603
    std::vector<std::uint8_t> records;     // 0x34604
    std::vector<std::uint8_t> attributes;  // 0x34605
    std::vector<std::uint8_t> strings;     // 0x34606
};

// Each text is stored once; part names and text attributes share the table.
CarPartDatabaseChunks carPartDatabaseChunks(const std::vector<CarPartEntry>& parts, std::uint32_t headerValue = 0);
void writeCarPartDatabase(ChunkWriter& w, const CarPartDatabaseChunks& chunks);
void writeCarPartDatabase(ChunkWriter& w, const std::vector<CarPartEntry>& parts, std::uint32_t headerValue = 0);

}  // namespace velk::gamegen

#pragma once
// Writes opponent presets (chunk 0x30220, 1032 bytes each).
#include "tools/gamegen/chunk_writer.h"

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace velk::gamegen {

struct PresetEntry {
    std::string carType;
    std::string name;
    // (slot, part) pairs in their record order, at most 120; the rest stay zero.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
};

std::vector<std::uint8_t> presetRecordBytes(const PresetEntry& preset);
void writePresets(ChunkWriter& w, std::span<const PresetEntry> presets);

// An event's reference to a preset: its name hashed with a..z folded to upper case.
std::uint32_t presetKeyOf(std::string_view presetName);

}  // namespace velk::gamegen

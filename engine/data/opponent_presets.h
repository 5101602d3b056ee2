#pragma once
// The opponents' presets (chunk 0x30220 of the front-end archive, 1032-byte
// records): the car an opponent drives and the parts on it.
#include "engine/data/chunk.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velk {

inline constexpr std::uint32_t kPresetsChunkId = 0x30220;
inline constexpr std::uint32_t kPresetSize = 0x408;

struct PresetPart {
    std::uint8_t slot = 0;
    std::uint32_t part = 0;
};

struct Preset {
    std::string carType;
    std::string name;
    std::uint32_t key = 0;  // `nameHashUpper` of the name; events refer to presets by it
    std::vector<PresetPart> parts;
};

// Every 0x30220 chunk at any depth, in file order.
std::vector<Preset> loadPresets(const ChunkFile& file);

// The first preset with that key, or none.
const Preset* findPreset(const std::vector<Preset>& presets, std::uint32_t key);

}  // namespace velk

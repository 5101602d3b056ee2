/*
 * Collects the preset records from a chunk file into one vector and finds them again by the
 * upper-case hash of their name. Each record's fixed list of slot and part pairs shrinks to the
 * pairs in use.
 */
#include "engine/data/opponent_presets.h"

#include "engine/data/database_table.h"
#include "engine/data/name_hash.h"

namespace velk {
namespace {

constexpr std::uint32_t kPairCount = 120;
// The pairs fill the rest of the record: 72 + 120 * 8 = 1032 = kPresetSize.
constexpr std::uint32_t kPairsOffset = 72;
constexpr std::uint32_t kSlotLimit = 256;

Preset readPreset(ByteView r) {
    Preset p;
    p.carType = fixedText(r, 8, 32);
    p.name = fixedText(r, 40, 32);
    p.key = nameHashUpper(p.name);
    for (std::uint32_t i = 0; i < kPairCount; ++i) {
        const std::uint32_t slot = r.u32(kPairsOffset + 8 * i);
        const std::uint32_t part = r.u32(kPairsOffset + 8 * i + 4);
        // Part 0 marks an unused pair; the slot limit keeps the cast to eight bits lossless, as
        // 256 would become 0.
        if (part != 0 && slot < kSlotLimit) p.parts.push_back(PresetPart{static_cast<std::uint8_t>(slot), part});
    }
    return p;
}

}  // namespace

std::vector<Preset> loadPresets(const ChunkFile& file) {
    std::vector<Preset> presets;
    walk(file, [&](const Chunk& chunk, int) {
        if (chunk.id != kPresetsChunkId) return;
        if (chunk.size % kPresetSize != 0) throwTableError(file, ": Presets 0x30220 nicht in 0x408-Schritten");
        const ByteView table = tableBytes(chunk);
        for (std::uint32_t at = 0; at < table.length(); at += kPresetSize)
            presets.push_back(readPreset(table.sub(at, kPresetSize)));
    });
    return presets;
}

const Preset* findPreset(const std::vector<Preset>& presets, std::uint32_t key) {
    // The pointer refers into the caller's vector and lasts only until that vector reallocates or
    // dies.
    for (const Preset& p : presets)
        if (p.key == key) return &p;
    return nullptr;
}

}  // namespace velk

/*
 * Packs each preset into a fixed-size record, writes the records back to back in one chunk, and
 * hashes preset names into the keys that refer to them.
 */
#include "tools/gamegen/opponent_presets_writer.h"

#include "tools/gamegen/record_bytes.h"

#include <stdexcept>

namespace velk::gamegen {

std::vector<std::uint8_t> presetRecordBytes(const PresetEntry& preset) {
    // 72 bytes before the pairs plus 120 times 8 fill the 0x408 bytes exactly.
    if (preset.pairs.size() > 120) throw std::logic_error("a preset holds at most 120 pairs");
    RecordBytes r(0x408);
    r.text(8, 32, preset.carType);
    r.text(40, 32, preset.name);
    for (std::size_t i = 0; i < preset.pairs.size(); ++i) {
        r.put(72 + 8 * i, preset.pairs[i].first);
        r.put(76 + 8 * i, preset.pairs[i].second);
    }
    return r.bytes();
}

void writePresets(ChunkWriter& w, std::span<const PresetEntry> presets) {
    w.begin(0x30220);
    for (const PresetEntry& p : presets) w.write(presetRecordBytes(p));
    w.end();
}

std::uint32_t presetKeyOf(std::string_view presetName) {
    std::uint32_t h = 0xFFFFFFFFu;
    // Wraps modulo 2^32: "a" and "A" both give 32.
    for (unsigned char c : presetName) h = h * 33u + (c >= 'a' && c <= 'z' ? c - 32u : c);
    return h;
}

}  // namespace velk::gamegen

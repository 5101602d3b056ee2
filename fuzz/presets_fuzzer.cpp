// Reads arbitrary bytes as a front-end archive's opponent presets.
#include "engine/data/byte_view.h"
#include "engine/data/file_access.h"
#include "engine/data/opponent_presets.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

// The bytes are taken as they are, never decompressed: JDLZ has a fuzzer of its
// own, and letting this one find the "JDLZ" magic turns every run into a large
// decompression instead of a parse.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const velk::ChunkFile file = velk::ChunkFile("fuzz.lzc", std::vector<std::uint8_t>(data, data + size));
        const std::vector<velk::Preset> presets = velk::loadPresets(file);
        for (const velk::Preset& p : presets)
            if (velk::findPreset(presets, p.key) == nullptr) std::abort();
    } catch (const std::runtime_error&) {
    } catch (const velk::DataRangeError&) {
    }
    return 0;
}

// Reads arbitrary bytes as a global bundle's computer-driver tuning block.
#include "engine/data/ai_tuning.h"
#include "engine/data/file_access.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

// Returning normally or throwing one of the two caught types is an accepted outcome; any other
// exception escapes and ends the run as a failure.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const velk::ChunkFile file = velk::makeChunkFile("fuzz.bun", std::vector<std::uint8_t>(data, data + size));
        (void)velk::loadRacerAITuning(file);
    } catch (const std::runtime_error&) {
    } catch (const std::out_of_range&) {
    }
    return 0;
}

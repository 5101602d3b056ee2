// Reads arbitrary bytes as a front-end archive's career events and their
// upgrade price table.
#include "engine/data/byte_view.h"
#include "engine/data/career_events.h"
#include "engine/data/file_access.h"
#include "engine/data/upgrade_prices.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

// The bytes are taken as they are, never decompressed: JDLZ has a fuzzer of its
// own, and letting this one find the "JDLZ" magic turns every run into a large
// decompression instead of a parse.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const velk::ChunkFile file = velk::ChunkFile("fuzz.lzc", std::vector<std::uint8_t>(data, data + size));
        (void)velk::loadCareerCompanion(file);
        (void)velk::loadCareerEvents(file);
    } catch (const std::runtime_error&) {
    } catch (const velk::DataRangeError&) {
    }
    return 0;
}

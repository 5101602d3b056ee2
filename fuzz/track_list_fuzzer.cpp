// Reads arbitrary bytes as a global bundle's track list, with both readers.
#include "engine/data/byte_view.h"
#include "engine/data/file_access.h"
#include "engine/data/track_list.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

// The bytes are taken as they are, never decompressed: JDLZ has a fuzzer of its
// own, and letting this one find the "JDLZ" magic turns every run into a large
// decompression instead of a parse.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const velk::ChunkFile file = velk::ChunkFile("fuzz.bun", std::vector<std::uint8_t>(data, data + size));
        try {
            (void)velk::loadFrontEndTrackTable(file);
        } catch (const std::runtime_error&) {
        }
        (void)velk::loadTrackList(file);
    } catch (const std::runtime_error&) {
    } catch (const velk::DataRangeError&) {
    }
    return 0;
}

// Reads arbitrary bytes as a global bundle's car material records.
#include "engine/data/byte_view.h"
#include "engine/data/car_materials.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        // Constructed directly instead of through makeChunkFile, so the bytes reach the material
        // reader as they stand, without a JDLZ decompression step in between.
        const velk::ChunkFile file = velk::ChunkFile("fuzz.bun", std::vector<std::uint8_t>(data, data + size));
        (void)velk::loadCarMaterials(file);
    } catch (const std::runtime_error&) {
    } catch (const velk::DataRangeError&) {
    }
    return 0;
}

// Decodes arbitrary bytes as JDLZ. Successes must have exactly the declared
// size; failures must be the decoder's runtime errors.
#include "engine/data/jdlz.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const std::vector<std::uint8_t> out = velk::decompressJdlz(data, size);
        std::uint32_t declared;
        std::memcpy(&declared, data + 8, sizeof declared);
        if (out.size() != declared) std::abort();
    } catch (const std::runtime_error&) {
    }
    return 0;
}

// Reads arbitrary bytes as a file of texture packs: packages, images (with
// palette conversion and compressed streams) and the alpha flags.
#include "engine/data/byte_view.h"
#include "engine/data/file_access.h"
#include "engine/render/texture_pack.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

static volatile std::uint64_t sink;

// The bytes are taken as they are, never decompressed: JDLZ has a fuzzer of its
// own, and letting this one find the "JDLZ" magic turns every run into a large
// decompression instead of a parse.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const velk::ChunkFile file = velk::ChunkFile("fuzz.tpk", std::vector<std::uint8_t>(data, data + size));
        std::uint64_t sum = velk::textureAlphaFlags(file).size();
        for (const velk::TextureImage& image : velk::loadTextureImages(file))
            sum += image.pixels.size() +
                   velk::textureChainSize(image.format, image.width, image.height, image.mipCount);
        sink = sum;
    } catch (const std::runtime_error&) {
    } catch (const velk::DataRangeError&) {
    }
    return 0;
}

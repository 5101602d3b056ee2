// Reads arbitrary bytes as a file of models: every model, its markers, and
// the index checks that decide what may reach the device.
#include "engine/data/byte_view.h"
#include "engine/data/file_access.h"
#include "engine/render/model.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

static volatile std::uint64_t sink;

// The bytes are taken as they are, never decompressed: JDLZ has a fuzzer of its
// own, and letting this one find the "JDLZ" magic turns every run into a large
// decompression instead of a parse.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const velk::ChunkFile file = velk::ChunkFile("fuzz.bin", std::vector<std::uint8_t>(data, data + size));
        std::uint64_t sum = velk::loadModelMarkers(file).size();
        for (const velk::Model& model : velk::loadModels(file)) {
            sum += model.vertices.size() + velk::isDrawable(model);
            for (const velk::DrawGroup& group : model.groups)
                sum += velk::groupIndicesInRange(model, group) + velk::groupTextureHash(model, group);
        }
        sink = sum;
    } catch (const std::runtime_error&) {
    } catch (const velk::DataRangeError&) {
    }
    return 0;
}

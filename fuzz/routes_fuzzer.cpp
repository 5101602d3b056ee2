// Reads arbitrary bytes as a track bundle's route network. A network that
// loads must keep every route inside its node table.
#include "engine/data/byte_view.h"
#include "engine/data/file_access.h"
#include "engine/data/track_routes.h"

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
        const velk::RouteNetwork network = velk::loadRoutes(file);
        for (const velk::RouteRecord& r : network.routes)
            if (r.firstNode < 0 || r.firstNode >= r.endNode ||
                static_cast<std::size_t>(r.endNode) > network.nodes.size())
                std::abort();
        (void)velk::nthMarker(network, "ForwardStartingPosition", 1);
    } catch (const std::runtime_error&) {
    } catch (const velk::DataRangeError&) {
    }
    return 0;
}

// Reads arbitrary bytes as a track bundle's city tables and lamps, then asks
// every area whether a few points lie inside it.
#include "engine/data/byte_view.h"
#include "engine/world/track_bundle.h"
#include "engine/world/world_selection.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

static volatile std::size_t sink;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const velk::ChunkFile file("fuzz.bin", std::vector<std::uint8_t>(data, data + size));
        const velk::TrackBundleTables tables = velk::readTrackBundleTables(file, 7);
        std::size_t sum = tables.blocks.size() + tables.optionalSections.size();
        for (const velk::SectionArea& area : tables.areas)
            for (const auto& [x, y] : area.polygon) sum += velk::polygonContains(area.polygon, x + 0.5f, y - 0.5f);
        sum += velk::readLampFlares(file).size();
        sink = sum;
    } catch (const std::runtime_error&) {
    } catch (const velk::DataRangeError&) {
    }
    return 0;
}

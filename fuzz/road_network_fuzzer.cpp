// Reads arbitrary bytes as a track bundle's road network. A network that
// loads must let the traffic index every section, node and branch it names.
#include "engine/data/byte_view.h"
#include "engine/world/road_network.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace {

bool nodeOk(const velk::RoadNetwork& n, int section, int node) {
    const velk::RoadSection* s = n.section(section);
    return s && node >= 0 && static_cast<std::size_t>(node) < s->nodes.size();
}

}  // namespace

// The bytes are taken as they are, never decompressed (JDLZ has a fuzzer of its own).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const velk::ChunkFile file("fuzz.lzc", std::vector<std::uint8_t>(data, data + size));
        const velk::RoadNetwork n = velk::loadRoadNetwork(file);
        for (std::size_t i = 0; i < n.sections.size(); ++i) {
            const velk::RoadSection& s = n.sections[i];
            if (s.nodes.empty() || n.section(s.id) != &s) std::abort();
            for (const velk::RoadNode& node : s.nodes)
                for (const std::uint8_t b : node.branches)
                    if (b != velk::kNoBranch && b >= n.branches.size()) std::abort();
        }
        for (const velk::RoadBranch& b : n.branches)
            if (!nodeOk(n, b.sectionA, b.nodeA) || !nodeOk(n, b.sectionB, b.nodeB)) std::abort();
        for (const velk::RoadJunction& j : n.junctions)
            if (!nodeOk(n, j.sectionA, j.nodeA) || !nodeOk(n, j.sectionB, j.nodeB)) std::abort();
        for (const velk::RoadSpawnPoint& p : n.spawnPoints) {
            if (p.section > 127 || !n.section(static_cast<int>(p.section))) std::abort();
            for (const int node : {p.nodeA, p.nodeB})
                if (node != -1 && !nodeOk(n, static_cast<int>(p.section), node)) std::abort();
        }
    } catch (const std::runtime_error&) {
    } catch (const velk::DataRangeError&) {
    }
    return 0;
}

// velk-road-fuzz-seeds <corpus folder>: road networks for the road-network
// fuzzer, written into <corpus folder>/road-network/: the demo city's roads and
// a small network with every record kind.
#include "tools/gamegen/chunk_writer.h"
#include "tools/gamegen/demo_roads.h"
#include "tools/gamegen/road_network_writer.h"
#include "tools/gamegen/seed_tool.h"

#include <filesystem>

namespace {

using namespace velk::gamegen;

// Only lane 0 is filled: -768 is 3 metres to the negative side at 256 units per metre. The second
// branch byte keeps its default of 255.
RoadNodeEntry node(float x, std::uint8_t branch) {
    RoadNodeEntry n;
    n.position = {x, 0, 0};
    n.across = {0, 1};
    n.lanes[0] = -768;
    n.laneBytes[0] = 1;
    n.branches[0] = branch;
    return n;
}

std::vector<std::uint8_t> bytesOf(const RoadNetworkEntries& network) {
    ChunkWriter w;
    writeRoadNetwork(w, network);
    return w.finish();
}

void writeSeeds(const std::filesystem::path& root) {
    const std::filesystem::path folder = root / "road-network";
    ChunkWriter demo;
    writeDemoRoads(demo);
    saveSeed(folder, "demo-city.bin", demo.finish());
    RoadNetworkEntries small;
    // The empty third initializer leaves nodeCount unset, so the writer counts the two nodes
    // itself, and {1} sets only the first of the twelve flags.
    small.sections.push_back({3, 0, {}, {1}, {node(0, 255), node(30, 0)}});
    small.sections.push_back({127, 0, {}, {}, {node(40, 255), node(70, 255)}});
    // Branch entries list nodes before sections, while the junction below lists sections first.
    // Both tie node 1 of section 3 to node 0 of section 127.
    small.branches.push_back({1, 0, 3, 127, {}});
    small.junctions.push_back({3, 127, 1, 0});
    small.spawnPoints.push_back({127, 1, -1});
    saveSeed(folder, "small.bin", bytesOf(small));
}

}  // namespace

int main(int argc, char** argv) { return runSeedTool(argc, argv, "velk-road-fuzz-seeds", writeSeeds); }

#pragma once
// The road network of a generated city for its traffic: one road section per
// street between two crossings, the circuit with two lanes each way and the
// inner streets with one, branches into the streets ahead and to the side,
// junctions where the minor street gives way, and a spawn point per section.
#include "tools/gamegen/city_layout.h"
#include "tools/gamegen/road_network_writer.h"

namespace velk::gamegen {

RoadNetworkEntries cityRoadNetwork(const CityLayout& layout);

// The road network of the demo city (track 1001) at the current bundle level.
void writeDemoRoads(ChunkWriter& bundle);

}  // namespace velk::gamegen

#pragma once
// What a race needs before its traffic can drive: the track's road network,
// which costs the race only its traffic when it is unusable, and the traffic
// models whose every skin can be shown.
#include "engine/data/chunk.h"
#include "engine/race/traffic_models.h"
#include "engine/vehicle/car_files.h"
#include "engine/world/road_network.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velk {

// The road network of the track bundle; one that fails its checks is logged
// ("Rennen: Straßennetz unbrauchbar (...), Rennen ohne Verkehr") and none is
// returned, so the race runs on without traffic.
std::optional<RoadNetwork> raceRoadNetwork(const ChunkFile& trackBundle);

// The skins "<car>_SKIN<n>" of the car folder's TEXTURES.BIN; none when the
// folder has no such file or it cannot be read (logged).
std::vector<int> trafficSkinsInFolder(const CarFileSource& files, const std::string& car);

// The traffic models of the car table for the track (its region), keeping of
// each model the skins for which `buildLook(model, skin)` returns; one that
// throws is logged as "Verkehr: <car> mit Lack <n> nicht ladbar (<error>)"
// and left out, and a model without skins left is dropped. Logs
// "Rennen: Verkehr mit <n> Modellen".
std::vector<TrafficModel> raceTrafficModels(const std::vector<VehicleParams>& carTypes, int trackNumber,
                                            const std::function<std::vector<int>(const std::string&)>& skinsOf,
                                            const std::function<void(const TrafficModel&, int)>& buildLook);

}  // namespace velk

/*
 * Loads the road network and the traffic models for a race and turns failures into less traffic
 * instead of a failed race. Each std::exception is caught at the smallest useful scope: the whole
 * network, one car's texture file, or one skin. raceTrafficModels starts from the list of
 * trafficModels and thins it out by trying to build each look.
 */
#include "engine/race/traffic_setup.h"

#include "common/log.h"
#include "engine/render/texture_pack.h"
#include "engine/vehicle/model_library.h"

#include <exception>

namespace velk {

std::optional<RoadNetwork> raceRoadNetwork(const ChunkFile& trackBundle) {
    try {
        return loadRoadNetwork(trackBundle);
    } catch (const std::exception& error) {
        logLine("Rennen: Straßennetz unbrauchbar (%s), Rennen ohne Verkehr", error.what());
        return std::nullopt;
    }
}

std::vector<int> trafficSkinsInFolder(const CarFileSource& files, const std::string& car) {
    const std::string path = carFolderFile(car, "TEXTURES.BIN");
    try {
        // A missing file returns without a log line; only an exception reaches the handler below.
        if (!files.exists(path)) return {};
        const ChunkFile pack = files.load(path);
        std::vector<std::uint32_t> hashes;
        // Hashes of all packages are gathered before the search, so a car's skins may be spread
        // over several packages.
        for (const TexturePackage& package : readTexturePackages(pack))
            for (const TextureRecord& record : package.records) hashes.push_back(record.nameHash);
        return trafficSkinsIn(car, hashes);
    } catch (const std::exception& error) {
        logLine("Verkehr: %s ohne Lacke (%s: %s)", car.c_str(), path.c_str(), error.what());
        return {};
    }
}

std::vector<TrafficModel> raceTrafficModels(const std::vector<VehicleParams>& carTypes, int trackNumber,
                                            const std::function<std::vector<int>(const std::string&)>& skinsOf,
                                            const std::function<void(const TrafficModel&, int)>& buildLook) {
    std::vector<TrafficModel> models;
    for (TrafficModel& model : trafficModels(carTypes, trafficRegion(trackNumber), skinsOf)) {
        std::vector<int> shown;
        for (const int skin : model.skins) {
            // One failure costs that skin alone: of skins 1, 2 and 3, a throw at 2 leaves 1 and 3.
            try {
                buildLook(model, skin);
                shown.push_back(skin);
            } catch (const std::exception& error) {
                logLine("Verkehr: %s mit Lack %d nicht ladbar (%s)", model.name.c_str(), skin, error.what());
            }
        }
        if (shown.empty()) continue;
        // Replaced only after the loop, which iterates over the old list while buildLook receives
        // the model.
        model.skins = std::move(shown);
        models.push_back(std::move(model));
    }
    logLine("Rennen: Verkehr mit %u Modellen", static_cast<unsigned>(models.size()));
    return models;
}

}  // namespace velk

/*
 * Narrows the car table to the models that may appear in a region, finds a car's skins among
 * texture hashes, and draws a model by weight. The region from trafficRegion selects which weight
 * trafficModels reads, and chooseTrafficModel later draws from a list of that kind. Nothing is
 * kept between calls; the only state that moves on is the caller's TrafficRandom.
 */
#include "engine/race/traffic_models.h"

#include "engine/data/byte_view.h"
#include "engine/data/name_hash.h"

#include <algorithm>
#include <cstdint>

namespace velk {
namespace {

constexpr std::uint32_t kTrafficEnabledAt = 3160;
constexpr std::uint32_t kRegionWeightsAt = 3168;
constexpr int kMostSkins = 9;

}  // namespace

int trafficRegion(int trackNumber) {
    if (trackNumber < 0 || trackNumber >= 1000) return 0;
    // Integer division groups tracks by tens: 35 gives 3 - 1 = 2, while 0 to 19 end at 0 and 50 to
    // 999 at 4.
    return std::clamp(trackNumber / 10 - 1, 0, kTrafficRegions - 1);
}

std::vector<TrafficModel> trafficModels(const std::vector<VehicleParams>& carTypes, int region,
                                        const std::function<std::vector<int>(const std::string&)>& skinsOf) {
    std::vector<TrafficModel> models;
    if (region < 0 || region >= kTrafficRegions) return models;
    for (const VehicleParams& type : carTypes) {
        if (type.usage != kTrafficUsage) continue;
        const ByteView record(type.record.data(), static_cast<std::uint32_t>(type.record.size()));
        // The record must cover the weights of all five regions, 3168 + 20 = 3188 bytes, so
        // acceptance does not depend on the region asked for.
        if (record.length() < kRegionWeightsAt + 4 * kTrafficRegions) continue;
        if (record.i16(kTrafficEnabledAt) == 0) continue;
        const std::int32_t weight = record.i32(kRegionWeightsAt + 4 * static_cast<std::uint32_t>(region));
        if (weight <= 0) continue;
        std::vector<int> skins = skinsOf(type.name);
        if (skins.empty()) continue;
        models.push_back(TrafficModel{type.name, type, weight, std::move(skins)});
    }
    return models;
}

std::vector<int> trafficSkinsIn(const std::string& car, const std::vector<std::uint32_t>& textureHashes) {
    std::vector<int> skins;
    for (int n = 1; n <= kMostSkins; ++n)
        if (std::find(textureHashes.begin(), textureHashes.end(), nameHash(car + "_SKIN" + std::to_string(n))) !=
            textureHashes.end())
            skins.push_back(n);
    return skins;
}

int chooseTrafficModel(const std::vector<TrafficModel>& models, TrafficRandom& random) {
    std::uint64_t total = 0;
    // Negative weights count as 0, since the unsigned cast would otherwise turn them into huge
    // shares.
    for (const TrafficModel& m : models) total += static_cast<std::uint64_t>(std::max(m.weight, 0));
    if (total == 0) return -1;
    // With weights 3 and 1, a pick of 3 passes the first model, drops to 0 and lands on the
    // second.
    std::uint64_t pick = random.next() % total;
    for (std::size_t i = 0; i < models.size(); ++i) {
        const auto w = static_cast<std::uint64_t>(std::max(models[i].weight, 0));
        if (pick < w) return static_cast<int>(i);
        pick -= w;
    }
    return -1;
}

int trafficCarsForLevel(int level) {
    static constexpr int kCars[] = {0, 8, 16, 24};
    return kCars[std::clamp(level, 0, 3)];
}

}  // namespace velk

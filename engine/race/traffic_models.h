#pragma once
// What the city traffic drives: the traffic car types of the car table with
// their weight for the track's region and their skins, the traffic's random
// numbers and the weighted choice of a model.
#include "engine/data/vehicle_params.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velk {

inline constexpr int kTrafficRegions = 5;
inline constexpr int kTrafficUsage = 2;

struct TrafficModel {
    std::string name;
    VehicleParams params;
    int weight = 0;          // for the track's region, above 0
    std::vector<int> skins;  // traffic skin numbers, 1 for "<name>_SKIN1"
};

// The region of a city track: n / 10 - 1 limited to 0..4 below 1000, else 0.
int trafficRegion(int trackNumber);

// The car table's traffic types (usage 2) that are enabled for traffic (int16
// at 3160 not 0), have at least one skin by `skinsOf` and a positive weight
// (int32 at 3168 + 4 × region); table order.
std::vector<TrafficModel> trafficModels(const std::vector<VehicleParams>& carTypes, int region,
                                        const std::function<std::vector<int>(const std::string&)>& skinsOf);

// The traffic skins a texture pack holds: n for every "<car>_SKIN<n>", 1..9.
std::vector<int> trafficSkinsIn(const std::string& car, const std::vector<std::uint32_t>& textureHashes);

// 32-bit xorshift, seeded with the race seed × 0x9E3779B1 and the lowest bit
// set, so that no seed gives the stuck state 0.
class TrafficRandom {
public:
    explicit TrafficRandom(std::uint32_t raceSeed) : x_((raceSeed * 0x9E3779B1u) | 1u) {}
    std::uint32_t next() {
        x_ ^= x_ << 13;
        x_ ^= x_ >> 17;
        x_ ^= x_ << 5;
        return x_;
    }
    // Uniform in [0, 1).
    float unit() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }
    float between(float low, float high) { return low + (high - low) * unit(); }
    // 0..count-1; count must be above 0.
    std::uint32_t below(std::uint32_t count) { return next() % count; }

private:
    std::uint32_t x_;
};

// A model index chosen by weight; -1 for an empty list.
int chooseTrafficModel(const std::vector<TrafficModel>& models, TrafficRandom& random);

// Traffic cars on the road at each level 0..3.
int trafficCarsForLevel(int level);

}  // namespace velk

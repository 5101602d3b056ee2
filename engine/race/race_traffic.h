#pragma once
// Where the city traffic plugs into the race world. The world hands it the
// race cars once per world step; at traffic level 0 there is none.
#include "engine/vehicle/car_physics.h"

#include <span>
#include <string>

namespace velk {

struct TrafficCounts {
    int driving = 0;
    int hit = 0;
    float nearest = 0;  // m from the player to the nearest traffic car
    int bumps = 0;
    int respawned = 0;
};

class RaceTraffic {
public:
    virtual ~RaceTraffic() = default;
    // One 1/60-s step; `cars` are the race cars, the player first.
    virtual void step(float dt, std::span<CarPhysics* const> cars) = 0;
    virtual unsigned carCount() const = 0;
    virtual TrafficCounts counts() const = 0;
};

}  // namespace velk

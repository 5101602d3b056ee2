#pragma once
// Where the city traffic plugs into the race world. The world hands it the
// race cars once per world step; at traffic level 0 there is none.
#include "engine/vehicle/car_physics.h"

#include <span>
#include <string>
#include <vector>

namespace velk {

// A traffic car as the computer drivers steer round it.
struct RoadCar {
    Vec3 position;
    Vec3 forward{1, 0, 0};
    Vec3 velocity;
    float halfLength = 2.2f;
    float halfWidth = 1.0f;
    bool wreck = false;  // knocked about rather than driving
    int slot = 0;        // the same for a car from step to step, 0 up
};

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
    // The cars on the road now, driving or knocked about.
    virtual void roadCars(std::vector<RoadCar>& out) const { out.clear(); }
};

}  // namespace velk

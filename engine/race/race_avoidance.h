#pragma once
// Feeds the computer drivers' avoidance once per world step: every race car
// and traffic car near one of them, seen along the race's route, becomes an
// obstacle of that driver's road.
#include "engine/race/avoidance.h"
#include "engine/race/race_traffic.h"
#include "engine/race/route.h"

#include <vector>

namespace velk {

struct RaceCar;

class RaceAvoidance {
public:
    // The route must outlive it.
    RaceAvoidance(const Route& route, std::size_t cars);

    // Sets the avoidance of every computer driver among `cars` from where
    // all cars stand now.
    void update(std::vector<RaceCar>& cars, const RaceTraffic* traffic, float dt);

private:
    struct Seen {
        Vec3 position;
        RouteQuery route;
        float speed = 0;         // along the route
        float halfLength = 2.2f, halfWidth = 1.0f;
        int car = -1;     // index among the race cars, or -1 for traffic
        bool wreck = false;
    };
    Seen see(const Vec3& position, const Vec3& forward, const Vec3& velocity, float halfLength, float halfWidth,
             const RouteQuery& route) const;

    const Route& route_;
    std::vector<RouteTracker> trackers_;  // one per race car
    std::vector<RouteTracker> trafficTrackers_;  // by the traffic car's slot
    std::vector<Avoidance> avoidance_;    // one per race car
    std::vector<RoadCar> roadCars_;
    std::vector<Seen> seen_;
    std::vector<RoadObstacle> obstacles_;
};

}  // namespace velk

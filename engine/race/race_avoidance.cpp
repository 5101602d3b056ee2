/*
 * Turns the positions of the race cars and nearby traffic into obstacle lists along the route and
 * hands each simulated computer driver an avoidance plan. Each update first records all cars in
 * one shared list, race cars in front and traffic behind, and only then plans, so every driver
 * decides from the same snapshot. Route trackers and avoidance objects persist between steps and
 * are found by car index or traffic slot, so a car must keep its index in the list from one call
 * to the next.
 */
#include "engine/race/race_avoidance.h"

#include "engine/race/race_world.h"

#include <algorithm>
#include <cmath>

namespace velk {
namespace {

constexpr float kFarthest = 250.0f;  // m: beyond the braking distance from the top speed
constexpr float kOffRoad = 15.0f;    // m off the route: a car on another street

}  // namespace

RaceAvoidance::RaceAvoidance(const Route& route, std::size_t cars) : route_(route), trackers_(cars), avoidance_(cars) {}

RaceAvoidance::Seen RaceAvoidance::see(const Vec3& position, const Vec3& forward, const Vec3& velocity,
                                       float halfLength, float halfWidth, const RouteQuery& route) const {
    Seen s;
    s.position = position;
    s.route = route;
    // Only the part of the velocity along the route counts, so a car driving against it gets a
    // negative speed.
    s.speed = velocity.x * route.direction.x + velocity.y * route.direction.y;
    // The car's box as it stands across the route.
    const float along = std::fabs(forward.x * route.direction.x + forward.y * route.direction.y);
    const float across = std::fabs(forward.x * route.direction.y - forward.y * route.direction.x);
    // A car of half size 2.2 by 1.0 standing square across the route has along 0 and across 1,
    // giving a half length of 1.0 and a half width of 2.2.
    s.halfLength = halfLength * along + halfWidth * across;
    s.halfWidth = halfWidth * along + halfLength * across;
    return s;
}

void RaceAvoidance::update(std::vector<RaceCar>& cars, const RaceTraffic* traffic, float dt) {
    seen_.clear();
    for (std::size_t i = 0; i < cars.size() && i < trackers_.size(); ++i) {
        if (!cars[i].simulated) continue;
        const CarPhysics& p = *cars[i].physics;
        const Vec3 at = p.position();
        const Vec3& box = p.halfBox();
        seen_.push_back(see(at, p.pose().forward, p.velocity(), box.x, box.y, route_.query(at.x, at.y, trackers_[i])));
        // Skipped cars make positions in this list differ from car indices, so the index is stored
        // for later lookups.
        seen_.back().car = static_cast<int>(i);
    }
    // Taken before traffic is appended: entries from here on have car -1 and must not be used to
    // index the cars.
    const std::size_t raceCars = seen_.size();
    if (traffic) {
        traffic->roadCars(roadCars_);
        for (const RoadCar& car : roadCars_) {
            if (car.slot < 0) continue;
            // Only traffic near a computer driver is worth a route query.
            const bool near = std::any_of(seen_.begin(), seen_.begin() + static_cast<std::ptrdiff_t>(raceCars),
                                          [&](const Seen& s) {
                                              const float dx = s.position.x - car.position.x;
                                              const float dy = s.position.y - car.position.y;
                                              return cars[static_cast<std::size_t>(s.car)].computer &&
                                                     dx * dx + dy * dy < kFarthest * kFarthest;
                                          });
            if (!near) continue;
            const auto slot = static_cast<std::size_t>(car.slot);
            if (slot >= trafficTrackers_.size()) trafficTrackers_.resize(slot + 1);
            const RouteQuery q = route_.query(car.position.x, car.position.y, trafficTrackers_[slot]);
            if (q.offset > kOffRoad) continue;
            seen_.push_back(see(car.position, car.forward, car.velocity, car.halfLength, car.halfWidth, q));
            seen_.back().wreck = car.wreck;
        }
    }

    const float length = route_.length();
    for (std::size_t n = 0; n < raceCars; ++n) {
        const Seen& self = seen_[n];
        RaceCar& car = cars[static_cast<std::size_t>(self.car)];
        if (!car.computer) continue;
        obstacles_.clear();
        for (std::size_t m = 0; m < seen_.size(); ++m) {
            if (m == n) continue;
            const Seen& other = seen_[m];
            const float dx = other.position.x - self.position.x, dy = other.position.y - self.position.y;
            if (dx * dx + dy * dy > kFarthest * kFarthest) continue;
            float gap = other.route.distance - self.route.distance;
            if (route_.closed() && length > 0) {
                // On a closed route the shorter way round counts: with a length of 5000, self at
                // 4950 and the other at 30, the gap of -4920 becomes 80 ahead.
                if (gap > length / 2) gap -= length;
                if (gap < -length / 2) gap += length;
            }
            // Cars close in a straight line can still be far apart along the route, as on
            // neighbouring stretches of a hairpin.
            if (std::fabs(gap) > kFarthest) continue;
            RoadObstacle o;
            o.gap = gap;
            o.lateral = other.route.lateral;
            o.speed = other.speed;
            o.halfLength = other.halfLength;
            o.halfWidth = other.halfWidth;
            o.wreck = other.wreck;
            // The line and road edges are taken where the obstacle is, not where this driver is.
            const ComputerDriver::Road road = car.computer->roadAt(other.route.distance);
            o.line = road.line;
            o.roadRight = road.right;
            o.roadLeft = road.left;
            obstacles_.push_back(o);
        }
        AvoidanceCar own;
        own.speed = self.speed;
        own.halfLength = self.halfLength;
        own.halfWidth = self.halfWidth;
        own.braking = car.computer->capability().deceleration;
        // Runs with an empty obstacle list too, so the driver receives a plan every step.
        const AvoidancePlan plan = avoidance_[static_cast<std::size_t>(self.car)].plan(own, obstacles_, dt);
        car.computer->setAvoidance(plan.extraOffset, plan.speed, plan.slow);
    }
}

}  // namespace velk

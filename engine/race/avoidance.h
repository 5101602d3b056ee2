#pragma once
// How a computer driver gets past what is on the road ahead: the other race
// cars and the city traffic, seen in route terms. The driver keeps its line
// while that is clear; when a car ahead blocks it, it moves over to the
// nearest clear lateral within the free road, and where there is none it
// holds back at the speed of the car in front (but for wrecks, which it
// pushes aside). The shift grows and shrinks at a limited rate, so the
// driver steers round rather than jumps.
#include <span>
#include <vector>

namespace velk {

// Something on the road near the driver's car.
struct RoadObstacle {
    float gap = 0;         // route distance from the driver's car to its centre, m; negative behind
    float lateral = 0;     // m, positive to the left of the route
    float speed = 0;       // along the route, m/s
    float halfLength = 2.2f;  // m along the route
    float halfWidth = 1.0f;   // m across it
    // A traffic car knocked about, which will not drive off by itself:
    // steered round where there is room, else pushed aside, never waited for.
    bool wreck = false;
    // The driver's road where the obstacle stands: its line (lane offset and
    // racing line) and the free road to either side of the route.
    float line = 0;
    float roadRight = -4.5f, roadLeft = 4.5f;
};

// The driver's own car.
struct AvoidanceCar {
    float speed = 0;    // along the route, m/s
    float braking = 8;  // m/s² the driver counts on
    float halfLength = 2.2f;
    float halfWidth = 1.0f;
};

struct AvoidancePlan {
    float extraOffset = 0;  // m added to the line
    float speed = 0;        // m/s to hold while `slow`
    bool slow = false;
};

class Avoidance {
public:
    AvoidancePlan plan(const AvoidanceCar& self, std::span<const RoadObstacle> obstacles, float dt);
    bool pushing() const { return pushing_ > 0; }

private:
    struct Blocker {
        const RoadObstacle* obstacle;
        float low, high;  // the shifts it blocks
    };

    std::vector<Blocker> blockers_;  // of the last plan, kept for its storage
    float offset_ = 0;
    float waited_ = 0;   // s held up at walking pace
    float pushing_ = 0;  // s left of ignoring cars that stand
};

// Whether the obstacle matters now: not yet passed, and near enough ahead for
// the speed the driver closes in on it with. While `pushing`, cars that stand
// do not.
bool avoidanceConcerns(const AvoidanceCar& self, const RoadObstacle& obstacle, bool pushing = false);

}  // namespace velk

#pragma once
// The points of a drift race for one car: fed once per world step, it adds
// up the points of the running drift, raises and drops the multiplier with
// the speed, banks a drift when it ends and loses it on a crash or when the
// car leaves the route for too long.
#include <array>

namespace velk {

struct DriftInput {
    float time = 0;           // world time, seconds
    float speed = 0;          // m/s
    float slipAngle = 0;      // radians, signed
    float yawRate = 0;        // radians per second, signed like the slip
    float progress = 0;       // route progress in percent
    bool offRoute = false;
    bool backwards = false;
    int wheelsOnGround = 4;
    int wheelsSliding = 0;
    float impact = 0;         // largest collision impact of the step
    bool raceDone = false;
};

class DriftScorer {
public:
    // `level` 0..3 (clamped); `topSpeed` the car's estimated top speed in m/s.
    DriftScorer(int level, float topSpeed);

    void step(const DriftInput& input, float dt = 1.0f / 60.0f);

    double totalPoints() const { return total_; }  // banked
    double runPoints() const { return run_; }      // of the running drift
    int multiplier() const { return multiplier_; }
    bool drifting() const { return drifting_; }
    // 3, 2, 1 while the off-route warning counts down, else 0.
    int warning() const { return warning_; }
    int drifts() const { return drifts_; }         // banked drifts
    int level() const { return level_; }

private:
    void bank();
    void lose();

    int level_ = 0;
    float topSpeed_ = 0;
    double total_ = 0;
    double run_ = 0;
    double stepPoints_ = 0;   // towards the next multiplier
    int multiplier_ = 1;
    bool drifting_ = false;
    float idle_ = 0;          // seconds without points in the running drift
    float holdLost_ = 0;      // seconds below the multiplier's speed
    float offRoute_ = 0;
    int warning_ = 0;
    float crashTime_ = -1e9f;
    int drifts_ = 0;
};

}  // namespace velk

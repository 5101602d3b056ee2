#pragma once
// The two race-level aids for computer-driven cars that the tuning block of
// the global bundle sets: the catch-up factor, which raises a car's engine
// torque when it falls behind the player, and the wait between nitrous uses.
// The block comes from a file, so every value read from it is made safe here
// once: curves keep only rising x values, levels are clamped to the table and
// an unusable interval falls back to a second.
#include "engine/data/ai_tuning.h"
#include "engine/vehicle/lookup_curve.h"

#include <array>

namespace velk {

inline constexpr int kDriverLevels = 10;  // 0..9
inline constexpr float kNoCatchUpDistance = 100000.0f;

struct CatchUpInput {
    int level = 0;               // 0..9
    float raceTime = 0;          // s since the start signal
    float distance = 0;          // m ahead of the player (negative: behind)
    float ownSpeed = 0;          // m/s
    float playerSpeed = 0;       // m/s
    int ownPlace = 1;
    int playerPlace = 1;
    int laps = 1;
    bool pointToPoint = false;
    int trafficLevel = 0;
    float weight = 1;            // share of the place term
};

class DriverAids {
public:
    explicit DriverAids(const RacerAITuning& tuning);

    // The factor the car's torque is multiplied by (never below 1 once the
    // world applies it); 1 before the level's start time, for a distance of
    // 100000 m or more, and for anything that does not come out finite.
    float catchUpFactor(const CatchUpInput& input) const;

    float nitrousWait(int level) const;
    float catchUpStart(int level) const;
    // Seconds between recomputations of the factor; at least one world step.
    float catchUpInterval() const { return interval_; }

    static int clampLevel(int level);

private:
    // Four variants each: (long race) × 2 + (traffic level 2 or 3).
    std::array<PairCurve, 4> lowDistance_;
    std::array<PairCurve, 4> highDistance_;
    std::array<float, 16> lowPlace_{};
    std::array<float, 16> highPlace_{};
    std::array<float, kDriverLevels> nitrousWait_{};
    std::array<float, kDriverLevels> catchUpStart_{};
    float interval_ = 1;
};

// A curve of `pairs` (x, y) pairs from `values` starting at `first`; pairs with
// a non-finite value, and pairs whose x does not rise above the previous kept
// pair's, are left out.
PairCurve risingPairCurve(const float* values, int pairs);

}  // namespace velk

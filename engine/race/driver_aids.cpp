/*
 * Unpacks a flat block of tuning numbers into curves and per-level tables once, so that later
 * queries need no further checks on them. The catch-up factor is 1 plus separate terms for
 * distance, speed and place; distance and place are blended between a low and a high table by
 * driver level. Every level passes through one clamp before it indexes a table.
 */
#include "engine/race/driver_aids.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace velk {
namespace {

// Four variants of 11 pairs fill 88 floats, which is why the high curves start at 88 and the place
// tables at 176.
constexpr int kDistancePairs = 11;
constexpr int kLowDistance = 0;
constexpr int kHighDistance = 88;
constexpr int kLowPlace = 176;
constexpr int kHighPlace = 192;
constexpr int kNitrousWait = 237;
constexpr int kCatchUpStart = 243;
constexpr int kLevelStride = 21;
constexpr int kInterval = 521;
constexpr float kFallbackInterval = 1.0f;
constexpr float kStep = 1.0f / 60.0f;

float finiteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

}  // namespace

PairCurve risingPairCurve(const float* values, int pairs) {
    std::vector<std::pair<float, float>> points;
    for (int i = 0; i < pairs; ++i) {
        const float x = values[2 * i], y = values[2 * i + 1];
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        // Of x values 0, 10, 10, 5, 20 only 0, 10 and 20 are kept.
        if (!points.empty() && !(x > points.back().first)) continue;
        points.emplace_back(x, y);
    }
    return PairCurve(std::move(points));
}

int DriverAids::clampLevel(int level) { return std::clamp(level, 0, kDriverLevels - 1); }

DriverAids::DriverAids(const RacerAITuning& tuning) {
    const float* v = tuning.values.data();
    for (int variant = 0; variant < 4; ++variant) {
        lowDistance_[static_cast<std::size_t>(variant)] =
            risingPairCurve(v + kLowDistance + variant * 2 * kDistancePairs, kDistancePairs);
        highDistance_[static_cast<std::size_t>(variant)] =
            risingPairCurve(v + kHighDistance + variant * 2 * kDistancePairs, kDistancePairs);
    }
    for (std::size_t p = 0; p < 16; ++p) {
        // An unusable entry becomes 0 and so adds nothing to the factor.
        lowPlace_[p] = finiteOr(v[kLowPlace + p], 0);
        highPlace_[p] = finiteOr(v[kHighPlace + p], 0);
    }
    for (int level = 0; level < kDriverLevels; ++level) {
        // A wait that is not a positive number would fire the nitrous every step.
        const float wait = v[kNitrousWait + kLevelStride * level];
        nitrousWait_[static_cast<std::size_t>(level)] = std::isfinite(wait) && wait > 0 ? wait : 10.0f;
        catchUpStart_[static_cast<std::size_t>(level)] = finiteOr(v[kCatchUpStart + kLevelStride * level], 0);
    }
    const float interval = v[kInterval];
    // A tiny positive interval is raised to one step; zero, negative or non-finite ones become a
    // second.
    interval_ = std::isfinite(interval) && interval > 0 ? std::max(interval, kStep) : kFallbackInterval;
}

float DriverAids::nitrousWait(int level) const { return nitrousWait_[static_cast<std::size_t>(clampLevel(level))]; }

float DriverAids::catchUpStart(int level) const {
    return catchUpStart_[static_cast<std::size_t>(clampLevel(level))];
}

float DriverAids::catchUpFactor(const CatchUpInput& in) const {
    const int level = clampLevel(in.level);
    if (in.raceTime < catchUpStart(level)) return 1;
    if (!(in.distance < kNoCatchUpDistance)) return 1;  // NaN too

    const float share = static_cast<float>(level) / static_cast<float>(kDriverLevels - 1);
    const bool longRace = !in.pointToPoint && in.laps >= 4;
    const bool heavyTraffic = in.trafficLevel == 2 || in.trafficLevel == 3;
    // Five laps of a circuit with traffic level 2 select variant 3. The constructor fills the
    // curves in this same order.
    const auto variant = static_cast<std::size_t>((longRace ? 2 : 0) + (heavyTraffic ? 1 : 0));

    const float a = lowDistance_[variant](in.distance);
    const float b = highDistance_[variant](in.distance);
    const float distanceTerm = a + (b - a) * share;

    // A slower car gains, a faster one loses, and the effect fades with distance: 10 m/s slower
    // gives 0.05 alongside the player but 0.025 at 10 m.
    const float speedTerm = std::clamp(
        (in.ownSpeed - in.playerSpeed) * -0.005f / (0.01f * in.distance * in.distance + 1.0f), -0.05f, 0.05f);

    int p = (in.playerPlace - in.ownPlace) + 7;
    // Closes the gap left by a place difference of zero: one place behind lands on 7, one ahead on
    // 8. Differences beyond eight share the end slots.
    if (in.ownPlace > in.playerPlace) p += 1;
    const auto index = static_cast<std::size_t>(std::clamp(p, 0, 15));
    const float placeTerm = (lowPlace_[index] + (highPlace_[index] - lowPlace_[index]) * share) * in.weight;

    const float factor = 1.0f + placeTerm + distanceTerm + speedTerm;
    return std::isfinite(factor) ? factor : 1.0f;
}

}  // namespace velk

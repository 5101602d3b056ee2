#include "engine/race/avoidance.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velk {
namespace {

constexpr float kSideMargin = 0.5f;    // m of air beside a car being passed
constexpr float kEdgeMargin = 0.3f;    // m kept from the edge of the free road
constexpr float kPassedMargin = 1.0f;  // m past an obstacle before it no longer counts
constexpr float kBaseReach = 10.0f;    // m ahead that always count
constexpr float kClosingTime = 1.0f;   // s of closing in that count besides the braking distance
constexpr float kPullingAway = 3.0f;   // m/s faster than the driver: it goes away by itself
constexpr float kShiftRate = 3.5f;     // m/s of lateral shift
constexpr float kFollowGap = 3.0f;     // m to keep behind at a standstill
constexpr float kFollowTime = 0.25f;   // s of the driver's speed kept besides
constexpr float kFollowGain = 1.0f;    // m/s of speed per m of gap off the one to keep
constexpr float kWalkingPace = 2.0f;   // m/s: held up below this
constexpr float kPatience = 3.0f;      // s held up before pushing through
constexpr float kPushTime = 10.0f;     // s of pushing through
constexpr float kStanding = 1.0f;      // m/s: a car slower than this stands

float clearAhead(const AvoidanceCar& self, const RoadObstacle& o) { return o.gap - o.halfLength - self.halfLength; }

}  // namespace

bool avoidanceConcerns(const AvoidanceCar& self, const RoadObstacle& o, bool pushing) {
    if (o.gap < -(o.halfLength + self.halfLength + kPassedMargin)) return false;
    if (pushing && std::fabs(o.speed) < kStanding) return false;
    const float clear = clearAhead(self, o);
    if (clear > 0 && o.speed > self.speed + kPullingAway) return false;
    const float closing = std::max(0.0f, self.speed - o.speed);
    const float braking = std::max(self.braking, 1.0f);
    return clear < kBaseReach + kClosingTime * closing + closing * closing / (2 * braking);
}

AvoidancePlan Avoidance::plan(const AvoidanceCar& self, std::span<const RoadObstacle> obstacles, float dt) {
    // Everything is worked out as a shift from the driver's line, which the
    // obstacles' own line values make comparable along the road.
    std::vector<Blocker>& blockers = blockers_;
    blockers.clear();
    float lowest = -std::numeric_limits<float>::infinity(), highest = std::numeric_limits<float>::infinity();
    const float step = std::max(dt, 0.0f);
    pushing_ = std::max(0.0f, pushing_ - step);
    for (const RoadObstacle& o : obstacles) {
        if (!avoidanceConcerns(self, o, pushing_ > 0)) continue;
        const float half = o.halfWidth + self.halfWidth + kSideMargin;
        const float centre = o.lateral - o.line;
        blockers.push_back({&o, centre - half, centre + half});
        lowest = std::max(lowest, o.roadRight + self.halfWidth + kEdgeMargin - o.line);
        highest = std::min(highest, o.roadLeft - self.halfWidth - kEdgeMargin - o.line);
    }
    const auto isFree = [&](float shift, bool wrecks) {
        if (shift < lowest || shift > highest) return false;
        return std::none_of(blockers.begin(), blockers.end(), [&](const Blocker& b) {
            return (wrecks || !b.obstacle->wreck) && shift > b.low && shift < b.high;
        });
    };
    // The line itself when it is clear; else the clear shift nearest to the
    // one already taken, so the driver stays on the side it chose.
    const auto clearShift = [&](bool wrecks, float& shift) {
        if (isFree(0, wrecks)) {
            shift = 0;
            return true;
        }
        float best = std::numeric_limits<float>::infinity();
        for (const Blocker& b : blockers) {
            for (const float edge : {b.low - 0.01f, b.high + 0.01f}) {
                const float cost = std::fabs(edge - offset_) + 0.01f * std::fabs(edge);
                if (cost < best && isFree(edge, wrecks)) {
                    best = cost;
                    shift = edge;
                }
            }
        }
        return best < std::numeric_limits<float>::infinity();
    };
    // Wrecks are steered round where there is room, else pushed aside:
    // waiting for them would wait for ever.
    float wanted = offset_;
    const bool found = clearShift(true, wanted) || clearShift(false, wanted);
    const float shift = kShiftRate * step;
    offset_ += std::clamp(wanted - offset_, -shift, shift);

    AvoidancePlan plan;
    plan.extraOffset = offset_;
    // Hold back behind the nearest car ahead in the way of the shift taken
    // while that shift does not clear it yet, or for good where nothing is clear.
    const RoadObstacle* inTheWay = nullptr;
    for (const Blocker& b : blockers) {
        const RoadObstacle& o = *b.obstacle;
        if (!o.wreck && o.gap > 0 && offset_ > b.low && offset_ < b.high && (!inTheWay || o.gap < inTheWay->gap))
            inTheWay = &o;
    }
    if (inTheWay) {
        const float keep = kFollowGap + kFollowTime * std::max(self.speed, 0.0f);
        const float clear = clearAhead(self, *inTheWay);
        if (!found || clear < keep) {
            // As fast as still stops in time behind it; nearer than the gap to
            // keep, slower than the car ahead until the gap is back.
            const float room = clear - keep;
            const float over = room > 0 ? std::sqrt(2 * std::max(self.braking, 1.0f) * room) : kFollowGain * room;
            plan.slow = true;
            plan.speed = std::max(0.0f, inTheWay->speed + over);
        }
    }
    waited_ = plan.slow && self.speed < kWalkingPace ? waited_ + step : 0;
    if (waited_ > kPatience) {
        waited_ = 0;
        pushing_ = kPushTime;
    }
    return plan;
}

}  // namespace velk

/*
 * Merges a mode request with the run options into one race description and derives handling mode,
 * driver level and tuning from it. For track, event and car, a non-empty request field wins over
 * the option. Laps, opponents, difficulty and tune are brought into range while merging, and
 * nothing here keeps state between calls.
 */
#include "engine/race/race_setup.h"

#include "engine/world/viewer_camera.h"

#include <algorithm>

namespace velk {

HandlingMode RaceDescription::handlingMode() const {
    if (kind == "drag") return HandlingMode::Drag;
    if (kind == "drift") return HandlingMode::Drift;
    return HandlingMode::Normal;
}

int RaceDescription::driverLevel() const {
    static constexpr int kLevels[3] = {2, 5, 8};
    return kLevels[std::clamp(difficulty, 0, 2)];
}

int RaceDescription::modeLevel() const { return std::clamp(difficulty, 0, 2); }

bool RaceDescription::tuned() const {
    if (handlingMode() == HandlingMode::Drag) return true;
    // Once present, the separate levels replace the single tune value altogether: eleven zeros
    // give false here even if tune is 2.
    if (hasLevels) return std::any_of(levels.begin(), levels.end(), [](std::int32_t l) { return l >= 1 && l <= 3; });
    return tune >= 1 && tune <= 3;
}

TuningInput RaceDescription::tuning() const {
    TuningInput input;
    if (hasLevels)
        input.levels = levels;
    else
        input.levels.fill(std::clamp(tune, 0, 3));
    return input;
}

int raceTrafficLevel(const std::string& kind, int explicitTraffic, const Settings& settings) {
    if (kind == "drift") return 0;
    if (explicitTraffic >= 0) return std::clamp(explicitTraffic, 0, 3);
    return settings.originalTraffic ? 1 : 0;
}

std::uint32_t raceSeed(std::uint32_t processId, std::uint32_t counter) { return processId * 31u + counter; }

RaceDescription describeRace(const app::ModeRequest& request, const RunOptions& options, const Settings& settings,
                             std::uint32_t seed) {
    RaceDescription d;
    d.track = trackNumberOf(request.track.empty() ? options.track : request.track);
    d.reverse = request.reverse;
    d.kind = request.event.empty() ? options.event : request.event;
    d.laps = std::max(1, options.laps);
    d.opponents = std::clamp(options.opponents, 0, 3);
    d.difficulty = std::clamp(options.difficulty, 0, 2);
    // Needs d.kind, so it must come after the kind is settled. A negative options.traffic counts
    // as not given.
    d.trafficLevel = raceTrafficLevel(d.kind, options.traffic, settings);
    d.car = request.car.empty() ? options.car : request.car;
    d.paint = options.paint;
    d.rim = options.rim;
    // A tune outside 0..3 falls back to 0 instead of the nearest limit, so 5 becomes 0, not 3.
    d.tune = options.tune >= 0 && options.tune <= 3 ? options.tune : 0;
    d.hasLevels = request.hasLevels;
    d.levels = request.levels;
    d.carParts = request.carParts;
    d.careerEvent = request.careerEvent;
    d.returnToMenu = request.returnToMenu;
    d.autodrive = options.autodrive;
    d.testpilot = options.testpilot;
    d.seed = seed;
    return d;
}

// The result points into types, so that vector must outlive it and must not be reallocated. An
// empty drivable accepts each non-traffic type. Fewer than count come back when the table runs
// out, and none for a count of zero or less.
std::vector<const VehicleParams*> chooseOpponents(const std::vector<VehicleParams>& types, int count,
                                                  bool dragRace,
                                                  const std::function<bool(const VehicleParams&)>& drivable) {
    if (dragRace) count = std::min(count, 3);
    std::vector<const VehicleParams*> chosen;
    for (const VehicleParams& type : types) {
        if (static_cast<int>(chosen.size()) >= count) break;
        if (type.usage == 2) continue;
        if (drivable && !drivable(type)) continue;
        chosen.push_back(&type);
    }
    return chosen;
}

}  // namespace velk

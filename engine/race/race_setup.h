#pragma once
// What a race is to be, worked out from the mode request, the command line and
// the settings before anything is loaded: the kind and its handling mode, the
// traffic level, the seed, the drivers' level and the opponents' cars.
#include "common/settings.h"
#include "engine/app/mode.h"
#include "engine/app/run_options.h"
#include "engine/data/car_tuning.h"
#include "engine/data/vehicle_params.h"
#include "engine/vehicle/car_physics.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velk {

struct RaceDescription {
    int track = 1001;
    bool reverse = false;
    std::string kind = "circuit";  // circuit, sprint, knockout, drag, drift
    int laps = 2;
    int opponents = 3;
    int difficulty = 1;            // 0..2
    int trafficLevel = 0;          // 0..3
    std::string car = "RX7";
    std::string paint;
    std::string rim;
    int tune = 0;                  // 0..3
    bool hasLevels = false;
    std::array<std::int32_t, 11> levels{};
    std::vector<std::pair<std::uint8_t, std::uint32_t>> carParts;
    bool careerEvent = false;
    bool returnToMenu = false;
    bool autodrive = false;
    bool testpilot = false;
    std::uint32_t seed = 0;

    bool pointToPoint() const { return kind == "sprint" || kind == "drag"; }
    bool knockOut() const { return kind == "knockout"; }
    HandlingMode handlingMode() const;
    // The computer drivers' level 0..9 for the difficulty 0..2: 2, 5, 8.
    int driverLevel() const;
    // The physics' level of the handling aids (drag and drift) for the difficulty.
    int modeLevel() const;
    // Whether the player's car gets the tuned physics block: performance
    // upgrades, or any drag race.
    bool tuned() const;
    TuningInput tuning() const;
};

// The traffic level: 0 in drift races; the explicit -traffic value limited to
// 0..3 when given; else the settings' traffic switch (on is level 1).
int raceTrafficLevel(const std::string& kind, int explicitTraffic, const Settings& settings);

// pid × 31 + counter, in unsigned arithmetic so that it wraps instead of overflowing.
std::uint32_t raceSeed(std::uint32_t processId, std::uint32_t counter);

// The description of a quick race from the command line or the menus.
RaceDescription describeRace(const app::ModeRequest& request, const RunOptions& options, const Settings& settings,
                             std::uint32_t seed);

// The opponents' cars: drivable car types (not traffic cars) in table order
// for which `drivable` holds, as many as asked for; a drag race has at most
// four cars in all.
std::vector<const VehicleParams*> chooseOpponents(const std::vector<VehicleParams>& types, int count,
                                                  bool dragRace,
                                                  const std::function<bool(const VehicleParams&)>& drivable);

}  // namespace velk

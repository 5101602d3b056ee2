#pragma once
// A career stage as a race: the stage the career describes turned into the
// race description and the grid's opponents, and the race's final order
// turned back into the career's stage results.
#include "engine/app/mode.h"
#include "engine/career/career.h"
#include "engine/race/race.h"
#include "engine/race/race_setup.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velk {

struct CareerRace {
    StageRace stage;
    std::vector<std::int32_t> opponentKeys;  // the participant key of each of the stage's opponents
};

// The stage to drive for a request; none unless the request is a career
// event and the career has an event under way.
std::optional<CareerRace> careerRaceOf(const app::ModeRequest& request, const Career* career);

// The quick race's description with the stage's track, direction, kind,
// laps, difficulty, traffic, the player's car and the performance levels.
RaceDescription careerRaceDescription(RaceDescription base, const StageRace& stage);

struct CareerGridCar {
    std::int32_t key = 0;
    std::string car;
    int level = 0;  // the computer driver's level 0..9
    std::vector<PresetPart> parts;  // the preset's parts for the car's looks
};

// The stage's opponents in order whose car can be driven; a drag race has at
// most four cars in all.
std::vector<CareerGridCar> careerGridOpponents(const CareerRace& race, bool dragRace,
                                               const std::function<bool(const std::string&)>& drivable);

// Every participant in its final order; keys[i] is the key of participant i
// (participants without a key are left out).
std::vector<StageResult> stageResultsOf(const std::vector<RaceParticipant>& participants, const std::vector<int>& order,
                                        const std::vector<std::int32_t>& keys);
std::vector<StageResult> stageResultsOf(const Race& race, const std::vector<std::int32_t>& keys);

}  // namespace velk

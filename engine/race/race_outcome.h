#pragma once
// A finished race as the results screens show it: every participant's final
// state, the final order and, when kept, each driver's statistics.
#include "engine/frontend/results_screens.h"
#include "engine/race/race.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velk {

// `keys[i]` is participant i's career key and `names[i]` the name to show
// (both may be shorter than the field: the race's own name and key 0 stand
// in); `playerDriftPoints` goes to participant 0 in drift races.
frontend::RaceOutcome raceOutcomeOf(const std::vector<RaceParticipant>& participants, const std::vector<int>& order,
                                    const std::vector<std::int32_t>& keys, const std::vector<std::string>& names,
                                    std::optional<long long> playerDriftPoints,
                                    std::vector<frontend::DriverStatistics> statistics);

}  // namespace velk

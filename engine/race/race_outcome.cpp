/*
 * Builds the record behind the results screens in two passes: first one entry per participant in
 * grid order, then the places, written back into those entries from the finishing order.
 */
#include "engine/race/race_outcome.h"

namespace velk {

frontend::RaceOutcome raceOutcomeOf(const std::vector<RaceParticipant>& participants, const std::vector<int>& order,
                                    const std::vector<std::int32_t>& keys, const std::vector<std::string>& names,
                                    std::optional<long long> playerDriftPoints,
                                    std::vector<frontend::DriverStatistics> statistics) {
    frontend::RaceOutcome outcome;
    for (std::size_t i = 0; i < participants.size(); ++i) {
        const RaceParticipant& p = participants[i];
        frontend::ResultEntry e;
        // A name that is missing or empty falls back to the race's own.
        e.name = i < names.size() && !names[i].empty() ? names[i] : p.name;
        e.key = i < keys.size() ? keys[i] : 0;
        e.finished = p.finished();
        e.knockedOut = p.knockedOut;
        e.droppedOut = p.droppedOut;
        e.dropOutReason = p.dropOutReason;
        e.time = e.finished ? static_cast<double>(p.finishTime) : 0.0;
        if (i == 0) e.driftPoints = playerDriftPoints;
        outcome.participants.push_back(std::move(e));
    }
    // Places follow the final order; an index outside the field is dropped.
    for (int index : order) {
        if (index < 0 || static_cast<std::size_t>(index) >= participants.size()) continue;
        outcome.order.push_back(index);
        // Places count from 1 and skip dropped indices: with two participants, the order {1, 7, 0}
        // gives participant 1 place 1 and participant 0 place 2.
        outcome.participants[static_cast<std::size_t>(index)].finalPlace = static_cast<int>(outcome.order.size());
    }
    // An empty or partial list would not line up with the participants by index, so it is left out
    // whole.
    if (statistics.size() == participants.size()) outcome.statistics = std::move(statistics);
    return outcome;
}

}  // namespace velk

/*
 * Carries a stage from the career into a race and the final order back again. Keys tie the two
 * ends together: careerRaceOf() gives each opponent one, careerGridOpponents() hands it on with
 * the car, and stageResultsOf() looks it up by participant index, so the key list it gets must
 * follow the race's participant order.
 */
#include "engine/race/race_career.h"

#include <algorithm>

namespace velk {

std::optional<CareerRace> careerRaceOf(const app::ModeRequest& request, const Career* career) {
    if (!request.careerEvent || !career || !career->currentEvent) return std::nullopt;
    CareerRace race;
    race.stage = career->stageRace();
    const std::vector<Participant>& participants = career->currentEvent->participants;
    // Opponent i takes the key at i + 1, as entry 0 is passed over. With 3 participants and 3
    // opponents the third gets kFirstOpponentKey + 2.
    for (std::size_t i = 0; i < race.stage.opponents.size(); ++i)
        race.opponentKeys.push_back(i + 1 < participants.size()
                                        ? participants[i + 1].key
                                        : kFirstOpponentKey + static_cast<std::int32_t>(i));
    return race;
}

RaceDescription careerRaceDescription(RaceDescription base, const StageRace& stage) {
    base.track = stage.track;
    base.reverse = stage.reverse;
    base.kind = stage.kind;
    base.laps = std::max(1, stage.laps);
    base.difficulty = std::clamp(stage.difficulty, 0, 2);
    // The event sets the traffic; the command line's -traffic does not apply.
    base.trafficLevel = stage.kind == "drift" ? 0 : std::clamp(stage.trafficLevel, 0, 3);
    // An empty name keeps the base's car.
    if (!stage.playerCar.empty()) base.car = stage.playerCar;
    base.levels = stage.levels;
    base.opponents = static_cast<int>(stage.opponents.size());
    base.careerEvent = true;
    return base;
}

std::vector<CareerGridCar> careerGridOpponents(const CareerRace& race, bool dragRace,
                                               const std::function<bool(const std::string&)>& drivable) {
    const std::size_t limit = dragRace ? 3 : race.stage.opponents.size();
    std::vector<CareerGridCar> grid;
    // The limit counts cars taken, so a drag race moves on past a car that can't be driven.
    for (std::size_t i = 0; i < race.stage.opponents.size() && grid.size() < limit; ++i) {
        const StageOpponent& o = race.stage.opponents[i];
        if (drivable && !drivable(o.car)) continue;
        // Looked up by the stage's index, not the grid slot, so a skipped car doesn't shift the
        // keys after it.
        const std::int32_t key =
            i < race.opponentKeys.size() ? race.opponentKeys[i] : kFirstOpponentKey + static_cast<std::int32_t>(i);
        grid.push_back({key, o.car, std::clamp(o.skill, 0, 9), o.parts});
    }
    return grid;
}

std::vector<StageResult> stageResultsOf(const std::vector<RaceParticipant>& participants, const std::vector<int>& order,
                                        const std::vector<std::int32_t>& keys) {
    std::vector<StageResult> results;
    for (int index : order) {
        const auto i = static_cast<std::size_t>(index);
        if (index < 0 || i >= keys.size() || i >= participants.size()) continue;
        const RaceParticipant& p = participants[i];
        StageResult r;
        r.key = keys[static_cast<std::size_t>(index)];
        // Places count the results kept: for order {2, 0, 1} and two keys, participant 2 is left
        // out and participant 0 gets place 1.
        r.place = static_cast<std::int32_t>(results.size()) + 1;
        r.finished = p.finished();
        r.time = r.finished ? static_cast<double>(p.finishTime) : 0.0;
        results.push_back(r);
    }
    return results;
}

}  // namespace velk

namespace velk {

std::vector<StageResult> stageResultsOf(const Race& race, const std::vector<std::int32_t>& keys) {
    return stageResultsOf(race.participants(), race.finishOrder(), keys);
}

}  // namespace velk

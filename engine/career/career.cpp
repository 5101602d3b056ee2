/*
 * Drives one career event from its start to its payout. `startEvent` copies the event into
 * `currentEvent`, and the stage request, the stage race and the recorded results then work on that
 * copy at its current stage index. Points, standings and the won checks are computed on demand
 * from the stored result lists, so clearing a list is enough to undo a stage. `finishEvent` comes
 * last: it judges the run, books status and cash, drops the run and saves. Without a current event
 * the steps that need one throw, while the scoring queries return 0, false or an empty table.
 */
#include "engine/career/career.h"

#include "common/log.h"
#include "common/platform.h"
#include "engine/movie/movie_request.h"

#include <algorithm>
#include <stdexcept>

namespace velk {
namespace {

// The pointer leads into `results`, so it dies when that list is cleared or reassigned. A
// participant without an entry gives null, which callers treat as not having driven the stage.
const StageResult* entryOf(const std::vector<StageResult>& results, std::int32_t key) {
    for (const StageResult& r : results)
        if (r.key == key) return &r;
    return nullptr;
}

// Clamps before the cast, so a negative value cannot turn into a huge index: -1 gives 0 and 7
// gives 2.
std::size_t difficultyIndex(std::int32_t difficulty) { return static_cast<std::size_t>(std::clamp(difficulty, 0, 2)); }

// Whether the player won one stage's results of an event.
bool playerWonStage(const CareerEvent& event, std::int32_t difficulty, const std::vector<StageResult>& results) {
    const StageResult* player = entryOf(results, kPlayerKey);
    if (player == nullptr || !player->finished) return false;
    // A time trial ignores the place and compares times strictly: with a target of 90 s, 89.99
    // wins and 90.00 loses. A time of 0 means no valid run and must not count as the fastest one.
    if (event.type == kEventTypeTimeTrial)
        return player->time > 0 && player->time < static_cast<double>(event.targetTime[difficultyIndex(difficulty)]);
    return player->place == 1;
}

}  // namespace

std::int32_t placePoints(std::int32_t place) {
    // Anything below 2 scores as first place, so only places from 5 on fall through to 0.
    if (place <= 1) return 8;
    if (place == 2) return 6;
    if (place == 3) return 4;
    if (place == 4) return 2;
    return 0;
}

Career::Career(CareerState initial, std::vector<Preset> presetList, RunOptions options)
    : state(std::move(initial)), presets(std::move(presetList)), options_(std::move(options)) {}

std::string Career::playerName() const {
    if (profiles && !profiles->current().empty()) return profiles->current();
    return "Player";
}

bool Career::save() {
    // A profile store takes over saving completely; `savePath` and `saveBlocked` matter only
    // without one.
    if (profiles) return profiles->saveCareer(state);
    // With neither a started career nor garage content there is nothing to keep, so no empty save
    // file is created.
    if (savePath.empty() || !(state.active || !state.garage.empty())) return false;
    if (saveBlocked) {
        logLine("Karriere: %s bleibt unangetastet, nicht gespeichert", savePath.c_str());
        return false;
    }
    const bool ok = platform::replaceFileAtomically(savePath, state.toText());
    logLine("Karriere: %s %s", ok ? "gespeichert in" : "nicht schreibbar:", savePath.c_str());
    return ok;
}

const Participant* Career::participant(std::int32_t key) const {
    if (!currentEvent) return nullptr;
    for (const Participant& p : currentEvent->participants)
        if (p.key == key) return &p;
    return nullptr;
}

app::ModeRequest Career::startEvent(std::uint32_t number, std::int32_t difficulty) {
    // Rejecting events without stages here is what lets `stageRequest` and `stageRace` index the
    // stage list at 0 without a check.
    const CareerEvent* event = state.findEvent(number);
    if (event == nullptr || event->stages.empty())
        throw std::runtime_error("Unknown career event " + std::to_string(number));

    state.difficulty = std::clamp(difficulty, 0, 2);
    CareerEventRun run;
    // Has to be read before the status becomes entered; `finishEvent` needs the old value to let
    // an earlier win survive a loss.
    run.statusBefore = state.statusOf(number);
    state.setStatus(number, kStatusEntered);
    countedAsWon_ = false;

    // The player goes in first: other methods take the player's car from `front()`, start their
    // opponent loops at 1, and the tie rule in `standings` depends on it.
    run.participants.push_back({kPlayerKey, playerName(), state.car, 0});
    if (event->type != kEventTypeTimeTrial) {
        for (std::size_t n = 0; n < event->opponents.size(); ++n) {
            const EventOpponent& o = event->opponents[n];
            const Preset* preset = findPreset(presets, o.presetKey);
            // An opponent whose preset is unknown drives the player's car type, and one without a
            // name is shown under the name of the car.
            const std::string car = preset != nullptr ? preset->carType : state.car;
            // The key encodes the index in the event's opponent list, so the third opponent gets
            // 102 and `stageRace` gets back to index 2 by subtracting 100.
            run.participants.push_back(
                {kFirstOpponentKey + static_cast<std::int32_t>(n), o.name.empty() ? car : o.name, car, o.presetKey});
        }
    }
    run.event = *event;
    run.difficulty = state.difficulty;
    // One empty list per stage up front, so results can be stored by stage index and stages not
    // yet driven score 0.
    run.results.assign(event->stages.size(), {});
    currentEvent = std::move(run);
    return stageRequest();
}

app::ModeRequest Career::stageRequest() const {
    if (!currentEvent) throw std::logic_error("Karriere: kein Event unterwegs");
    const CareerEventRun& run = *currentEvent;
    const EventStage& stage = run.event.stages[static_cast<std::size_t>(run.stage)];

    app::ModeRequest request = app::plainRequest("race");
    request.track = std::to_string(stage.track);
    request.reverse = stage.reverse;
    request.returnToMenu = true;
    request.event = raceKindName(run.event.type);
    request.car = run.participants.front().car;
    request.levels = state.levels;
    request.careerEvent = true;
    // The garage parts belong to the car in the career state. The run keeps the car it was started
    // with, so the parts are passed on only while both are still the same.
    if (request.car == state.car) request.carParts = state.garage.parts;

    logLine("Karriere: Event %u, Etappe %d von %d, Strecke %d%s, %s, %d Runde(n), %u Gegner, Schwierigkeit %d",
            run.event.number, run.stage + 1, static_cast<int>(run.event.stages.size()), stage.track,
            stage.reverse ? " rückwärts" : "", request.event.c_str(), stage.laps,
            static_cast<unsigned>(run.participants.size() - 1), run.difficulty);
    for (std::size_t i = 1; i < run.participants.size(); ++i) {
        const Participant& p = run.participants[i];
        const Preset* preset = findPreset(presets, p.presetKey);
        logLine("Karriere: Gegner %s fährt %s (Preset %s)", p.name.c_str(), p.car.c_str(),
                preset != nullptr ? preset->name.c_str() : "unbekannt");
    }
    return request;
}

StageRace Career::stageRace() const {
    if (!currentEvent) throw std::logic_error("Karriere: kein Event unterwegs");
    const CareerEventRun& run = *currentEvent;
    const CareerEvent& e = run.event;
    const EventStage& stage = e.stages[static_cast<std::size_t>(run.stage)];
    const std::size_t d = difficultyIndex(run.difficulty);

    StageRace race;
    race.track = stage.track;
    race.reverse = stage.reverse;
    // A drag race has one lap whatever the data says; other types get at least one, so a stored 0
    // becomes 1.
    race.laps = e.type == kEventTypeDrag ? 1 : std::max<std::int32_t>(stage.laps, 1);
    race.difficulty = run.difficulty;
    race.eventType = e.type;
    race.kind = raceKindName(e.type);
    race.timeTrial = e.type == kEventTypeTimeTrial;
    race.targetTime = e.targetTime[d];
    race.playerCar = run.participants.front().car;
    for (std::size_t i = 1; i < run.participants.size(); ++i) {
        const Participant& p = run.participants[i];
        const EventOpponent& o = e.opponents[static_cast<std::size_t>(p.key - kFirstOpponentKey)];
        StageOpponent opponent;
        opponent.name = p.name;
        opponent.car = p.car;
        // A skill outside 0..9 falls back to 0 instead of being clamped: 12 gives 0, not 9.
        opponent.skill = o.skill[d] >= 0 && o.skill[d] <= 9 ? o.skill[d] : 0;
        if (const Preset* preset = findPreset(presets, p.presetKey)) opponent.parts = preset->parts;
        race.opponents.push_back(std::move(opponent));
    }
    // Levels outside 1..3 mean no traffic, and drift events get none even with a valid level.
    const bool trafficInRange = e.trafficLevel >= 1 && e.trafficLevel <= 3;
    race.trafficLevel = trafficInRange && e.type != kEventTypeDrift ? static_cast<std::int32_t>(e.trafficLevel) : 0;
    race.value300 = e.raceValue300;
    race.value316 = e.raceValues316[d];
    race.levels = state.levels;
    return race;
}

void Career::recordStageResult(const std::vector<StageResult>& results) {
    if (!currentEvent) throw std::logic_error("Karriere: kein Event unterwegs");
    CareerEventRun& run = *currentEvent;
    const CareerEvent& e = run.event;
    std::vector<StageResult> list = results;

    const bool testType = e.type == kEventTypeDrag || e.type == kEventTypeDrift || e.type == kEventTypeTimeTrial;
    // The test switch acts only in an automatic career, only on drag, drift and time trial stages,
    // and only when the player did not win anyway. A real win keeps its driven result.
    if (options_.autocareer >= 1 && options_.testpilot && testType && !playerWonStage(e, run.difficulty, list)) {
        const StageResult* player = entryOf(list, kPlayerKey);
        // A copy, because `list` is replaced below while the driven time is still needed. It also
        // covers a player without an entry.
        const StageResult driven = player != nullptr ? *player : StageResult{kPlayerKey, 0, false, 0};
        logLine("Autocareer: Etappe %d von Event %u als Sieg gewertet (gefahren: Platz %d, %.1f s%s)", run.stage + 1,
                e.number, driven.place, driven.time, driven.finished ? "" : ", nicht im Ziel");
        std::vector<StageResult> others;
        for (const StageResult& r : list)
            if (r.key != kPlayerKey) others.push_back(r);
        // Closes the gap the player leaves while keeping the opponents' order. If the player was
        // third behind A and B and ahead of C, the new order is player 1, A 2, B 3, C 4.
        std::stable_sort(others.begin(), others.end(),
                         [](const StageResult& a, const StageResult& b) { return a.place < b.place; });
        // The win check for time trials is strict, so the time is set just under the target: 90 s
        // becomes 89.99. Other types are judged by place and keep the driven time.
        const double time = e.type == kEventTypeTimeTrial
                                ? static_cast<double>(e.targetTime[difficultyIndex(run.difficulty)]) - 0.01
                                : driven.time;
        list = {StageResult{kPlayerKey, 1, true, time}};
        for (StageResult r : others) {
            r.place = static_cast<std::int32_t>(list.size()) + 1;
            list.push_back(r);
        }
        countedAsWon_ = true;
    }

    // Stored before the loop, since `stagePoints` and `totalPoints` read from `run.results`; the
    // logged totals therefore include this stage. Recording a stage again replaces its list.
    run.results[static_cast<std::size_t>(run.stage)] = list;
    for (const StageResult& r : list) {
        const Participant* p = participant(r.key);
        logLine("Karriere: Platz %d %s (%s)%s, Punkte %d, gesamt %d", r.place, p ? p->name.c_str() : "?",
                p ? p->car.c_str() : "?", r.finished ? "" : ", nicht im Ziel", stagePoints(r.key, run.stage),
                totalPoints(r.key));
    }
}

bool Career::nextStage() {
    // The check looks at the stage just driven, so it must run before the index moves on.
    if (!hasFurtherStage()) return false;
    ++currentEvent->stage;
    return true;
}

bool Career::hasFurtherStage() const {
    if (!currentEvent) return false;
    const CareerEventRun& run = *currentEvent;
    if (static_cast<std::size_t>(run.stage) + 1 >= run.event.stages.size()) return false;
    // A player who dropped out, or whose result was cleared by `retryStage`, cannot go on even if
    // stages remain.
    const StageResult* player = entryOf(run.results[static_cast<std::size_t>(run.stage)], kPlayerKey);
    return player != nullptr && player->finished;
}

void Career::retryStage() {
    if (currentEvent) currentEvent->results[static_cast<std::size_t>(currentEvent->stage)].clear();
}

void Career::restartEvent() {
    if (!currentEvent) return;
    // The lists are emptied but not removed, so there is still one per stage. Participants,
    // difficulty and the earlier status carry over into the new attempt.
    for (auto& results : currentEvent->results) results.clear();
    currentEvent->stage = 0;
}

std::int32_t Career::stagePoints(std::int32_t key, std::int32_t stage) const {
    if (!currentEvent || stage < 0 || static_cast<std::size_t>(stage) >= currentEvent->results.size()) return 0;
    const StageResult* r = entryOf(currentEvent->results[static_cast<std::size_t>(stage)], key);
    return r != nullptr ? placePoints(r->place) : 0;
}

std::int32_t Career::totalPoints(std::int32_t key) const {
    if (!currentEvent) return 0;
    std::int32_t total = 0;
    // Stages without results add 0, so this works in the middle of an event: first and then third
    // place give 8 + 4 = 12.
    for (std::size_t s = 0; s < currentEvent->results.size(); ++s) total += stagePoints(key, static_cast<std::int32_t>(s));
    return total;
}

std::vector<Standing> Career::standings() const {
    std::vector<Standing> table;
    if (!currentEvent) return table;
    for (const Participant& p : currentEvent->participants) table.push_back({p.key, totalPoints(p.key)});
    // The stable sort keeps participant order on equal points, which puts the player ahead of tied
    // opponents. With 12 points each, the player leads the table and wins the tournament.
    std::stable_sort(table.begin(), table.end(), [](const Standing& a, const Standing& b) { return a.points > b.points; });
    return table;
}

bool Career::stageWon(std::int32_t stage) const {
    if (!currentEvent || stage < 0 || static_cast<std::size_t>(stage) >= currentEvent->results.size()) return false;
    return playerWonStage(currentEvent->event, currentEvent->difficulty,
                          currentEvent->results[static_cast<std::size_t>(stage)]);
}

bool Career::eventWon() const {
    if (!currentEvent) return false;
    const CareerEventRun& run = *currentEvent;
    // Finishing each stage is required for any kind of win, so an event left early is lost however
    // many points were scored. It also ensures that the place check below finds a player entry.
    for (const auto& results : run.results) {
        const StageResult* player = entryOf(results, kPlayerKey);
        if (player == nullptr || !player->finished) return false;
    }
    if (run.event.category == kEventCategoryTournament) {
        const std::vector<Standing> table = standings();
        return !table.empty() && table.front().key == kPlayerKey;
    }
    if (run.event.type == kEventTypeTimeTrial) return stageWon(run.stage);
    for (const auto& results : run.results)
        if (entryOf(results, kPlayerKey)->place != 1) return false;
    return true;
}

app::ModeRequest Career::finishEvent() {
    if (!currentEvent) throw std::logic_error("Karriere: kein Event unterwegs");
    const bool wonEvent = eventWon();
    // Event, difficulty and earlier status are copied out because `currentEvent.reset()` destroys
    // the originals, while the log, the automatic step and the movie choice still need them.
    const CareerEvent event = currentEvent->event;
    const std::int32_t difficulty = currentEvent->difficulty;
    const std::uint8_t before = currentEvent->statusBefore;
    if (wonEvent) {
        state.setStatus(event.number, kStatusWon);
        const float reward = event.cash[difficultyIndex(difficulty)];
        state.cash += reward;
        state.earned += reward;
    } else {
        // Driving a won event again (-event-id) and losing it keeps the win.
        state.setStatus(event.number, before == kStatusWon ? kStatusWon : kStatusLost);
    }
    currentEvent.reset();
    logLine("Karriere: Event %u %s, Bargeld %.0f", event.number, wonEvent ? "gewonnen" : "verloren",
            static_cast<double>(state.cash));
    // Runs after status and cash are booked, so the save holds the outcome. Its result is not
    // checked: a failed write does not stop the flow to the next request.
    save();

    if (automaticRun()) return automaticStep(wonEvent, event);
    app::ModeRequest menu = app::plainRequest("menu");
    menu.openCareer = true;
    const std::string& movie = wonEvent ? event.movieWon : event.movieLost;
    std::vector<std::string> names;
    if (!movie.empty()) names.push_back(movie);
    return app::buildMovieRequest(options_.dataFolder, names, menu);
}

app::ModeRequest Career::automaticContinuation() {
    // `nextStage` has already advanced the index when `stageRequest` reads it. A player who did
    // not finish lands in `finishEvent`, where the event counts as lost.
    if (nextStage()) return stageRequest();
    return finishEvent();
}

// Event number 0 is a valid choice, so a negative `eventId` is what stands for none.
bool Career::automaticRun() const { return options_.eventId >= 0 || options_.autocareer >= 1; }

}  // namespace velk

#pragma once
// The career of one run: its state and save file or profile store, the event
// being driven stage by stage, and the automatic career of -event-id and
// -autocareer. The race session takes a stage's race from `stageRace` and
// hands the outcome back through `recordStageResult`; the results screens
// ask for `nextStage`, `retryStage`, `restartEvent` or `finishEvent`.
#include "engine/app/mode.h"
#include "engine/app/run_options.h"
#include "engine/career/career_state.h"
#include "engine/career/profile_store.h"
#include "engine/data/opponent_presets.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velk {

inline constexpr std::int32_t kPlayerKey = 0;
inline constexpr std::int32_t kFirstOpponentKey = 100;

struct Participant {
    std::int32_t key = 0;  // 0 the player, 100 + n the event's n-th opponent
    std::string name;
    std::string car;
    std::uint32_t presetKey = 0;  // 0 for the player
};

// One participant's result of one stage, as the race reports it.
struct StageResult {
    std::int32_t key = 0;
    std::int32_t place = 0;  // from 1
    bool finished = false;   // crossed the finish and did not drop out
    double time = 0;         // seconds; 0 when not finished
};

struct CareerEventRun {
    CareerEvent event;
    std::int32_t difficulty = 1;
    std::vector<Participant> participants;       // the player first
    std::vector<std::vector<StageResult>> results;  // one list per stage
    std::int32_t stage = 0;
    std::uint8_t statusBefore = 0;  // a won event stays won when driven again and lost
};

// An opponent of a career stage as the race builds it.
struct StageOpponent {
    std::string name;
    std::string car;
    std::int32_t skill = 0;          // 0..9
    std::vector<PresetPart> parts;   // the preset's parts; empty without a preset
};

// What the race session takes from the career for a request with careerEvent.
struct StageRace {
    std::int32_t track = 0;
    bool reverse = false;
    std::int32_t laps = 1;
    std::int32_t difficulty = 1;
    std::uint32_t eventType = 0;
    std::string kind;  // race kind name: "drag", "sprint", "drift", "knockout", "circuit"
    bool timeTrial = false;
    float targetTime = 0;  // time trials: the time to beat
    std::string playerCar;
    std::vector<StageOpponent> opponents;
    std::int32_t trafficLevel = 0;  // 0..3
    float value300 = 0;
    float value316 = 0;
    std::array<std::int32_t, kPerformanceLevelCount> levels{};
};

// Where a standings entry stands after the stages driven so far.
struct Standing {
    std::int32_t key = 0;
    std::int32_t points = 0;
};

// Points of a place in a stage: 8, 6, 4, 2, then 0.
std::int32_t placePoints(std::int32_t place);

class Career {
public:
    Career() = default;
    Career(CareerState state, std::vector<Preset> presets, RunOptions options);
    virtual ~Career() = default;
    Career(Career&&) = default;
    Career& operator=(Career&&) = default;

    CareerState state;
    std::vector<Preset> presets;
    std::string savePath;
    std::unique_ptr<ProfileStore> profiles;
    std::optional<CareerEventRun> currentEvent;

    // The current profile's name, or "Player".
    std::string playerName() const;
    // Writes the state to the profile or the save file; false when nothing
    // could be written (or nothing is to be saved).
    bool save();

    // Progression of one event.
    app::ModeRequest startEvent(std::uint32_t number, std::int32_t difficulty);
    app::ModeRequest stageRequest() const;
    StageRace stageRace() const;
    void recordStageResult(const std::vector<StageResult>& results);
    bool nextStage();
    void retryStage();
    void restartEvent();
    app::ModeRequest finishEvent();

    // Scoring of the current event (for the results screens).
    bool stageWon(std::int32_t stage) const;
    bool eventWon() const;
    bool hasFurtherStage() const;
    bool countedAsWon() const { return countedAsWon_; }
    std::int32_t stagePoints(std::int32_t key, std::int32_t stage) const;
    std::int32_t totalPoints(std::int32_t key) const;
    std::vector<Standing> standings() const;
    const Participant* participant(std::int32_t key) const;

    // The automatic run's choice after a stage has been recorded: the next
    // stage while the player can go on (a tournament is driven to its end),
    // else the end of the event.
    app::ModeRequest automaticContinuation();

    // The first request of an automatic run ("quit" when there is nothing
    // to play).
    virtual app::ModeRequest firstAutomaticRequest();

    // The automatic career's counters.
    std::int32_t driven = 0;
    std::int32_t won = 0;
    std::int32_t wonByTestSwitch = 0;
    std::int32_t lost = 0;
    std::uint32_t lastLostEvent = 0;

    // A save that exists but could not be read is never written over in this
    // run (when it could not be copied aside).
    bool saveBlocked = false;

private:
    app::ModeRequest automaticStep(bool eventWasWon, const CareerEvent& event);
    app::ModeRequest chooseNextAutomaticEvent();
    app::ModeRequest endAutomaticRun(const char* reason);
    bool automaticRun() const;

    RunOptions options_;
    bool countedAsWon_ = false;
};

// Loads the career data of the game folder and the save file or profile
// store the run options choose; none when the data cannot be read.
std::unique_ptr<Career> createCareer(const RunOptions& options, const std::string& programFolder);

}  // namespace velk

#pragma once
// The rules of one race, apart from drawing and input: the route, the timing
// lines from the track's markers, the starting grid, the countdown, every
// participant's progress, laps, splits and place, wrong way, resets,
// knock-outs, drop-outs and finishing. The race world calls `update` once per
// frame with the state of every participant and hands the events on.
#include "engine/data/track_routes.h"
#include "engine/race/race_events.h"
#include "engine/race/race_zones.h"
#include "engine/race/route.h"
#include "engine/world/ground_source.h"
#include "engine/world/vec3.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velk {

struct RaceOptions {
    int laps = 1;                // 1 for point-to-point races and when <= 0
    bool reverse = false;
    bool pointToPoint = false;   // sprint and drag
    int finishMarker = 0;        // index of the finish (and backward start) marker
    float countdownStep = 0.9f;  // seconds per countdown number
    bool resetZones = true;      // zones of kinds 2 and 3 reset cars
    bool knockOut = false;
};

enum class RaceState : int { Created = 0, Countdown = 1, Running = 2, Over = 3 };

// Handed to `update` for each participant, in participant order.
struct ParticipantState {
    Vec3 position;
    Vec3 forward{1, 0, 0};  // unit vector of the car's nose
    Vec3 velocity;
};

struct RaceParticipant {
    std::string name;
    int tag = 0;                 // the caller's value
    int laps = 0;                // goes down when the finish line is crossed backwards
    int lapsCompleted = 0;       // highest lap count reached
    int checkpoint = 0;          // last timing line passed, as line + laps * 5
    int bestCheckpoint = 0;
    float progress = 0;          // percent of the route
    float previousProgress = 0;
    float totalProgress = 0;     // laps + (progress past the finish line) / 100
    int place = 0;               // 1 = leading
    bool done = false;           // finished, knocked out or dropped out
    bool knockedOut = false;
    bool newLap = false;         // a lap was completed in the last update
    int finalPlace = 0;
    float finishTime = 0;
    bool droppedOut = false;
    int dropOutReason = 0;       // the reason given to dropOut (kDropOutEngine, ...)
    float lapStart = 0;
    std::vector<float> lapTimes;
    float bestLap = 0;           // 0 until a lap is completed
    std::vector<float> splitTimes;
    bool wrongWay = false;
    RouteQuery route;            // the last route query

    bool finished() const { return done && !knockedOut && !droppedOut; }
};

// A place on the starting grid (heading in radians about z, 0 = +x).
struct GridSlot {
    Vec3 position;
    float heading = 0;
};

class Race {
public:
    // Builds the route for the race direction and the timing lines. `track`
    // and `ground` must outlive the race.
    Race(const RouteNetwork& track, const RaceOptions& options, const GroundSource& ground);

    // Only before `start`: "Race: Teilnehmer nur vor dem Start eintragen".
    int addParticipant(std::string name, int tag);
    std::vector<GridSlot> startingGrid(int count) const;
    // Begins the countdown; a second call throws "Race: start() nur einmal".
    void start();
    // One frame: `states` holds one entry per participant, else
    // "Race::update: N Zustände für M Teilnehmer" (invalid argument).
    void update(float dt, std::span<const ParticipantState> states);
    // Puts a participant back on the route (or at `position`). Refused (false,
    // no event) outside the running race, within 2 s of its last reset, and
    // when no place on the route qualifies.
    bool requestReset(int index, std::optional<Vec3> position = std::nullopt);
    // Ends a participant's race with a reason (kDropOutEngine for engine
    // damage); false when it is not running or already done.
    bool dropOut(int index, int reason);
    std::vector<RaceEvent> takeEvents();

    RaceState state() const { return state_; }
    int countdownValue() const { return countdown_; }
    float clock() const { return clock_; }
    float raceTime() const { return raceTime_; }
    const RaceOptions& options() const { return options_; }
    const Route& route() const { return route_; }
    const std::vector<RaceZone>& zones() const { return zones_; }
    // Route positions in percent (0..100); start and finish index into them.
    const std::vector<float>& timingLines() const { return lines_; }
    int startLine() const { return startLine_; }
    int finishLine() const { return finishLine_; }
    const std::vector<RaceParticipant>& participants() const { return participants_; }
    const RaceParticipant& participant(int index) const;
    int droppedCount() const { return dropped_; }
    // Participant indices by place, leader first.
    std::vector<int> finishOrder() const;

private:
    void buildTimingLines(const RouteNetwork& track);
    void advanceCountdown(float dt);
    void updateParticipant(int index, const ParticipantState& state);
    void updateTiming(int index);
    void setLapBase(int index);
    void completeLap(int index);
    void updateWrongWay(int index, const ParticipantState& state);
    enum class ZoneVerdict { None, RightWay, KeepFlag };
    ZoneVerdict zoneCheck(int index, const ParticipantState& state, float& dirX, float& dirY);
    std::optional<GridSlot> routeReset(float x, float y) const;
    bool insideResetZone(float x, float y) const;
    void applyReset(int index, const GridSlot& slot, int kind);
    void rankParticipants();
    void knockOuts();
    void finishers();
    int highestFreePlace() const;
    int lowestFreePlace() const;
    std::optional<float> groundHeight(float x, float y, float fromZ) const;
    void addEvent(RaceEventType type, int participant, int value, float time);
    void checkIndex(int index) const;

    RaceOptions options_;
    const RouteNetwork& track_;
    const GroundSource& ground_;
    Route route_;
    std::vector<RaceZone> zones_;
    std::vector<float> lines_;
    int startLine_ = 0;
    int finishLine_ = 0;
    std::vector<RaceParticipant> participants_;
    std::vector<RouteTracker> trackers_;
    std::vector<float> lastReset_;
    std::vector<bool> seen_;
    std::vector<bool> lapBaseSet_;
    std::vector<Vec3> lastPosition_;
    RaceState state_ = RaceState::Created;
    float clock_ = 0;
    float raceTime_ = 0;
    int countdown_ = 3;
    int dropped_ = 0;
    std::vector<RaceEvent> events_;
};

}  // namespace velk

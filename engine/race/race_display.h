#pragma once
// The in-race display: which package of the in-game bundle a race plays, the
// race's values written into that package's named objects, groups of objects
// shown and hidden with the race state, scripts started on the changes, time
// templates, and the cars as dots on the track map.
#include "engine/frontend/package_player.h"
#include "engine/race/race.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velk {

class RaceWorld;

inline constexpr const char* kSingleRaceDisplay = "HUD_SingleRace.fng";
inline constexpr const char* kDriftDisplay = "HUD_Drift.fng";
inline constexpr const char* kDragDisplay = "drag_HUD_test.fng";
inline constexpr const char* kMapPlaceholder = "track_map_placeholder";
inline constexpr int kTimeUnitsPerSecond = 4000;
// Leader board and tachometer marks are looked up up to this number.
inline constexpr int kMaxNumberedObjects = 16;

// The package of a race kind; every kind but drift and drag races on the
// single-race display.
const char* displayPackageFor(std::string_view kind);

// The race kind's package among the in-game bundle's; a missing one logs
// "INGAMEB.BUN: <name> fehlt" and falls back to the single-race display.
// Null when that is missing too.
const frontend::FEngPackage* chooseDisplayPackage(const std::vector<frontend::FEngPackage>& packages,
                                                  std::string_view kind);
// The track map's texture name: "TRACK" + track number + "_MAP".
std::string trackMapName(int track);
// The line logged once the display is loaded.
std::string displayLoadedLine(unsigned textures, unsigned fonts, bool map);

// A time in units of 1/4000 s in its template: "00h:00:00" from an hour,
// "00:00:00" from a minute, " 0:00:00" below. `dashes` writes a zero time as
// the empty template "    0:--"; `plus` marks a non-negative time with "+"
// (split differences). Hours stop at 99h:59:59; a sign that would overwrite a
// digit goes in front instead.
std::string formatDisplayTime(std::int64_t units, bool dashes = false, bool plus = false);
std::int64_t displayTimeUnits(float seconds);

// Groups of objects shown together.
enum class DisplayGroup : int {
    tachometer, speed, position, laps, wrongWay, raceOver, frame, map, splits, leaderBoard, drift, drag, count
};
inline constexpr int kDisplayGroupCount = static_cast<int>(DisplayGroup::count);

struct LeaderEntry {
    std::string name;
    long long score = 0;
};

// A car on the map, placed in the map's square (0..1 each way, y down).
struct MapDot {
    float x = 0, y = 0;
    bool player = false;
};

// What the display shows in one frame, taken from the race.
struct DisplayInput {
    std::string kind = "circuit";
    RaceState state = RaceState::Countdown;
    int countdown = 3;
    int place = 1, racers = 1;
    int lapsCounted = 0;
    int laps = 0;  // 0: the race has no lap count
    float raceTime = 0;
    float lapTime = 0;          // of the running lap
    float lastLapTime = 0;      // of the last lap completed
    float sinceLap = -1;        // seconds since a lap was completed; < 0 none yet
    float bestLap = 0;          // 0 until a lap is completed
    float split = 0;            // last split against the best, seconds
    float sinceSplit = -1;      // seconds since a split line; < 0 none yet
    bool wrongWay = false;
    int wrongWayCount = 0;      // off-route warning 3, 2, 1, else 0
    bool done = false;
    float speedKmh = 0;
    int gear = 0;               // 0 reverse, 1 neutral, 2.. forward gears
    float rpm = 0, redline = 7000;
    float nitrous = 0;          // share of the nitrous left, 0..1
    // Drift races.
    long long driftTotal = 0, driftRun = 0;
    int multiplier = 1;
    float slipDegrees = 0;
    float gainSpeedKmh = 0;     // needed for the next multiplier; 0 unknown
    bool losingMultiplier = false, tooSlowToGain = false;
    std::vector<LeaderEntry> leaders;
    // Drag races.
    float heat = 0;             // 0..1
    bool shiftNow = false;
    std::vector<MapDot> cars;
};

// The display's state worked out from an input: the visible groups and the
// text of every object the display writes (by object name).
struct DisplayState {
    std::array<bool, kDisplayGroupCount> visible{};
    std::map<std::string, std::string> texts;
    std::map<std::string, bool> shown;  // single objects shown or hidden inside visible groups
    // Needles: degrees an object is turned by, clockwise on the screen.
    std::map<std::string, float> angles;
    // Bars: the share of an object shown from its left edge, 0..1.
    std::map<std::string, float> fills;
    bool has(DisplayGroup g) const { return visible[static_cast<std::size_t>(g)]; }
};

DisplayState computeDisplay(const DisplayInput& input);

// The tachometer's needle: this many degrees at a standing engine, swept
// through kTachSweepDegrees up to the redline.
inline constexpr float kTachZeroDegrees = -120;
inline constexpr float kTachSweepDegrees = 240;

// The player's values of a running race world.
DisplayInput displayInputOf(const RaceWorld& world, std::string_view kind, const std::array<float, 4>& mapBounds);
// The square of the route's points (min x, min y, max x, max y), widened by a
// margin, that maps onto the track map.
std::array<float, 4> mapBoundsOf(const Route& route);

// Applies display states to a package player: a group is written only while
// visible and an object only when its text changed; scripts start on the
// transitions.
class RaceDisplay {
public:
    explicit RaceDisplay(frontend::PackagePlayer& player);

    void update(const DisplayInput& input, float milliseconds);
    const DisplayState& state() const { return state_; }
    // Objects of a group found in the package.
    const std::vector<std::int32_t>& objects(DisplayGroup g) const { return groups_[static_cast<std::size_t>(g)]; }
    // The dots of the cars over the map placeholder, in back-buffer pixels.
    std::vector<frontend::Quad> mapQuads(const RectF& picture) const;

private:
    void startScript(std::int32_t object, std::string_view script, bool unlessRunning);
    void turn(std::int32_t object, float degrees);
    void fill(std::int32_t object, float share);
    bool running(std::int32_t object, std::string_view script) const;
    std::int32_t find(std::string_view name) const { return player_.objectNamed(name); }

    frontend::PackagePlayer& player_;
    std::array<std::vector<std::int32_t>, kDisplayGroupCount> groups_;
    std::map<std::string, std::int32_t, std::less<>> named_;
    DisplayState state_;
    bool first_ = true;
    std::vector<MapDot> cars_;
};

}  // namespace velk

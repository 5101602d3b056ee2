/*
 * Drives the race's on-screen display from the state of the race world. displayInputOf() gathers
 * plain values from the world, computeDisplay() turns them into visible groups, texts, angles and
 * fills keyed by object name, and RaceDisplay::update() writes these to the package player. The
 * constructor sorts the package's objects into groups by name, and update() compares with the
 * state of the frame before, so texts, angles and fills are written on a change or when their
 * group appears. mapQuads() draws the car dots from what the last update() stored, so it has to
 * come after it.
 */
#include "engine/race/race_display.h"

#include "common/log.h"
#include "engine/data/name_hash.h"
#include "engine/race/race_world.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace velk {
namespace {

using frontend::Quad;
using frontend::QuadVertex;

std::string format(const char* pattern, long long value) {
    char text[32];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::u16string wide(const std::string& text) { return {text.begin(), text.end()}; }

// Writes `value` right-aligned with its last digit at `last`, over `width` places.
void putField(std::string& out, std::size_t last, std::int64_t value, int width) {
    // Fills from the right, with zeros in front and higher digits dropped: 7 over two places gives
    // 07. The value must not be negative and the string must already hold the places.
    for (int k = 0; k < width; ++k, value /= 10) out[last - static_cast<std::size_t>(k)] = static_cast<char>('0' + value % 10);
}

bool startsWith(std::string_view name, std::string_view prefix) { return name.substr(0, prefix.size()) == prefix; }

// A name of the form prefix + number.
bool numbered(std::string_view name, std::string_view prefix) {
    // At least one digit has to follow, so `RPM_` takes `RPM_12` but not `RPM_bar`.
    if (!startsWith(name, prefix) || name.size() == prefix.size()) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

struct GroupNames {
    DisplayGroup group;
    std::vector<std::string_view> names;
    std::vector<std::string_view> numberedPrefixes;
    std::vector<std::string_view> prefixes;
};

// The first group that matches wins, so a broad prefix belongs after the names it would swallow.
// Case counts: `3RDPERSON_` takes none of the `3rdperson_` names.
const std::vector<GroupNames>& groupNames() {
    using G = DisplayGroup;
    static const std::vector<GroupNames> table = {
        {G::tachometer,
         {"3rdPersonNeedle", "3rdPersonTach", "rpm_fill", "RPM_bar", "RPM45Corner_Left", "RPM45Corner_Right", "Redline",
          "OptimalRPM", "Shift_light", "Shift_light_back", "3rdperson_Turbofill", "3rdperson_Turbolines",
          "3rdperson_TurboDial", "3rdperson_TurboRed_1", "3rdperson_TurboRed_2", "TurboPSI", "TurboPSI_2", "TurboPlus",
          "TurboMinus", "nos_lines", "nos_fill", "SR_NOS_Text"},
         {"RPM_"},
         {"NOS_bar_6_", "NOS_bar_4_", "NOS_bar_2_"}},
        {G::speed,
         {"3rdPersonSpeed", "3rdPersonSpeedUnits", "3rdPersonGear", "GearBkg", "3rdPersonShiftUp", "PerfectShift",
          "MissedShift"},
         {},
         {}},
        {G::position, {"RacePositionNumber", "RacePositionNth", "NumberRacers", "PositionBacking", "RaceTime", "TimeText"}, {}, {}},
        {G::laps,
         {"LapNumber", "NumberLaps", "BestLapTime", "CurrentLapTime", "BestLapTimeText", "CurrentLapTimeText", "LapText"},
         {"LapCounterBacking_"},
         {}},
        {G::wrongWay, {"WrongWayText", "WrongWayImage", "WrongWay_CountDown"}, {}, {}},
        {G::raceOver, {"RaceOverMessage", "RaceOverBacking"}, {}, {}},
        {G::frame, {"TopVignette", "TopVignetteLine", "BottomVignette", "BottomVignetteLine"}, {}, {}},
        {G::map, {kMapPlaceholder, "TrackMapStart", "TrackMapFinish"}, {}, {}},
        {G::splits, {"SplitTimeText", "SplitTimeLapTime"}, {}, {}},
        {G::leaderBoard, {}, {"LBData_", "LeaderText_", "LBBacking_", "LBTextBacking_"}, {}},
        {G::drift,
         {"Style_Points_Title", "SP_DATA", "SP_Trick_Point", "SP_Trick_Type", "Style_Point_Backing",
          "Style_Point_Backing_02", "3rdperson_driftometer", "3rdperson_DriftAngle_Filler", "3rdperson_DriftAngle_Meter",
          "3rdperson_Angle_degrees", "90Degrees", "45Degrees", "0Degrees", "Angle_degrees", "Angle_Indicator_DATA",
          "SP_DRIFT_TOTAL", "Style_TotalDrift_Title", "SP_Trick_Point_02", "drift_multiplier_text", "SpeedTrap_Speed_DATA",
          "NextSpeeed_Trap_Indicator", "SlowMessage", "Comment_DATA", "SP_Drift_Point", "SP_Drift_Title"},
         {},
         {}},
        {G::drag,
         {"gear_fill", "speed_backing", "track_map_line", "ShiftMessage", "heat_fill", "heat_lines"},
         {},
         {"heat_", "3RDPERSONDRAG_", "3RDPERSON_"}},
    };
    return table;
}

// A name without a group gives nullopt, and RaceDisplay then leaves the object's visibility, text
// and shape alone.
std::optional<DisplayGroup> groupOf(std::string_view name) {
    for (const GroupNames& g : groupNames()) {
        if (std::find(g.names.begin(), g.names.end(), name) != g.names.end()) return g.group;
        for (std::string_view p : g.numberedPrefixes)
            if (numbered(name, p)) return g.group;
        for (std::string_view p : g.prefixes)
            if (startsWith(name, p)) return g.group;
    }
    return std::nullopt;
}

const char* ordinal(int place) {
    // 11 to 13 are exceptions: 11 gives TH, while 21 gives ST.
    const int tens = place % 100, units = place % 10;
    if (tens >= 11 && tens <= 13) return "TH";
    return units == 1 ? "ST" : units == 2 ? "ND" : units == 3 ? "RD" : "TH";
}

// Clamped before the cast, as converting a float out of range is undefined; NaN fails both tests
// and gives 0.
std::uint32_t channel(float value) { return value >= 255 ? 255u : value > 0 ? static_cast<std::uint32_t>(value) : 0u; }

}  // namespace

const char* displayPackageFor(std::string_view kind) {
    if (kind == "drift") return kDriftDisplay;
    if (kind == "drag") return kDragDisplay;
    return kSingleRaceDisplay;
}

// A missing drift or drag package falls back to the single race's; null means that the single
// race's is missing.
const frontend::FEngPackage* chooseDisplayPackage(const std::vector<frontend::FEngPackage>& packages,
                                                  std::string_view kind) {
    const std::string_view wanted = displayPackageFor(kind);
    if (const frontend::FEngPackage* p = frontend::findPackage(packages, wanted)) return p;
    logLine("INGAMEB.BUN: %.*s fehlt", static_cast<int>(wanted.size()), wanted.data());
    if (wanted == kSingleRaceDisplay) return nullptr;
    const frontend::FEngPackage* fallback = frontend::findPackage(packages, kSingleRaceDisplay);
    if (!fallback) logLine("INGAMEB.BUN: %s fehlt", kSingleRaceDisplay);
    return fallback;
}

std::string trackMapName(int track) { return "TRACK" + std::to_string(track) + "_MAP"; }

std::string displayLoadedLine(unsigned textures, unsigned fonts, bool map) {
    char line[96];
    std::snprintf(line, sizeof line, "HUD: %u Texturen, %u Schriften, Karte %s", textures, fonts, map ? "da" : "fehlt");
    return line;
}

std::int64_t displayTimeUnits(float seconds) {
    // NaN would pass through the clamp and has no defined rounding; infinities end at the limit,
    // which fits 64 bits.
    if (std::isnan(seconds)) return 0;
    constexpr double limit = 1e15;
    return static_cast<std::int64_t>(std::llround(std::clamp(static_cast<double>(seconds) * kTimeUnitsPerSecond, -limit, limit)));
}

// Picks one of three layouts by size: 12.34 s gives " 0:12:34", 75.5 s gives "01:15:50" and 3725 s
// gives "01h:02:05", where the last field is seconds instead of hundredths. With `dashes`, zero
// units stand for no time yet.
std::string formatDisplayTime(std::int64_t units, bool dashes, bool plus) {
    if (units == 0 && dashes) return "    0:--";
    const bool negative = units < 0;
    // The magnitude without overflow for the most negative value.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
    // Rounded to hundredths before the split, as the log and the results
    // write times: 59.996 s shows as a minute, never as 59 s and 99.
    constexpr std::uint64_t unitsPerHundredth = kTimeUnitsPerSecond / 100;
    const std::uint64_t hundredths = (magnitude + unitsPerHundredth / 2) / unitsPerHundredth;
    const std::uint64_t seconds = hundredths / 100;
    std::string out;
    if (seconds >= 3600) {
        out = "00h:00:00";
        std::uint64_t hours = seconds / 3600, minutes = seconds / 60 % 60, rest = seconds % 60;
        if (hours > 99) hours = 99, minutes = 59, rest = 59;
        putField(out, 1, static_cast<std::int64_t>(hours), 2);
        putField(out, 5, static_cast<std::int64_t>(minutes), 2);
        putField(out, 8, static_cast<std::int64_t>(rest), 2);
    } else if (seconds >= 60) {
        out = "00:00:00";
        putField(out, 1, static_cast<std::int64_t>(seconds / 60), 2);
        putField(out, 4, static_cast<std::int64_t>(seconds % 60), 2);
        putField(out, 7, static_cast<std::int64_t>(hundredths % 100), 2);
    } else {
        out = " 0:00:00";
        putField(out, 4, static_cast<std::int64_t>(seconds), 2);
        putField(out, 7, static_cast<std::int64_t>(hundredths % 100), 2);
    }
    // The sign takes the place of a leading blank or zero, so 75.5 s becomes "+1:15:50"; from ten
    // minutes on it goes in front, as in "+12:34:50".
    if (negative || plus) {
        const char sign = negative ? '-' : '+';
        if (out[0] == ' ' || out[0] == '0')
            out[0] = sign;
        else
            out.insert(out.begin(), sign);
    }
    return out;
}

// Depends on nothing but its input, so the same input gives the same state; showing changes over
// time is left to update(). The map keys are object names of the package and must match them
// letter for letter.
DisplayState computeDisplay(const DisplayInput& in) {
    DisplayState s;
    const auto show = [&](DisplayGroup g, bool on) { s.visible[static_cast<std::size_t>(g)] = on; };
    const bool drift = in.kind == "drift", drag = in.kind == "drag";
    // The player's own finish ends the display as well, even if the race still runs.
    const bool over = in.state == RaceState::Over || in.done;
    const bool racing = !over;
    show(DisplayGroup::frame, true);
    show(DisplayGroup::tachometer, racing && !drag);
    show(DisplayGroup::speed, racing);
    show(DisplayGroup::position, racing && !drift);
    show(DisplayGroup::laps, racing && !drag);
    show(DisplayGroup::wrongWay, racing && in.state == RaceState::Running && in.wrongWay);
    show(DisplayGroup::raceOver, over);
    show(DisplayGroup::map, racing);
    show(DisplayGroup::splits, racing && in.sinceSplit >= 0 && in.sinceSplit < 3);
    // Without the racing test, so a drift race keeps its score table after the end.
    show(DisplayGroup::leaderBoard, drift);
    show(DisplayGroup::drift, racing && drift);
    show(DisplayGroup::drag, racing && drag);

    auto& t = s.texts;
    const int speed = static_cast<int>(std::clamp(std::round(in.speedKmh), 0.0f, 999.0f));
    t["3rdPersonSpeed"] = format("%lld", speed);
    // Gears count from reverse: 0 is R, 1 is N, 2 shows as 1.
    t["3rdPersonGear"] = in.gear <= 0 ? "R" : in.gear == 1 ? "N" : format("%lld", in.gear - 1);
    // An unusable redline gives way to the default, so the division below can't be by zero and the
    // needle stays within its sweep.
    const float redline = std::isfinite(in.redline) && in.redline > 0 ? in.redline : DisplayInput{}.redline;
    const float revs = std::isfinite(in.rpm) ? std::clamp(in.rpm / redline, 0.0f, 1.0f) : 0.0f;
    s.angles["3rdPersonNeedle"] = kTachZeroDegrees + kTachSweepDegrees * revs;
    s.fills["rpm_fill"] = revs;
    s.fills["nos_fill"] = std::isfinite(in.nitrous) ? std::clamp(in.nitrous, 0.0f, 1.0f) : 0.0f;

    const int place = std::clamp(in.place, 1, 99);
    t["RacePositionNumber"] = format("%lld", place);
    t["RacePositionNth"] = ordinal(place);
    t["NumberRacers"] = format("/%lld", std::clamp(in.racers, 1, 99));
    t["RaceTime"] = formatDisplayTime(displayTimeUnits(in.raceTime));

    // A car that reversed over the line has fewer laps counted than it
    // started with; it is still on lap 1.
    const int lapCap = in.laps > 0 ? std::min(in.laps, 99) : 99;
    // Once 3 of 3 laps are counted this would say 4, so the cap holds it at 3.
    t["LapNumber"] = format("%2lld", std::clamp(in.lapsCounted + 1, 1, lapCap));
    t["NumberLaps"] = format("/%2lld", std::clamp(in.laps, 0, 99));
    s.shown["NumberLaps"] = in.laps > 0;
    const bool recentLap = in.sinceLap >= 0 && in.sinceLap < 3;
    // For 3 s after a lap ends its time stays up in place of the running one.
    t["CurrentLapTime"] = formatDisplayTime(displayTimeUnits(recentLap ? in.lastLapTime : in.lapTime));
    t["BestLapTime"] = formatDisplayTime(displayTimeUnits(in.bestLap), true);
    t["SplitTimeLapTime"] = formatDisplayTime(displayTimeUnits(in.split), false, true);
    t["WrongWay_CountDown"] = in.wrongWayCount > 0 ? format("%lld", in.wrongWayCount) : "";
    t["RaceOverMessage"] = in.done ? "FINISHED" : "RACE OVER";

    // Goes over every numbered row, not just the leaders, so rows without an entry are hidden.
    for (int k = 1; k <= kMaxNumberedObjects; ++k) {
        const bool present = static_cast<std::size_t>(k) <= in.leaders.size();
        const std::string n = std::to_string(k);
        for (const char* prefix : {"LBData_", "LeaderText_", "LBBacking_", "LBTextBacking_"})
            s.shown[prefix + n] = present;
        if (!present) continue;
        const LeaderEntry& e = in.leaders[static_cast<std::size_t>(k - 1)];
        t["LeaderText_" + n] = format("%lld:", k);
        t["LBData_" + n] = e.name + " " + format("%lld", e.score);
    }

    t["SP_DATA"] = format("%lld", in.driftTotal);
    t["SP_DRIFT_TOTAL"] = format("%lld", in.driftTotal);
    t["SP_Drift_Point"] = format("%lld", in.driftRun);
    t["drift_multiplier_text"] = format("X%lld", std::clamp(in.multiplier, 1, 99));
    const float slip = std::isfinite(in.slipDegrees) ? std::clamp(in.slipDegrees, -180.0f, 180.0f) : 0.0f;
    t["3rdperson_Angle_degrees"] = format("%lld", static_cast<long long>(std::lround(std::fabs(slip))));
    // No slip puts the needle at 90 degrees, and the sign tilts it: -30 gives 60. The text above
    // drops the sign.
    s.angles["3rdperson_driftometer"] = slip + 90;
    t["Comment_DATA"] = format("GAIN X%lld WITH", std::clamp(in.multiplier + 1, 2, 99));
    t["SpeedTrap_Speed_DATA"] =
        in.gainSpeedKmh > 0 && in.gainSpeedKmh < 1000 ? format("%lld", std::lround(in.gainSpeedKmh)) : "----";
    s.shown["SlowMessage"] = in.tooSlowToGain;
    s.shown["ShiftMessage"] = in.shiftNow;
    return s;
}

// The square is a tenth wider than the route's longer side: a route of 200 by 100 gets one of 220.
// The floor of 1 keeps a single point from giving a square without area.
std::array<float, 4> mapBoundsOf(const Route& route) {
    // Starts inside out, so the first node sets both corners; if there are none, x0 stays above x1
    // and a unit square is returned.
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const Vec3& p : route.nodes()) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    if (x0 > x1) return {0, 0, 1, 1};
    // A square around the route's centre, so the map keeps its proportions.
    const float half = std::max({x1 - x0, y1 - y0, 1.0f}) * 0.55f;
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    return {cx - half, cy - half, cx + half, cy + half};
}

// Participant 0 and car 0 are taken as the player's. Values the world can't supply keep the
// defaults of DisplayInput.
DisplayInput displayInputOf(const RaceWorld& world, std::string_view kind, const std::array<float, 4>& bounds) {
    DisplayInput in;
    in.kind = std::string(kind);
    const Race& race = world.race();
    const RaceParticipant& me = race.participant(0);
    in.state = race.state();
    in.countdown = race.countdownValue();
    in.place = me.place;
    in.racers = static_cast<int>(race.participants().size());
    in.lapsCounted = me.laps;
    in.laps = race.options().pointToPoint ? 1 : race.options().laps;
    in.raceTime = race.raceTime();
    in.lapTime = std::max(0.0f, race.raceTime() - me.lapStart);
    // Before the first full lap sinceLap keeps its default; afterwards it is the time since the
    // line, the same as lapTime.
    if (!me.lapTimes.empty()) {
        in.lastLapTime = me.lapTimes.back();
        in.sinceLap = std::max(0.0f, race.raceTime() - me.lapStart);
    }
    in.bestLap = me.bestLap;
    in.wrongWay = me.wrongWay;
    in.done = me.done;
    const CarPhysics& car = *world.car(0).physics;
    in.speedKmh = car.speed() * 3.6f;
    in.gear = car.gear();
    in.rpm = car.engineRpm();
    if (car.params().redlineRpm > 0) in.redline = car.params().redlineRpm;
    if (car.params().nitrousCapacity > 0) in.nitrous = car.nitrousLeft() / car.params().nitrousCapacity;
    in.heat = car.engineHeat();
    if (const DriftScorer* drift = world.driftScorer()) {
        in.driftTotal = std::llround(drift->totalPoints());
        in.driftRun = std::llround(drift->runPoints());
        in.multiplier = drift->multiplier();
        in.wrongWayCount = drift->warning();
        in.leaders = {{me.name, in.driftTotal}};
    }
    in.slipDegrees = car.slipAngle() * 57.29578f;
    const float w = bounds[2] - bounds[0], h = bounds[3] - bounds[1];
    for (std::size_t i = 0; i < world.cars().size(); ++i) {
        const Vec3 p = world.cars()[i].physics->position();
        // The map's y runs down while the world's runs up: in bounds from 0 to 200, a car at (50,
        // 150) gets (0.25, 0.25). Cars outside are held at the rim, and bounds without area give
        // no dots.
        if (w > 0 && h > 0)
            in.cars.push_back({std::clamp((p.x - bounds[0]) / w, 0.0f, 1.0f), std::clamp((bounds[3] - p.y) / h, 0.0f, 1.0f),
                               i == 0});
    }
    return in;
}

// Indices of the player and of the package's object list are taken as the same. Objects that share
// a name all join the group and get the same text.
RaceDisplay::RaceDisplay(frontend::PackagePlayer& player) : player_(player) {
    const auto& objects = player.package().objects;
    for (std::int32_t i = 0; i < player.objectCount(); ++i) {
        const std::string& name = objects[static_cast<std::size_t>(i)].name;
        named_.emplace(name, i);
        if (const auto g = groupOf(name)) groups_[static_cast<std::size_t>(*g)].push_back(i);
    }
}

bool RaceDisplay::running(std::int32_t object, std::string_view script) const {
    const frontend::ObjectState* s = player_.state(object);
    return s && s->script && s->script->id == nameHashUpper(script);
}

// A negative index does nothing, so the result of find() can be passed in unchecked.
// `unlessRunning` is for calls repeated frame after frame, which would otherwise restart the
// script before it got anywhere.
void RaceDisplay::startScript(std::int32_t object, std::string_view script, bool unlessRunning) {
    if (object < 0 || (unlessRunning && running(object, script))) return;
    player_.startScript(object, nameHashUpper(script));
}

// A rotation about z as a quaternion (x, y, z, w), which takes half the angle: 90 degrees give (0,
// 0, 0.707, 0.707).
void RaceDisplay::turn(std::int32_t object, float degrees) {
    const float half = degrees * 3.14159265f / 360.0f;
    player_.setDataFloats(object, frontend::feng::kRotation, {0, 0, std::sin(half), std::cos(half)});
}

void RaceDisplay::fill(std::int32_t object, float share) {
    // The bar as the package draws it, cut at its right: the left edge and the
    // texture's left part stay where they are.
    const auto& base = player_.package().objects[static_cast<std::size_t>(object)].data;
    // Read from the package, not from the player's current data, so cuts do not add up over
    // frames. The position is the bar's centre: x 100, width 40 and share 0.25 give width 10 at
    // 85, and the left edge stays at 80.
    const float x = std::bit_cast<float>(base[frontend::feng::kPosition]);
    const float width = std::bit_cast<float>(base[frontend::feng::kSize]);
    const float u0 = std::bit_cast<float>(base[frontend::feng::kTexCoords]);
    const float u1 = std::bit_cast<float>(base[frontend::feng::kTexCoords + 2]);
    if (!std::isfinite(x) || !std::isfinite(width) || !std::isfinite(u0) || !std::isfinite(u1)) return;
    const float shown = width * share;
    player_.setDataFloats(object, frontend::feng::kPosition, {x - width / 2 + shown / 2});
    player_.setDataFloats(object, frontend::feng::kSize, {shown});
    player_.setDataFloats(object, frontend::feng::kTexCoords + 2, {u0 + (u1 - u0) * share});
}

void RaceDisplay::update(const DisplayInput& input, float milliseconds) {
    DisplayState next = computeDisplay(input);
    for (int g = 0; g < kDisplayGroupCount; ++g) {
        const std::size_t k = static_cast<std::size_t>(g);
        // A group counts as new on the first frame and after being hidden; its values are then
        // written again, since changes are not passed on while it is hidden.
        const bool on = next.visible[k], was = !first_ && state_.visible[k];
        for (const std::int32_t i : groups_[k]) {
            const std::string& name = player_.package().objects[static_cast<std::size_t>(i)].name;
            const auto single = next.shown.find(name);
            // An entry in `shown` can hide a single object of a visible group, but not show one of
            // a hidden group.
            const bool visible = on && (single == next.shown.end() || single->second);
            player_.setVisible(i, visible);
            if (!on) continue;
            if (!was) startScript(i, "FadeIn", false);
            const auto changed = [&](const std::map<std::string, float>& now, const std::map<std::string, float>& before) {
                const auto value = now.find(name);
                if (value == now.end()) return false;
                const auto old = before.find(name);
                return first_ || !was || old == before.end() || old->second != value->second;
            };
            if (changed(next.angles, state_.angles)) turn(i, next.angles.at(name));
            if (changed(next.fills, state_.fills)) fill(i, next.fills.at(name));
            const auto text = next.texts.find(name);
            if (text == next.texts.end()) continue;
            const auto old = state_.texts.find(name);
            if (first_ || !was || old == state_.texts.end() || old->second != text->second)
                player_.setText(i, wide(text->second));
        }
    }
    // These scripts start after the loop, so they come after the FadeIn it gives the same objects.
    const bool wrongWayNow = next.has(DisplayGroup::wrongWay), wrongWayBefore = !first_ && state_.has(DisplayGroup::wrongWay);
    if (wrongWayNow && !wrongWayBefore) {
        startScript(find("WrongWayText"), "Blink", false);
        startScript(find("WrongWayImage"), "Blink", false);
    }
    if (wrongWayNow && next.texts["WrongWay_CountDown"] != state_.texts["WrongWay_CountDown"])
        startScript(find("WrongWay_CountDown"), "Animate", false);
    if (next.has(DisplayGroup::raceOver) && (first_ || !state_.has(DisplayGroup::raceOver)))
        startScript(find("RaceOverMessage"), "ZoomIn", false);
    // Skipped on the first frame, where an existing best lap would look new.
    if (!first_ && next.texts["BestLapTime"] != state_.texts["BestLapTime"] && input.bestLap > 0)
        startScript(find("BestLapTime"), "Highlight", false);
    if (next.has(DisplayGroup::drift)) {
        // These conditions can last for many frames, so a script under way is left to run.
        if (input.losingMultiplier) startScript(find("drift_multiplier_text"), "LosingMult", true);
        if (input.tooSlowToGain) startScript(find("drift_multiplier_text"), "TooSlowToGain", true);
    }
    state_ = std::move(next);
    cars_ = input.cars;
    first_ = false;
    // Comes last, so the scripts and values set above are in place when the package moves on.
    player_.update(milliseconds);
}

// Gives the dots as quads in pixels of `picture`. Nothing comes back if the package has no map
// object, the map is hidden or its size is not a finite number.
std::vector<Quad> RaceDisplay::mapQuads(const RectF& picture) const {
    std::vector<Quad> out;
    const std::int32_t map = find(kMapPlaceholder);
    if (map < 0 || !state_.has(DisplayGroup::map) || !player_.isShown(map)) return out;
    const frontend::ObjectTransform t = player_.transform(map);
    const auto& d = player_.state(map)->data;
    const float w = std::bit_cast<float>(d[frontend::feng::kSize]), h = std::bit_cast<float>(d[frontend::feng::kSize + 1]);
    if (!std::isfinite(w) || !std::isfinite(h)) return out;
    for (const MapDot& dot : cars_) {
        // From 0..1 to an offset from the map's middle: 0.25 on a width of 200 gives -50.
        const float cx = (dot.x - 0.5f) * w, cy = (dot.y - 0.5f) * h, r = dot.player ? 4.0f : 3.0f;
        const std::uint32_t colour = (channel(t.alpha) << 24) | (dot.player ? 0xFF2020u : 0xFFD020u);
        Quad q;
        const float lx[4] = {-r, r, r, -r}, ly[4] = {-r, -r, r, r};
        for (std::size_t k = 0; k < 4; ++k) {
            // The map's transform moves the dot's centre; the corner offsets are added afterwards,
            // so dots keep their size and stay upright when the map is turned or scaled.
            const float px = t.x + t.xx * cx + t.yx * cy + lx[k], py = t.y + t.xy * cx + t.yy * cy + ly[k];
            // The display measures 640 by 480 with its origin in the middle: (0, 0) lands at x
            // 639.5 in a picture 1280 wide starting at 0.
            q.corners[k] = QuadVertex{(px + 320.0f) * picture.width / 640.0f + picture.x - 0.5f,
                                      (py + 240.0f) * picture.height / 480.0f + picture.y - 0.5f, colour, 0, 0};
        }
        // The player's dot on top.
        if (dot.player)
            out.push_back(q);
        else
            out.insert(out.begin(), q);
    }
    return out;
}

}  // namespace velk

/*
 * Turns the positions of the cars into race progress, laps, places and events. Each update first
 * advances the clock or countdown, then projects every car onto the route and checks timing lines,
 * zones and wrong way, and only then ranks, knocks out and finishes cars, because those steps
 * compare cars with each other. Per-car data lies in parallel vectors that share the participant
 * index. Results leave through the participants and an event queue emptied by takeEvents; a reset
 * is only announced there, since the race does not move cars itself. Participants must be added
 * before start().
 */
#include "engine/race/race.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <stdexcept>

namespace velk {
namespace {

constexpr float kResetPause = 2.0f;             // seconds between two resets of a car
constexpr float kLineReach = 25.0f;             // percent: lines farther away are not crossed
// At most five lines exist (start, three splits, finish), so line + 5 * laps is unique and grows
// along the race.
constexpr int kCheckpointsPerLap = 5;
constexpr float kWrongWayAngle = 1.9198622f;    // 110 degrees
constexpr float kWrongWayHysteresis = 0.17453292f;  // 10 degrees
constexpr float kMphPerMetrePerSecond = 2.237f;
constexpr float kWrongWayMinMph = 10.0f;
constexpr float kGroundSearchTop = 99999.1f;
constexpr float kGridStart = 100.0f;            // metres along the route to the first row
constexpr float kGridRowSpacing = 17.0f;
constexpr float kGridSide = 3.0f;

// Wraps a difference of route percentages into -50..50.
float wrapPercent(float v) {
    // fmod keeps the sign of its argument, hence the correction below. A difference of 97 becomes
    // 147, then 47, then -3: three percent behind, across the route's seam.
    float w = std::fmod(v + 50.0f, 100.0f);
    if (w < 0) w += 100.0f;
    return w - 50.0f;
}

float modPercent(float v) {
    float w = std::fmod(v, 100.0f);
    if (w < 0) w += 100.0f;
    // Adding 100 to a tiny negative value can round to exactly 100; returning 0 keeps the result
    // below a whole lap.
    return w >= 100.0f ? 0.0f : w;
}

// Angle between two directions on the ground plane, 0..pi; negative when
// either has no direction.
float planarAngle(float ax, float ay, float bx, float by) {
    const float la = std::hypot(ax, ay);
    const float lb = std::hypot(bx, by);
    if (!(la > 1e-6f) || !(lb > 1e-6f) || !std::isfinite(la) || !std::isfinite(lb)) return -1.0f;
    // A rounded dot product may stray just outside -1..1.
    const float c = std::clamp((ax * bx + ay * by) / (la * lb), -1.0f, 1.0f);
    return std::acos(c);
}

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

float headingOf(float x, float y) { return std::atan2(y, x); }

// Sort key for the ranking: finished cars first, then those still racing, then those that are out.
// The out flags are tested first because such cars are also done.
int group(const RaceParticipant& p) {
    if (p.knockedOut || p.droppedOut) return 2;
    return p.done ? 0 : 1;
}

}  // namespace

Race::Race(const RouteNetwork& track, const RaceOptions& options, const GroundSource& ground)
    : options_(options),
      track_(track),
      ground_(ground),
      route_(track, chooseRoute(track, options.pointToPoint), options.reverse),
      zones_(raceZones(track)) {
    if (options_.pointToPoint || options_.laps <= 0) options_.laps = 1;
    // A step of 0 is kept: the first update then passes the whole countdown at once.
    if (!std::isfinite(options_.countdownStep) || options_.countdownStep < 0) options_.countdownStep = 0.9f;
    buildTimingLines(track);
}

// Collects the lines in driving order, which the checkpoint numbers rely on, so a reverse race
// takes the split markers from 3 down to 1. The third split marker has no fallback and its line
// may be missing.
void Race::buildTimingLines(const RouteNetwork& track) {
    const bool reverse = options_.reverse;
    // A line at a marker's route position, else at the fallback (none when negative).
    auto line = [&](const char* name, bool indexed, float fallback) -> std::optional<float> {
        const TrackMarker* m = indexed ? findMarker(track, name, options_.finishMarker) : findMarker(track, name);
        if (m && std::isfinite(m->x) && std::isfinite(m->y)) return route_.query(m->x, m->y).progress * 100.0f;
        if (fallback < 0) return std::nullopt;
        // One subtraction is enough, as the largest fallback is start + 95. A start at 80 puts the
        // first split at 113, which becomes 13.
        return fallback > 100.0f ? fallback - 100.0f : fallback;
    };
    auto add = [&](std::optional<float> percent) {
        if (percent) lines_.push_back(*percent);
    };
    // The fallback of 5 is not negative, so a value is always present and may be dereferenced.
    const float start = *line(reverse ? "BackwardStartLine" : "ForwardStartLine", reverse, 5.0f);
    lines_.push_back(start);
    if (reverse) {
        add(line("SplitTimeBoundary3", false, -1.0f));
        add(line("SplitTimeBoundary2", false, start + 33.0f));
        add(line("SplitTimeBoundary1", false, start + 66.0f));
    } else {
        add(line("SplitTimeBoundary1", false, start + 33.0f));
        add(line("SplitTimeBoundary2", false, start + 66.0f));
        add(line("SplitTimeBoundary3", false, -1.0f));
    }
    startLine_ = 0;
    // On a circuit the start line is also the finish; only a point-to-point race gets a line of
    // its own, appended last.
    finishLine_ = 0;
    if (options_.pointToPoint) {
        add(line(reverse ? "BackwardFinishLine" : "ForwardFinishLine", true, start + 95.0f));
        finishLine_ = static_cast<int>(lines_.size()) - 1;
    }
}

int Race::addParticipant(std::string name, int tag) {
    if (state_ != RaceState::Created) throw std::logic_error("Race: Teilnehmer nur vor dem Start eintragen");
    RaceParticipant p;
    p.name = std::move(name);
    p.tag = tag;
    p.place = static_cast<int>(participants_.size()) + 1;
    participants_.push_back(std::move(p));
    trackers_.emplace_back();
    // Far in the past, so that the pause between resets cannot refuse a car's first one.
    lastReset_.push_back(-1.0e9f);
    seen_.push_back(false);
    lapBaseSet_.push_back(false);
    lastPosition_.emplace_back();
    return static_cast<int>(participants_.size()) - 1;
}

std::optional<float> Race::groundHeight(float x, float y, float fromZ) const {
    GroundContact contact;
    if (!ground_.groundAt(Vec3{x, y, fromZ}, contact) || !std::isfinite(contact.height)) return std::nullopt;
    return contact.height;
}

// Takes the track's grid markers only when there are enough for all cars and every one used has
// finite coordinates; otherwise the whole grid is laid out along the route, never a mix of both. A
// count of zero or less gives an empty grid.
std::vector<GridSlot> Race::startingGrid(int count) const {
    std::vector<GridSlot> grid;
    if (count <= 0) return grid;
    const char* name = options_.reverse ? "BackwardStartingPosition" : "ForwardStartingPosition";
    if (countMarkers(track_, name) >= static_cast<std::size_t>(count)) {
        for (int k = 0; k < count; ++k) {
            const TrackMarker* m = nthMarker(track_, name, k);
            if (!finite(Vec3{m->x, m->y, m->z})) {
                grid.clear();
                break;
            }
            GridSlot slot;
            // The ground search starts close to the marker's own height and only on failure from
            // far above. If both find nothing, the marker's z is used.
            std::optional<float> z = groundHeight(m->x, m->y, m->z + 1.0f);
            if (!z) z = groundHeight(m->x, m->y, kGroundSearchTop);
            // A marker heading of 16384 is a quarter turn, π/2.
            slot.position = Vec3{m->x, m->y, z.value_or(m->z)};
            // Marker headings are 16-bit turns.
            slot.heading = static_cast<float>(m->heading) / 65536.0f * 2.0f * std::numbers::pi_v<float>;
            grid.push_back(slot);
        }
        if (!grid.empty()) return grid;
    }
    // Along the route: two cars a row, the even one on the left.
    for (int k = 0; k < count; ++k) {
        // Integer division gives the row: cars 2 and 3 share row 1, at 100 + 17 = 117 m.
        const RoutePose pose = route_.poseAt(kGridStart + kGridRowSpacing * static_cast<float>(k / 2));
        const float side = k % 2 == 0 ? kGridSide : -kGridSide;
        GridSlot slot;
        // (-y, x) is the direction turned to the left, so a positive side moves the slot left.
        slot.position = Vec3{pose.position.x - pose.direction.y * side, pose.position.y + pose.direction.x * side, 0};
        slot.position.z = groundHeight(slot.position.x, slot.position.y, kGroundSearchTop).value_or(0.0f);
        slot.heading = pose.heading;
        grid.push_back(slot);
    }
    return grid;
}

void Race::start() {
    if (state_ != RaceState::Created) throw std::logic_error("Race: start() nur einmal");
    state_ = RaceState::Countdown;
    clock_ = 0;
    countdown_ = 3;
    addEvent(RaceEventType::Countdown, -1, 3, 0);
}

void Race::addEvent(RaceEventType type, int participant, int value, float time) {
    RaceEvent e;
    e.type = type;
    e.participant = participant;
    e.value = value;
    e.time = time;
    events_.push_back(e);
}

void Race::advanceCountdown(float dt) {
    clock_ += dt;
    const float step = options_.countdownStep;
    // With a step of 0.9 s, a clock going from 0.7 to 2.0 gives the value 1, and the loop below
    // reports 2 and 1 in the same frame.
    const int value = clock_ < step ? 3 : clock_ < 2 * step ? 2 : clock_ < 3 * step ? 1 : 0;
    // A long frame passes every number in turn; 0 is the start signal itself.
    while (countdown_ > value) {
        --countdown_;
        if (countdown_ > 0) addEvent(RaceEventType::Countdown, -1, countdown_, 0);
    }
    if (countdown_ > 0) return;
    state_ = RaceState::Running;
    // The race clock starts with the time by which this frame overshot the signal: at clock 2.75
    // and a step of 0.9 it starts at 0.05 s.
    raceTime_ = clock_ - 3 * step;
    for (std::size_t i = 0; i < participants_.size(); ++i) {
        RaceParticipant& p = participants_[i];
        p.bestCheckpoint = 0;
        p.lapStart = 0;
        if (options_.pointToPoint) {
            p.laps = 0;
            p.checkpoint = 0;
        }
        // Forces the lap base to be chosen from where the car stands at the signal, in the
        // participant pass of this same update.
        lapBaseSet_[i] = false;
    }
    addEvent(RaceEventType::Start, -1, 0, raceTime_);
}

// The size check comes before any change, so a wrong call leaves the race untouched. After the
// race is over the clock still runs and positions are still followed, while the race time, laps
// and places stand still.
void Race::update(float dt, std::span<const ParticipantState> states) {
    if (states.size() != participants_.size())
        throw std::invalid_argument("Race::update: " + std::to_string(states.size()) + " Zustände für " +
                                    std::to_string(participants_.size()) + " Teilnehmer");
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    // The flag lasts for one update; knockOuts relies on it to act only in the frame in which a
    // lap is completed.
    for (RaceParticipant& p : participants_) p.newLap = false;
    if (state_ == RaceState::Countdown) {
        advanceCountdown(dt);
    } else if (state_ != RaceState::Created) {
        clock_ += dt;
        if (state_ == RaceState::Running) raceTime_ += dt;
    }
    for (std::size_t i = 0; i < participants_.size(); ++i) updateParticipant(static_cast<int>(i), states[i]);
    if (state_ != RaceState::Running) return;
    rankParticipants();
    // Knock-outs must come before finishers: the leader's last lap may also eliminate the second
    // car, and a leader already marked done would be skipped there. The ranking before gives both
    // their order, the one after takes in the cars that are now done.
    knockOuts();
    finishers();
    rankParticipants();
    // all_of is true for an empty list, so without this test a race with no participants would be
    // over at once.
    if (!participants_.empty() &&
        std::all_of(participants_.begin(), participants_.end(), [](const RaceParticipant& p) { return p.done; }))
        state_ = RaceState::Over;
}

void Race::updateParticipant(int index, const ParticipantState& state) {
    const auto i = static_cast<std::size_t>(index);
    RaceParticipant& p = participants_[i];
    // A position that is not finite is ignored and the car counts as standing where it was last
    // seen.
    if (finite(state.position)) lastPosition_[i] = state.position;
    const Vec3& at = lastPosition_[i];
    p.route = route_.query(at.x, at.y, trackers_[i]);
    p.progress = p.route.progress * 100.0f;
    if (!seen_[i]) {
        // Without an earlier position the first sight must not look like a jump from 0, which
        // could count as crossing a line.
        p.previousProgress = p.progress;
        seen_[i] = true;
    }
    if (state_ == RaceState::Running && !p.done) {
        if (!lapBaseSet_[i]) setLapBase(index);
        updateTiming(index);
        updateWrongWay(index, state);
    }
    p.previousProgress = p.progress;
}

void Race::setLapBase(int index) {
    const auto i = static_cast<std::size_t>(index);
    lapBaseSet_[i] = true;
    if (options_.pointToPoint) return;
    // A car that starts just behind the line would complete lap 1 a few
    // metres after the start: it begins one lap below instead.
    RaceParticipant& p = participants_[i];
    // The previous progress is used because the car may cross the line in this very frame. With
    // the line at 5 and the car at 3, behind is -2 and laps becomes -1; the crossing raises it to
    // 0, which completes no lap.
    float behind = p.previousProgress - lines_[static_cast<std::size_t>(finishLine_)];
    if (route_.closed()) behind = wrapPercent(behind);
    p.laps = behind < 0 && behind >= -kLineReach ? -1 : 0;
}

// Compares the signed distance to each line before and after the frame; a change of sign is a
// crossing. Several lines can be crossed in one frame.
void Race::updateTiming(int index) {
    RaceParticipant& p = participants_[static_cast<std::size_t>(index)];
    const bool closed = route_.closed();
    for (std::size_t line = 0; line < lines_.size(); ++line) {
        float a = p.progress - lines_[line];
        float b = p.previousProgress - lines_[line];
        if (closed) {
            // With a line at 2 and progress going from 99 to 3, b is 97 and wraps to -3 while a is
            // 1: a forward crossing over the seam.
            a = wrapPercent(a);
            b = wrapPercent(b);
        }
        // Wrapped distances also change sign on the far side of the route: for a line at 5, moving
        // from 54 to 56 turns 49 into -49. The reach keeps that from counting as a crossing.
        if (std::fabs(a) > kLineReach) continue;
        const bool finishLine = static_cast<int>(line) == finishLine_;
        if (b >= 0 && a < 0) {
            if (finishLine) --p.laps;
            continue;
        }
        if (!(b < 0 && a >= 0)) continue;
        bool lap = false;
        if (finishLine) {
            ++p.laps;
            // Only a new highest count is a completed lap. Going back over the line and forward
            // again takes laps from 1 to 0 to 1 and completes nothing.
            if (p.laps > p.lapsCompleted) {
                p.lapsCompleted = p.laps;
                lap = true;
            }
        }
        p.checkpoint = static_cast<int>(line) + kCheckpointsPerLap * p.laps;
        if (p.checkpoint > p.bestCheckpoint) {
            p.bestCheckpoint = p.checkpoint;
            p.splitTimes.push_back(raceTime_);
            addEvent(RaceEventType::Split, index, p.checkpoint, raceTime_);
        }
        if (lap) completeLap(index);
    }
    // Measured from the finish line so that cars compare across laps: with the line at 5, laps 2
    // and progress 30 give 2.25. A car waiting at 3 with laps -1 gets -0.02, just behind one on
    // the line.
    p.totalProgress =
        static_cast<float>(p.laps) + modPercent(p.progress - lines_[static_cast<std::size_t>(finishLine_)]) / 100.0f;
}

void Race::completeLap(int index) {
    RaceParticipant& p = participants_[static_cast<std::size_t>(index)];
    // The first lap counts from the start signal, not from the first crossing of the line. The
    // event carries this lap time, not the race time.
    const float lapTime = raceTime_ - p.lapStart;
    p.lapTimes.push_back(lapTime);
    p.bestLap = *std::min_element(p.lapTimes.begin(), p.lapTimes.end());
    p.lapStart = raceTime_;
    p.newLap = true;
    addEvent(RaceEventType::Lap, index, p.lapsCompleted, lapTime);
}

// Lets routeReset avoid nodes on which a zone could reset the car again.
bool Race::insideResetZone(float x, float y) const {
    for (const RaceZone& zone : zones_)
        if (zone.isReset() && zone.appliesTo(options_.reverse) && zone.contains(x, y)) return true;
    return false;
}

// Walks the zones in their stored order. A no-wrong-way zone or a reset that is carried out ends
// the search; a zone with a direction replaces the route's direction in dirX and dirY, the last
// one winning; one without a direction asks for the flag to be kept.
Race::ZoneVerdict Race::zoneCheck(int index, const ParticipantState& state, float& dirX, float& dirY) {
    const Vec3& at = lastPosition_[static_cast<std::size_t>(index)];
    ZoneVerdict verdict = ZoneVerdict::None;
    for (const RaceZone& zone : zones_) {
        if (zone.isReset() && !options_.resetZones) continue;
        if (!zone.appliesTo(options_.reverse) || !zone.contains(at.x, at.y)) continue;
        switch (zone.kind) {
        case ZoneKind::NoWrongWay:
            return ZoneVerdict::RightWay;
        case ZoneKind::Direction:
            if (zone.hasDirection()) {
                dirX = zone.dirX;
                dirY = zone.dirY;
            } else {
                verdict = ZoneVerdict::KeepFlag;
            }
            break;
        case ZoneKind::ResetToRoute:
        case ZoneKind::ResetToPoint: {
            // A height of 0 means no limit. Otherwise only cars below it are reset: at height 10 a
            // car at z 12 is passed over.
            if (zone.height != 0 && !(zone.height > state.position.z)) break;
            // Within 2 s of the last reset the zone is passed over.
            if (clock_ - lastReset_[static_cast<std::size_t>(index)] < kResetPause) break;
            std::optional<GridSlot> slot;
            if (zone.kind == ZoneKind::ResetToPoint) {
                const Vec3& r = zone.resetPoint;
                GridSlot s;
                s.position = Vec3{r.x, r.y, groundHeight(r.x, r.y, r.z + 1.0f).value_or(r.z)};
                const Vec3 d = zone.hasDirection() ? Vec3{zone.dirX, zone.dirY, 0} : route_.query(r.x, r.y).direction;
                s.heading = headingOf(d.x, d.y);
                slot = s;
            } else {
                slot = routeReset(at.x, at.y);
            }
            // No place to go: the zone is passed over like a refused reset.
            if (!slot) break;
            applyReset(index, *slot, static_cast<int>(zone.kind));
            return ZoneVerdict::RightWay;
        }
        }
    }
    return verdict;
}

// Raising the flag takes both a nose turned at least 110 degrees from the expected direction and
// movement that way faster than 10 mph, about 4.5 m/s. A car facing backwards while sliding
// forwards is therefore not flagged, and below that speed the flag stays as it was.
void Race::updateWrongWay(int index, const ParticipantState& state) {
    RaceParticipant& p = participants_[static_cast<std::size_t>(index)];
    float dirX = p.route.direction.x;
    float dirY = p.route.direction.y;
    const ZoneVerdict verdict = zoneCheck(index, state, dirX, dirY);
    bool wrong = p.wrongWay;
    if (verdict == ZoneVerdict::RightWay) {
        wrong = false;
    } else if (verdict == ZoneVerdict::None) {
        // While the flag is set, 10 degrees are added to the angle, so it is raised at 110 but
        // cleared only below 100. This stops it flickering near the limit.
        const float h = p.wrongWay ? kWrongWayHysteresis : 0.0f;
        const float noseAngle = planarAngle(state.forward.x, state.forward.y, dirX, dirY);
        const float speed = std::hypot(state.velocity.x, state.velocity.y);
        // Without a direction to compare with, the flag keeps its value.
        if (noseAngle < 0) {
        } else if (noseAngle + h < kWrongWayAngle) {
            wrong = false;
        } else if (std::isfinite(speed) && speed * kMphPerMetrePerSecond > kWrongWayMinMph) {
            const float motionAngle = planarAngle(state.velocity.x, state.velocity.y, dirX, dirY);
            if (motionAngle >= 0) wrong = motionAngle + h >= kWrongWayAngle;
        }
    }
    // Events are sent on a change only, not in every frame.
    if (wrong == p.wrongWay) return;
    p.wrongWay = wrong;
    addEvent(wrong ? RaceEventType::WrongWay : RaceEventType::RightWay, index, 0, raceTime_);
}

std::optional<GridSlot> Race::routeReset(float x, float y) const {
    // Nodes nearest first; the first outside every reset zone with ground under it.
    const std::vector<Vec3>& nodes = route_.nodes();
    std::vector<std::pair<float, std::size_t>> byDistance;
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        const float d = std::hypot(nodes[n].x - x, nodes[n].y - y);
        byDistance.emplace_back(std::isfinite(d) ? d : 3.0e38f, n);
    }
    std::stable_sort(byDistance.begin(), byDistance.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [distance, n] : byDistance) {
        const Vec3& node = nodes[n];
        if (insideResetZone(node.x, node.y)) continue;
        const std::optional<float> z = groundHeight(node.x, node.y, kGroundSearchTop);
        if (!z) continue;
        GridSlot slot;
        slot.position = Vec3{node.x, node.y, *z};
        // The heading follows the route at the position passed in, not at the chosen node.
        const Vec3 d = route_.query(x, y).direction;
        slot.heading = headingOf(d.x, d.y);
        return slot;
    }
    return std::nullopt;
}

// Records the reset and queues the event from which the caller moves the car. The tracker is
// cleared because its earlier place no longer fits. The previous progress stays, so a line lying
// between the old and the new place can count as crossed in the next update.
void Race::applyReset(int index, const GridSlot& slot, int kind) {
    const auto i = static_cast<std::size_t>(index);
    lastReset_[i] = clock_;
    trackers_[i].clear();
    lastPosition_[i] = slot.position;
    RaceEvent e;
    e.type = RaceEventType::Reset;
    e.participant = index;
    e.value = kind;
    e.time = raceTime_;
    e.position = slot.position;
    e.heading = slot.heading;
    events_.push_back(e);
}

bool Race::requestReset(int index, std::optional<Vec3> position) {
    checkIndex(index);
    const auto i = static_cast<std::size_t>(index);
    if (state_ != RaceState::Running || clock_ - lastReset_[i] < kResetPause) return false;
    std::optional<GridSlot> slot;
    // A given position is taken as it is, without looking for ground or zones. Otherwise the car
    // must have been seen in an update, since the search starts from its last position.
    if (position) {
        if (!finite(*position)) return false;
        const Vec3 d = route_.query(position->x, position->y).direction;
        slot = GridSlot{*position, headingOf(d.x, d.y)};
    } else if (seen_[i]) {
        slot = routeReset(lastPosition_[i].x, lastPosition_[i].y);
    }
    if (!slot) return false;
    applyReset(index, *slot, 0);
    return true;
}

// Finishers take places from the front, drop-outs from the back. Callers ask on behalf of a car
// that is not done yet, so at least one place is free and the final return is not reached.
int Race::lowestFreePlace() const {
    const int n = static_cast<int>(participants_.size());
    for (int place = 1; place <= n; ++place) {
        const bool held = std::any_of(participants_.begin(), participants_.end(),
                                      [&](const RaceParticipant& p) { return p.done && p.finalPlace == place; });
        if (!held) return place;
    }
    return n;
}

int Race::highestFreePlace() const {
    const int n = static_cast<int>(participants_.size());
    for (int place = n; place >= 1; --place) {
        const bool held = std::any_of(participants_.begin(), participants_.end(),
                                      [&](const RaceParticipant& p) { return p.done && p.finalPlace == place; });
        if (!held) return place;
    }
    return 1;
}

bool Race::dropOut(int index, int reason) {
    checkIndex(index);
    RaceParticipant& p = participants_[static_cast<std::size_t>(index)];
    if (state_ != RaceState::Running || p.done) return false;
    // The last place nobody holds yet: a knock-out may already hold the one
    // that the count of drop-outs alone would give.
    p.finalPlace = highestFreePlace();
    p.done = true;
    p.droppedOut = true;
    p.dropOutReason = reason;
    p.finishTime = raceTime_;
    ++dropped_;
    addEvent(RaceEventType::DroppedOut, index, reason, raceTime_);
    rankParticipants();
    // Checked here as well, so the race ends at once when the last active car drops out, without
    // waiting for an update.
    if (std::all_of(participants_.begin(), participants_.end(), [](const RaceParticipant& q) { return q.done; }))
        state_ = RaceState::Over;
    return true;
}

// Racing cars are ordered by total progress, the others by their fixed final place. The stable
// sort leaves ties in participant order, so equal cars do not swap places from frame to frame.
void Race::rankParticipants() {
    std::vector<int> order(participants_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const RaceParticipant& pa = participants_[static_cast<std::size_t>(a)];
        const RaceParticipant& pb = participants_[static_cast<std::size_t>(b)];
        const int ga = group(pa);
        const int gb = group(pb);
        if (ga != gb) return ga < gb;
        if (ga == 1) return pa.totalProgress > pb.totalProgress;
        return pa.finalPlace < pb.finalPlace;
    });
    for (std::size_t rank = 0; rank < order.size(); ++rank)
        participants_[static_cast<std::size_t>(order[rank])].place = static_cast<int>(rank) + 1;
}

// Sorts by the stored places, so it is only as fresh as the last ranking.
std::vector<int> Race::finishOrder() const {
    std::vector<int> order(participants_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return participants_[static_cast<std::size_t>(a)].place < participants_[static_cast<std::size_t>(b)].place;
    });
    return order;
}

void Race::knockOuts() {
    if (!options_.knockOut) return;
    const std::vector<int> order = finishOrder();
    const int n = static_cast<int>(order.size());
    for (int rank = 0; rank < n; ++rank) {
        const RaceParticipant& leader = participants_[static_cast<std::size_t>(order[rank])];
        // Lap L leaves n - L cars. With four cars, the third to complete lap 1 matches (1 + 2 + 1
        // = 4) and the fourth is out; on lap 2 the second car matches (2 + 1 + 1). Cars already
        // out still count in n.
        if (leader.done || !leader.newLap || n != leader.lapsCompleted + rank + 1) continue;
        for (int behind = rank + 1; behind < n; ++behind) {
            const int index = order[behind];
            RaceParticipant& p = participants_[static_cast<std::size_t>(index)];
            if (p.done) continue;
            p.knockedOut = true;
            p.done = true;
            // The order was taken before any flag changed, so behind + 1 is the place the car held
            // in this frame.
            p.finalPlace = behind + 1;
            p.finishTime = raceTime_;
            addEvent(RaceEventType::KnockedOut, index, p.finalPlace, raceTime_);
        }
    }
}

void Race::finishers() {
    // Going by rank gives the better place to the car that is ahead when two finish in the same
    // frame.
    for (int index : finishOrder()) {
        RaceParticipant& p = participants_[static_cast<std::size_t>(index)];
        if (p.done || p.lapsCompleted < options_.laps) continue;
        p.finalPlace = lowestFreePlace();
        p.done = true;
        p.finishTime = raceTime_;
        addEvent(RaceEventType::Finished, index, p.finalPlace, raceTime_);
    }
}

std::vector<RaceEvent> Race::takeEvents() {
    std::vector<RaceEvent> taken;
    // Swapping empties the queue, so each event is handed out once, in the order it was added.
    taken.swap(events_);
    return taken;
}

void Race::checkIndex(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= participants_.size())
        throw std::out_of_range("Race: Teilnehmer " + std::to_string(index) + " gibt es nicht");
}

const RaceParticipant& Race::participant(int index) const {
    checkIndex(index);
    return participants_[static_cast<std::size_t>(index)];
}

}  // namespace velk

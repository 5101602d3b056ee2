// Runs the race rules over an arbitrary track and arbitrary cars. The input is
// an 8-byte header, a track bundle's route network and a list of frames:
//   0     flags: 1 reversed, 2 point-to-point, 4 knock-out, 8 reset zones off;
//         bits 4..5: participants - 1
//   1     laps (signed)
//   2     finish-marker index (signed)
//   3     not used
//   4..7  size of the track bundle that follows (uint32)
//   then frames: dt (byte / 64 s), action (bits 0..1 participant, 4 reset,
//   5 reset to the car's own position, 6 drop out), and per participant seven
//   float32: position x, y, z, forward x, y, velocity x, y.
// Nothing may crash, no output may be NaN, and the places stay a ranking.
#include "engine/data/byte_view.h"
#include "engine/data/file_access.h"
#include "engine/data/track_routes.h"
#include "engine/race/race.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

using namespace velk;

constexpr std::size_t kHeader = 8;
constexpr std::size_t kPerCar = 7 * 4;
constexpr int kMaxFrames = 200;

void check(bool ok) {
    if (!ok) std::abort();
}

void checkFinite(float v) { check(!std::isnan(v)); }

void checkFinite(const Vec3& v) {
    checkFinite(v.x);
    checkFinite(v.y);
    checkFinite(v.z);
}

void checkRace(const Race& race) {
    const auto& all = race.participants();
    std::set<int> places;
    std::set<int> finalPlaces;
    for (const RaceParticipant& p : all) {
        for (float v : {p.progress, p.previousProgress, p.totalProgress, p.finishTime, p.lapStart, p.bestLap,
                        p.route.distance, p.route.progress, p.route.lateral, p.route.offset})
            checkFinite(v);
        checkFinite(p.route.point);
        checkFinite(p.route.direction);
        for (float t : p.lapTimes) checkFinite(t);
        for (float t : p.splitTimes) checkFinite(t);
        if (race.state() == RaceState::Running || race.state() == RaceState::Over) {
            check(p.place >= 1 && p.place <= static_cast<int>(all.size()));
            places.insert(p.place);
        }
        if (p.done) {
            check(p.finalPlace >= 1 && p.finalPlace <= static_cast<int>(all.size()));
            check(finalPlaces.insert(p.finalPlace).second);
        }
    }
    if (!places.empty()) check(places.size() == all.size());
    checkFinite(race.clock());
    checkFinite(race.raceTime());
}

float floatAt(const std::uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kHeader) return 0;
    std::uint32_t bundleSize;
    std::memcpy(&bundleSize, data + 4, 4);
    if (bundleSize > size - kHeader) return 0;
    RouteNetwork network;
    try {
        const ChunkFile file("fuzz.lzc", std::vector<std::uint8_t>(data + kHeader, data + kHeader + bundleSize));
        network = loadRoutes(file);
    } catch (const std::runtime_error&) {
        return 0;
    } catch (const DataRangeError&) {
        return 0;
    }

    RaceOptions options;
    options.reverse = (data[0] & 1) != 0;
    options.pointToPoint = (data[0] & 2) != 0;
    options.knockOut = (data[0] & 4) != 0;
    options.resetZones = (data[0] & 8) == 0;
    options.laps = static_cast<std::int8_t>(data[1]);
    options.finishMarker = static_cast<std::int8_t>(data[2]);
    const int cars = ((data[0] >> 4) & 3) + 1;
    const FlatGround ground;
    try {
        Race race(network, options, ground);
        for (float line : race.timingLines()) check(line >= 0 && line <= 100);
        for (const GridSlot& slot : race.startingGrid(cars)) {
            checkFinite(slot.position);
            checkFinite(slot.heading);
        }
        for (int i = 0; i < cars; ++i) race.addParticipant("Auto", i);
        race.start();

        const std::size_t frameSize = 2 + kPerCar * static_cast<std::size_t>(cars);
        std::size_t at = kHeader + bundleSize;
        for (int frame = 0; frame < kMaxFrames && at + frameSize <= size; ++frame, at += frameSize) {
            const std::uint8_t* f = data + at;
            std::vector<ParticipantState> states;
            for (int i = 0; i < cars; ++i) {
                const std::uint8_t* c = f + 2 + kPerCar * static_cast<std::size_t>(i);
                ParticipantState s;
                s.position = Vec3{floatAt(c), floatAt(c + 4), floatAt(c + 8)};
                s.forward = Vec3{floatAt(c + 12), floatAt(c + 16), 0};
                s.velocity = Vec3{floatAt(c + 20), floatAt(c + 24), 0};
                states.push_back(s);
            }
            race.update(static_cast<float>(f[0]) / 64.0f, states);
            const int who = std::min(f[1] & 3, cars - 1);
            if (f[1] & 0x10) race.requestReset(who);
            if (f[1] & 0x20) race.requestReset(who, states[static_cast<std::size_t>(who)].position);
            if (f[1] & 0x40) race.dropOut(who, f[1] & 0x80 ? kDropOutEngine : 1);
            for (const RaceEvent& e : race.takeEvents()) {
                check(e.participant >= -1 && e.participant < cars);
                checkFinite(e.time);
                checkFinite(e.position);
                checkFinite(e.heading);
                // The countdown never announces 0: that is the start signal.
                if (e.type == RaceEventType::Countdown) check(e.value >= 1 && e.value <= 3);
            }
            checkRace(race);
        }
    } catch (const std::runtime_error&) {
        // An unusable route ends the race before it begins.
    }
    return 0;
}

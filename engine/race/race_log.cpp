/*
 * Turns race events and the state of the race world into German text lines, returned as strings
 * for the caller to write out. Lines with values in them are built by format, so a value's type
 * must match its place in the pattern. Cars, participants and grid slots are matched by index
 * alone, so the three lists have to keep the same order.
 */
#include "engine/race/race_log.h"

#include "engine/race/race_world.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace velk {
namespace {

#if defined(__GNUC__)
// The pattern is argument 1 and the values start at 2, which lets the compiler check each call's
// values against its pattern.
__attribute__((format(printf, 1, 2)))
#endif
std::string format(const char* pattern, ...) {
    // vsnprintf cuts longer text to 511 characters plus the closing null.
    char buffer[512];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    return buffer;
}

// Gives "?" for an index outside the participants, such as the -1 of countdown and start events.
// Otherwise the pointer belongs to the participant's own name and holds only while that string is
// unchanged.
const char* nameOf(const RaceWorld& world, int participant) {
    if (participant < 0 || participant >= static_cast<int>(world.race().participants().size())) return "?";
    return world.race().participant(participant).name.c_str();
}

}  // namespace

std::string raceEventLine(const RaceEvent& e, const RaceWorld& world) {
    const char* name = nameOf(world, e.participant);
    switch (e.type) {
    case RaceEventType::Countdown: return format("Rennen: Countdown %d", e.value);
    case RaceEventType::Start: return "Rennen: LOS";
    // A split yields an empty string, so a caller must expect events without text.
    case RaceEventType::Split: return {};
    case RaceEventType::Lap: return format("Rennen: %s Runde %d in %s", name, e.value, raceTimeText(e.time).c_str());
    case RaceEventType::Finished:
        return format("Rennen: %s im Ziel, Platz %d, %s", name, e.value, raceTimeText(e.time).c_str());
    case RaceEventType::KnockedOut:
        return format("Rennen: %s ausgeschieden, Platz %d, %s", name, e.value, raceTimeText(e.time).c_str());
    case RaceEventType::WrongWay: return format("Rennen: %s Falschfahrt", name);
    case RaceEventType::RightWay: return format("Rennen: %s wieder richtig", name);
    case RaceEventType::Reset:
        return format("Rennen: %s zurückgesetzt auf (%.1f, %.1f, %.1f)", name, static_cast<double>(e.position.x),
                      static_cast<double>(e.position.y), static_cast<double>(e.position.z));
    case RaceEventType::DroppedOut:
        // Only kDropOutEngine is written as engine damage; every other reason reads as a total
        // loss.
        return format("Rennen: %s ausgeschieden, %s", name, e.value == kDropOutEngine ? "Motorschaden" : "Totalschaden");
    }
    return {};
}

std::vector<std::string> raceStatusLines(const RaceWorld& world, float meanFrameMs, int frames) {
    const Race& race = world.race();
    const std::string time = raceTimeText(race.raceTime());
    std::vector<std::string> lines;
    lines.push_back(format("Stand %s: Bildzeit %.1f ms über %d Bilder", time.c_str(), static_cast<double>(meanFrameMs),
                           frames));
    for (std::size_t i = 0; i < world.cars().size(); ++i) {
        const CarPhysics& car = *world.cars()[i].physics;
        const RaceParticipant& p = race.participant(static_cast<int>(i));
        const Vec3 at = car.position();
        // The running lap is one above those completed, capped for a car that has finished: of 3
        // laps, 2 completed gives 3, and so does 3.
        const int lap = std::min(p.lapsCompleted + 1, race.options().laps);
        // The factor 3.6 turns m/s into km/h, so 50 prints as 180. The gear prints one lower than
        // the physics counts it: 2 as 1.
        lines.push_back(format("Stand %s %s: (%.0f, %.0f, %.1f) %.0f km/h Gang %d, Runde %d, %.1f %%, Platz %d%s",
                               time.c_str(), p.name.c_str(), static_cast<double>(at.x), static_cast<double>(at.y),
                               static_cast<double>(at.z), static_cast<double>(car.speed() * 3.6f), car.gear() - 1, lap,
                               static_cast<double>(p.progress), p.place, p.wrongWay ? ", falsch herum" : ""));
    }
    if (const RaceTraffic* traffic = world.traffic()) {
        const TrafficCounts c = traffic->counts();
        lines.push_back(format("Stand %s Verkehr: %d fahren, %d getroffen, nächster %.0f m, %d Stöße, %d neu gesetzt",
                               time.c_str(), c.driving, c.hit, static_cast<double>(c.nearest), c.bumps, c.respawned));
    }
    return lines;
}

std::vector<std::string> raceSetupLines(const RaceWorld& world, const std::string& kind, int difficulty,
                                        int trackNumber, const std::string& trackName, unsigned citySections,
                                        unsigned collisionPolygons) {
    const Race& race = world.race();
    std::vector<std::string> lines;
    // traffic() may be null, which is reported as 0 cars.
    const unsigned trafficCars = world.traffic() ? world.traffic()->carCount() : 0;
    lines.push_back(format("Rennen: Art %s, Schwierigkeit %d, Verkehrsstufe %d (%u Autos)", kind.c_str(), difficulty,
                           world.trafficLevel(), trafficCars));
    lines.push_back(format("Rennen: Strecke %d (%s), %d Runde(n)%s, %u Teilnehmer, Stadt %u Sektionen, %u "
                           "Kollisionspolygone",
                           trackNumber, trackName.c_str(), race.options().laps, race.options().reverse ? ", rückwärts" : "",
                           static_cast<unsigned>(world.cars().size()), citySections, collisionPolygons));
    // Stops at the shorter list, so a spare grid slot or a car without one gets no line.
    for (std::size_t i = 0; i < world.grid().size() && i < world.cars().size(); ++i) {
        const GridSlot& slot = world.grid()[i];
        // Adding 0.0f to the height turns negative zero into plain zero, so it prints as 0.0
        // rather than -0.0.
        lines.push_back(format("Rennen: Platz %u %s bei (%.1f, %.1f, %.1f)%s", static_cast<unsigned>(i + 1),
                               world.cars()[i].name.c_str(), static_cast<double>(slot.position.x),
                               static_cast<double>(slot.position.y), static_cast<double>(slot.position.z + 0.0f),
                               world.cars()[i].driver == DriverKind::Computer ? " (KI)" : ""));
    }
    return lines;
}

}  // namespace velk

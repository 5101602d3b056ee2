/*
 * Translates a quick race chosen in the menu into the request that starts the race mode, turning
 * the mode number into an event name and the track number into text.
 */
#include "engine/frontend/menu_requests.h"

#include "common/log.h"

namespace velk::app {

const char* raceEventOf(int mode) {
    switch (mode) {
    case 1: return "sprint";
    case 2: return "knockout";
    case 5: return "drag";
    case 6: return "drift";
    default: return "circuit";
    }
}

ModeRequest raceRequestOf(const RaceChoice& choice) {
    logLine("Menü: Rennen Modus %d, Strecke %d%s", choice.mode, choice.track, choice.reverse ? ", rückwärts" : "");
    ModeRequest request = plainRequest("race");
    request.track = std::to_string(choice.track);
    request.reverse = choice.reverse;
    request.returnToMenu = true;
    request.event = raceEventOf(choice.mode);
    request.car = choice.car;
    // Marks the levels as given even when all eleven are 0.
    request.hasLevels = true;
    request.levels = choice.levels;
    request.carParts = choice.parts;
    return request;
}

}  // namespace velk::app

#pragma once
// What the menu mode makes of the front end's decisions: the race request.
#include "engine/app/mode.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velk::app {

// A quick race as the front end hands it over.
struct RaceChoice {
    int mode = 0;    // quick-race mode number
    int track = 0;
    bool reverse = false;
    std::string car;  // empty: no car (the run options' car)
    std::array<std::int32_t, 11> levels{};
    std::vector<std::pair<std::uint8_t, std::uint32_t>> parts;
};

// The race event of a mode number: 1 sprint, 2 knockout, 5 drag, 6 drift,
// every other circuit.
const char* raceEventOf(int mode);

// The request for mode "race" that returns to the menu afterwards; logs
// "Menü: Rennen Modus %d, Strecke %d" with ", rückwärts" when reversed.
ModeRequest raceRequestOf(const RaceChoice& choice);

}  // namespace velk::app

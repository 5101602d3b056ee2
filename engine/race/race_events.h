#pragma once
// What happened in a race update, in the order it happened; the race session
// turns these into log lines, sounds and display changes.
#include "engine/world/vec3.h"

#include <cstdint>

namespace velk {

enum class RaceEventType : std::uint8_t {
    Countdown = 0,   // value 3, 2, 1
    Start = 1,       // value 0
    Split = 2,       // value: checkpoint; time: race time
    Lap = 3,         // value: lap number; time: lap time
    Finished = 4,    // value: place; time: race time
    KnockedOut = 5,  // value: place; time: race time
    WrongWay = 6,
    RightWay = 7,
    Reset = 8,       // value: zone kind (0 when asked for); time: race time; position, heading
    DroppedOut = 9,  // value: reason; time: race time
};

struct RaceEvent {
    RaceEventType type = RaceEventType::Countdown;
    int participant = -1;  // -1 for the countdown and the start signal
    int value = 0;
    float time = 0;
    Vec3 position;         // resets only
    float heading = 0;     // resets only: radians about z, 0 = +x
};

// The drop-out reason that the session reports as engine damage.
inline constexpr int kDropOutEngine = 6;

}  // namespace velk

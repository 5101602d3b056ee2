#pragma once
// The player's car as the race board hears it: once a frame the race fills a
// CarSoundInput, and the kept RaceSoundState turns it into sound commands for
// the engine, gear shifts, nitrous, skids, impacts, scraping and wind.
#include "engine/audio/sound_command.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velk::audio {

struct CarSoundWheel {
    bool contact = false;
    std::int32_t surface = 0;
    float slipVelocity = 0;  // m/s
    float sideSlip = 0;      // speed × sin(slip angle) above 3 m/s, else 0
};

// Laid out as the race hands it over (100 bytes).
struct CarSoundInput {
    float speed = 0;           // m/s
    float engineFraction = 0;  // (rpm − idle) / max(maximum − idle, 1)
    float throttle = 0;        // 0..1
    std::array<CarSoundWheel, 4> wheels{};
    bool shifting = false;     // between gears, or the clutch not engaged
    bool nitrous = false;      // a burn is on
    float wallImpact = 0;      // largest wall impact speed since the last call, m/s
    bool wallContact = false;  // touched a wall since the last call
    float playerImpact = 0;    // largest collision impact of the last step, m/s
    std::int32_t countdown = 0;  // the countdown number shown this frame, else 0
    bool startSignal = false;
    bool paused = false;
};
static_assert(sizeof(CarSoundInput) == 100);
static_assert(offsetof(CarSoundInput, wheels) == 12 && offsetof(CarSoundInput, shifting) == 76 &&
              offsetof(CarSoundInput, wallImpact) == 80 && offsetof(CarSoundInput, playerImpact) == 88 &&
              offsetof(CarSoundInput, startSignal) == 96);

// The race board's loop slots.
enum RaceLoopSlot : int {
    kEngineSlot = 0,
    kSideSkidSlot = 1,
    kSpinSkidSlot = 2,
    kWindSlot = 3,
    kScrapeSlot = 4,
    kNitrousSlot = 5,
};

struct RaceSoundState {
    struct Loop {
        bool active = false;
        float volume = 0;
    };
    std::array<Loop, kBoardSlots> loops{};
    bool first = true;  // the first frame only takes the baselines
    bool shifting = false;
    bool nitrous = false;
    float sideSkidTime = 0;
    float spinSkidTime = 0;
    float scrapeTime = 0;
    float impactPause = 0;
};

// Volumes rise at 8 and fall at 6 per second.
inline constexpr float kLoopRise = 8.0f;
inline constexpr float kLoopFall = 6.0f;

// The frame's commands in the order the board must execute them.
std::vector<SoundCommand> raceSoundCommands(RaceSoundState& state, const CarSoundInput& input, float dt);

}  // namespace velk::audio

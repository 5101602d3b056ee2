#pragma once
// The engine's command line, parsed once at start-up into a read-only record
// that every mode reaches through the application context.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/paths.h"

namespace velk {

struct RunOptions {
    std::string dataFolder = exeFolder();
    std::string mode;  // empty: the entry chooses the first mode itself
    std::string track = "1001";
    std::string car = "RX7";
    std::string paint;
    std::string rim;
    int32_t laps = 2;
    int32_t opponents = 3;
    std::string event = "circuit";
    int32_t difficulty = 1;
    int32_t tune = 0;
    int32_t traffic = -1;  // -1: use the settings
    bool reverse = false;
    bool autodrive = false;
    bool mute = false;
    bool testpilot = false;
    float speed = 1.0f;
    bool turbo = false;
    bool debug = false;
    // After parsing this mirrors isBackgroundRun(); later checks should still
    // ask the environment, which a parent process may have set.
    bool background = false;
    bool walls = false;
    std::vector<float> cam;  // x, y, z, yaw, pitch when given
    double quitAfter = 0.0;  // 0: never
    std::string shotFile;
    double shotAt = 5.0;
    double fixedDt = 0.0;  // 0: follow real time
    std::vector<std::string> keys;
    // The display overrides below apply to this run only and are never
    // written back to velk.ini.
    std::string windowKind;
    int32_t resWidth = 0;
    int32_t resHeight = 0;
    int32_t integer = -1;
    std::string borders;
    int32_t intro = -1;  // 1: skip the intro movies, 0: play them
    std::string movie;
    std::string career;
    std::string profiles;
    int32_t eventId = -1;  // -1: none
    int32_t autocareer = 0;  // 0: off
};

// Argument 0, the program path, is skipped. A bad command line raises
// std::runtime_error whose text is the message directly followed by
// usageText(). May set VELK_BACKGROUND in the process environment.
RunOptions parseRunOptions(int argc, const char* const* argv);

// Nine lines joined by line feeds, without a final line break.
std::string_view usageText();

}  // namespace velk

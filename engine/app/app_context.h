#pragma once
// Everything a mode may reach. Built once by the entry; it owns nothing but its
// copy of the scripted keys.
#include "common/settings.h"
#include "engine/app/run_options.h"

#include <string>
#include <vector>

namespace velk {
class GameWindow;
class GraphicsDevice;
class DisplaySettings;
class Career;
namespace audio {
class AudioSystem;
}

namespace app {

struct AppContext {
    const RunOptions& options;
    GameWindow& window;
    GraphicsDevice& device;
    audio::AudioSystem& audio;
    DisplaySettings& display;
    Career* career;  // none when the career data could not be loaded
    std::vector<std::string> keys;
    Settings settings;
};

bool isAutomaticRun(const RunOptions& options);

}  // namespace app
}  // namespace velk

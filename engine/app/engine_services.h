#pragma once
// What the engine's start-up creates through the platform layer. The Windows
// build supplies the real window, device, audio and career; tests supply fakes,
// so start-up, loop and shut-down run natively.
#include "common/settings.h"
#include "engine/app/run_options.h"

#include <memory>
#include <string>

namespace velk {
class GameWindow;
class GraphicsDevice;
class DisplaySettings;
class Career;
namespace audio {
class AudioSystem;
}

namespace app {

class Clock;
class ModeFactory;

class EngineServices {
public:
    virtual ~EngineServices() = default;
    virtual std::string programPath() = 0;
    virtual std::unique_ptr<DisplaySettings> createDisplaySettings(const Settings& settings, bool background,
                                                                   const std::string& iniPath) = 0;
    virtual std::unique_ptr<GameWindow> createWindow(const std::string& title, int clientWidth,
                                                     int clientHeight) = 0;
    virtual std::unique_ptr<GraphicsDevice> createDevice(GameWindow& window, int width, int height) = 0;
    virtual std::unique_ptr<audio::AudioSystem> createAudio(GameWindow& window, const RunOptions& options,
                                                            bool silent, const Settings& settings) = 0;
    // None when the career data could not be loaded.
    virtual std::unique_ptr<Career> createCareer(const RunOptions& options) = 0;
    virtual ModeFactory& modeFactory() = 0;
    virtual Clock& clock() = 0;
    virtual void sleep(int milliseconds) = 0;
    virtual void showErrorBox(const std::string& text) = 0;
};

}  // namespace app
}  // namespace velk

#include "engine/app/win32_services.h"

#include "common/background_run.h"
#include "common/platform.h"
#include "common/wide_text.h"
#include "engine/audio/audio_system.h"
#include "engine/career/career.h"
#include "engine/render/display_settings.h"
#include "engine/render/graphics_device.h"
#include "engine/render/win32_game_window.h"

#include <windows.h>

namespace velk::app {
namespace {

// Stand-ins for the services whose real versions are not part of this program
// yet. They keep the start-up order and the loop exactly as they will be.
class WindowedOnlyDisplay final : public DisplaySettings {
public:
    explicit WindowedOnlyDisplay(const Settings& settings)
        : width_(settings.width > 0 ? settings.width : 640), height_(settings.height > 0 ? settings.height : 480) {}
    int initialWidth() const override { return width_; }
    int initialHeight() const override { return height_; }
    void start(GameWindow&, GraphicsDevice&) override {}
    void toggle(GameWindow&, GraphicsDevice&) override {}
    bool pending() const override { return false; }
    void applyPending(GameWindow&, GraphicsDevice&) override {}
    void storeOnExit(GameWindow&) override {}
    void copyDisplayFields(Settings&) const override {}

private:
    int width_, height_;
};

class NoDrawingDevice final : public GraphicsDevice {
public:
    DeviceState testCooperativeLevel() override { return DeviceState::ok; }
    bool beginFrame(uint32_t) override { return true; }
    void setFrameDefaults() override {}
    void endFrame() override {}
    void resize(int, int) override {}
    bool saveBackBuffer(const std::string&) override { return false; }
};

class SilentAudio final : public audio::AudioSystem {
public:
    void frame() override {}
};

}  // namespace

std::string Win32Services::programPath() { return platform::programPath(); }

std::unique_ptr<DisplaySettings> Win32Services::createDisplaySettings(const Settings& settings, bool,
                                                                      const std::string&) {
    return std::make_unique<WindowedOnlyDisplay>(settings);
}

std::unique_ptr<GameWindow> Win32Services::createWindow(const std::string& title, int clientWidth,
                                                        int clientHeight) {
    return std::make_unique<Win32GameWindow>(title, clientWidth, clientHeight, true, isBackgroundRun());
}

std::unique_ptr<GraphicsDevice> Win32Services::createDevice(GameWindow&, int, int) {
    return std::make_unique<NoDrawingDevice>();
}

std::unique_ptr<audio::AudioSystem> Win32Services::createAudio(GameWindow&, const RunOptions&, bool,
                                                               const Settings&) {
    return std::make_unique<SilentAudio>();
}

std::unique_ptr<Career> Win32Services::createCareer(const RunOptions&) { return nullptr; }

void Win32Services::sleep(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

void Win32Services::showErrorBox(const std::string& text) {
    MessageBoxW(nullptr, toWide(text).c_str(), L"velk", MB_OK | MB_ICONERROR);
}

}  // namespace velk::app

/*
 * Connects the engine's start-up to Windows: one class builds the concrete modes, the other
 * supplies the window, Direct3D 9 device, DirectSound audio, career, sleep and error box. The
 * window has to be created first, because device and audio are both built on its handle. Ownership
 * of each created object passes to the caller.
 */
#include "engine/app/win32_services.h"

#include "common/background_run.h"
#include "common/platform.h"
#include "common/wide_text.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/dsound_output.h"
#include "engine/career/career.h"
#include "engine/frontend/menu_mode.h"
#include "engine/movie/movie_mode.h"
#include "engine/render/display_settings.h"
#include "engine/render/d3d9_device.h"
#include "engine/render/presentation.h"
#include "engine/race/race_session.h"
#include "engine/render/win32_game_window.h"
#include "engine/vehicle/car_viewer.h"
#include "engine/world/track_viewer.h"

#include <windows.h>

namespace velk::app {

std::unique_ptr<Mode> Win32ModeFactory::makeRace(AppContext& context, const ModeRequest& request) {
    return std::make_unique<RaceSession>(context, request);
}

std::unique_ptr<Mode> Win32ModeFactory::makeMenu(AppContext& context, const ModeRequest& request) {
    return std::make_unique<MenuMode>(context, request);
}

std::unique_ptr<Mode> Win32ModeFactory::makeTrack(AppContext& context, const std::string& track) {
    return std::make_unique<TrackViewer>(context, track);
}

std::unique_ptr<Mode> Win32ModeFactory::makeCar(AppContext& context) { return std::make_unique<CarViewer>(context); }

std::unique_ptr<Mode> Win32ModeFactory::makeMovie(AppContext& context, const ModeRequest& request) {
    return std::make_unique<MovieMode>(context, request);
}

std::string Win32Services::programPath() { return platform::programPath(); }

std::unique_ptr<DisplaySettings> Win32Services::createDisplaySettings(const Settings& settings, bool background,
                                                                      const std::string& iniPath) {
    // Both queries are static and need no window object, so the default window size can be worked
    // out before one exists.
    const auto [workWidth, workHeight] = Win32GameWindow::workAreaSize();
    const auto [frameWidth, frameHeight] = Win32GameWindow::overlappedFrameSize();
    return std::make_unique<DisplaySettings>(settings, background, iniPath,
                                             defaultWindowSize(workWidth, workHeight, frameWidth, frameHeight));
}

std::unique_ptr<GameWindow> Win32Services::createWindow(const std::string& title, int clientWidth,
                                                        int clientHeight) {
    // The background state is asked from the process-wide check rather than passed in by the
    // caller.
    return std::make_unique<Win32GameWindow>(title, clientWidth, clientHeight, true, isBackgroundRun());
}

std::unique_ptr<GraphicsDevice> Win32Services::createDevice(GameWindow& window, int width, int height) {
    // The cast is not checked at run time: the window must be one made by createWindow above,
    // since any other GameWindow type would be undefined behaviour. createAudio relies on the same
    // rule.
    return std::make_unique<D3D9Device>(static_cast<Win32GameWindow&>(window).handle(), width, height);
}

std::unique_ptr<audio::AudioSystem> Win32Services::createAudio(GameWindow& window, const RunOptions& options,
                                                               bool silent, const Settings& settings) {
    auto audio = std::make_unique<audio::AudioSystem>(
        options.dataFolder, silent, audio::directSoundOpener(static_cast<Win32GameWindow&>(window).handle()));
    // The volumes are set before the caller receives the object, so it starts out with the levels
    // from the settings.
    audio->setVolumes(settings.options);
    return audio;
}

std::unique_ptr<Career> Win32Services::createCareer(const RunOptions& options) {
    // The velk:: prefix is needed: inside this member function the plain name finds the member
    // createCareer, which hides the free function.
    return velk::createCareer(options, folderOf(programPath()));
}

// Sleep takes an unsigned count, so a negative value would turn into an extremely long wait;
// callers must pass zero or more.
void Win32Services::sleep(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

void Win32Services::showErrorBox(const std::string& text) {
    // Without an owner the box also works when no game window exists. The call blocks until the
    // user closes it.
    MessageBoxW(nullptr, toWide(text).c_str(), L"velk", MB_OK | MB_ICONERROR);
}

}  // namespace velk::app

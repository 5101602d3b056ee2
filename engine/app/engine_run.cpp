#include "engine/app/engine_run.h"

#include "common/background_run.h"
#include "common/log.h"
#include "common/paths.h"
#include "engine/app/app_context.h"
#include "engine/app/engine_services.h"
#include "engine/app/main_loop.h"
#include "engine/app/run_settings.h"
#include "engine/audio/audio_system.h"
#include "engine/career/career.h"
#include "engine/render/display_settings.h"
#include "engine/render/game_window.h"
#include "engine/render/graphics_device.h"

#include <exception>

namespace velk::app {
namespace {

std::vector<const char*> argumentVector(const std::vector<std::string>& arguments) {
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    return argv;
}

// Unattended callers (test scripts) pass screenshot or quit switches; they
// must never be stopped by a box waiting for a click. A command line that
// fails before its end never reaches the step that marks the run as a
// background run, so "-background" itself counts here too.
bool mentionsUnattendedSwitch(const std::vector<std::string>& arguments) {
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a.find("shot") != std::string::npos || a.find("quit") != std::string::npos) return true;
        if (a == "-background" || a == "--background") return true;
    }
    return false;
}

}  // namespace

int runEngine(const std::vector<std::string>& arguments, EngineServices& services) {
    const std::string folder = folderOf(services.programPath());
    openLog(joinPath(folder, "velk.log"));

    const std::vector<const char*> argv = argumentVector(arguments);
    const RunOptions options = parseRunOptions(static_cast<int>(arguments.size()), argv.data());
    logLine("velk: Spielverzeichnis %s, Modus %s", options.dataFolder.c_str(),
            options.mode.empty() ? "(Standard)" : options.mode.c_str());

    const std::string iniPath = joinPath(folder, "velk.ini");
    Settings settings = buildRunSettings(options, iniPath);
    logLine("Intro-Filme: %s", settings.skipIntro ? "übersprungen (skip_intro)" : "an");

    // Declared in creation order, so leaving this scope (normally or by an
    // error) destroys career, audio, device and window in reverse.
    std::unique_ptr<DisplaySettings> display =
        services.createDisplaySettings(settings, options.background, iniPath);
    std::unique_ptr<GameWindow> window =
        services.createWindow("Kaldora (velk)", display->initialWidth(), display->initialHeight());
    std::unique_ptr<GraphicsDevice> device =
        services.createDevice(*window, window->clientWidth(), window->clientHeight());
    display->start(*window, *device);
    std::unique_ptr<audio::AudioSystem> audio =
        services.createAudio(*window, options, options.mute || isBackgroundRun(), settings);
    std::unique_ptr<Career> career = services.createCareer(options);

    AppContext context{options, *window, *device, *audio, *display, career.get(), options.keys, settings};
    MainLoop loop(context, services.modeFactory(), services.clock(),
                  [&services](int milliseconds) { services.sleep(milliseconds); });
    loop.createFirstMode();
    const int exitCode = loop.run();

    if (options.turbo)
        logLine("Turbo: %.1f s Spielzeit in %.1f s", options.speed * loop.gameClock(), loop.realSeconds());
    display->storeOnExit(*window);
    logLine("velk: beendet");
    loop.destroyMode();
    context.keys.clear();
    return exitCode;
}

int engineMain(const std::vector<std::string>& arguments, EngineServices& services) {
    try {
        return runEngine(arguments, services);
    } catch (const std::exception& error) {
        logLine("Fehler: %s", error.what());
        if (!isBackgroundRun() && !mentionsUnattendedSwitch(arguments)) services.showErrorBox(error.what());
        return 1;
    }
}

}  // namespace velk::app

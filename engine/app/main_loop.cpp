/*
 * Picks the first mode and then drives the current one frame by frame until something ends the
 * run. Each pass reads the clock, settles window and display changes and updates the mode; then it
 * either switches to the mode that was requested or draws and presents. createFirstMode or setMode
 * has to come before run, which returns 0 at once when there is no mode. The loop time in clock_
 * counts from start_, or in fixed steps when -fixed-dt is set.
 */
#include "engine/app/main_loop.h"

#include "common/background_run.h"
#include "common/log.h"
#include "engine/app/app_context.h"
#include "engine/app/clock.h"
#include "engine/app/mode_factory.h"
#include "engine/audio/audio_system.h"
#include "engine/career/career.h"
#include "engine/movie/movie_request.h"
#include "engine/render/display_settings.h"
#include "engine/render/game_window.h"
#include "engine/render/graphics_device.h"

#include <algorithm>
#include <stdexcept>

namespace velk::app {

MainLoop::MainLoop(AppContext& context, ModeFactory& factory, Clock& clock, SleepFunction sleep)
    : context_(context), factory_(factory), realClock_(clock), sleep_(sleep) {}

MainLoop::~MainLoop() = default;

void MainLoop::createFirstMode() {
    const RunOptions& options = context_.options;
    if (isAutomaticRun(options)) {
        if (!context_.career) throw std::runtime_error("Karriere: keine Karriere für den automatischen Lauf");
        ModeRequest first = context_.career->firstAutomaticRequest();
        // A "quit" request leaves mode_ empty, so run() ends before its first pass with exit code
        // 0.
        if (first.mode != "quit") mode_ = createMode(context_, first, factory_);
        return;
    }

    // The intro plays only when the start would lead to the menu anyway. An explicit -movie comes
    // before -mode and is followed by the menu; -mode counts again only if no movie request
    // results.
    const bool introWanted = !context_.settings.skipIntro && (options.mode.empty() || options.mode == "menu");
    if (!options.movie.empty() || introWanted) {
        std::vector<std::string> names;
        if (!options.movie.empty())
            names.push_back(options.movie);
        else
            names = {"logo_eng", "thx_logo", "e3_title"};
        ModeRequest movies = buildMovieRequest(options.dataFolder, names, plainRequest("menu"));
        if (movies.mode == "movie") {
            mode_ = createMode(context_, movies, factory_);
            return;
        }
    }

    if (!options.mode.empty()) {
        ModeRequest request = plainRequest(options.mode);
        request.track = options.track;
        request.reverse = options.reverse;
        mode_ = createMode(context_, request, factory_);
        return;
    }

    try {
        mode_ = createMode(context_, plainRequest("menu"), factory_);
    } catch (const std::exception& error) {
        // Only -debug turns a failed menu into a race; otherwise the error leaves the function and
        // no mode is set.
        if (!options.debug) throw;
        logLine("Menü geht nicht (%s), -debug: starte das Rennen", error.what());
        ModeRequest race = plainRequest("race");
        race.track = options.track;
        race.reverse = options.reverse;
        mode_ = createMode(context_, race, factory_);
    }
}

double MainLoop::readClock() {
    const double fixedDt = context_.options.fixedDt;
    // The counter rises before use, so with a step of 1/60 the first call gives 1/60 and the
    // sixtieth gives 1.0.
    if (fixedDt > 0) return static_cast<double>(++fixedFrames_) * fixedDt;  // no drift from summing
    return realClock_.seconds() - start_;
}

double MainLoop::realSeconds() const { return realClock_.seconds() - start_; }

void MainLoop::switchTo(const ModeRequest& request) {
    // The name is copied into a string because the mode that supplied the pointer is destroyed on
    // the next line.
    const std::string oldName = mode_->name();
    mode_.reset();  // the old mode is gone before the new one is built
    try {
        mode_ = createMode(context_, request, factory_);
    } catch (const std::exception& error) {
        logLine("Wechsel %s -> %s gescheitert: %s", oldName.c_str(), request.mode.c_str(), error.what());
        // Building the menu again after the menu itself failed would be pointless, and an
        // automatic run must not end up waiting in a menu. In other cases the menu replaces the
        // failed mode; if it fails too, that error escapes.
        if (request.mode == "menu" || isAutomaticRun(context_.options)) throw;
        mode_ = createMode(context_, plainRequest("menu"), factory_);
    }
    // Loading time is not handed to the new mode; a fixed clock did not move.
    if (context_.options.fixedDt <= 0) clock_ = realClock_.seconds() - start_;
}

int MainLoop::run() {
    const RunOptions& options = context_.options;
    GameWindow& window = context_.window;
    GraphicsDevice& device = context_.device;
    DisplaySettings& display = context_.display;
    const bool shotWanted = !options.shotFile.empty();

    start_ = realClock_.seconds();
    clock_ = 0;
    fixedFrames_ = 0;
    int exitCode = 0;

    while (mode_ && window.pump()) {
        const double t = readClock();
        // After a stall of 3 s the update gets only 0.1 s, while clock_ still moves on by the full
        // 3 s, so lost time is not caught up. The speed factor comes after this limit: at speed 20
        // one update can cover 2 s.
        const double dt = std::clamp(t - clock_, 0.0, 0.1);
        clock_ = t;
        const float step = static_cast<float>(dt) * options.speed;

        if (options.quitAfter > 0 && t > options.quitAfter) break;

        if (window.takeToggle()) {
            // A Direct3D 9 device cannot be reset while default-pool resources are alive, so the
            // mode drops its own before each change to the display.
            mode_->releaseDeviceResources();
            display.toggle(window, device);
            display.copyDisplayFields(context_.settings);
        }
        if (display.pending()) {
            mode_->releaseDeviceResources();
            display.applyPending(window, device);
            display.copyDisplayFields(context_.settings);
        }
        if (window.takeResized()) {
            mode_->releaseDeviceResources();
            device.resize(window.clientWidth(), window.clientHeight());
        }

        mode_->update(step);
        context_.audio.frame();
        window.setCaptureWanted(!isBackgroundRun() && mode_->capturesMouse());

        // takePending moves the request out of the mode, so it outlives the mode that switchTo
        // destroys. The continue gives the new mode an update before its first draw.
        if (auto request = mode_->takePending()) {
            if (request->mode == "quit") break;
            switchTo(*request);
            continue;
        }

        // Turbo draws nothing until shortly before a wanted screenshot. With -shot-at 5 and a step
        // of 1/60, drawing starts at about t = 4.93.
        if (options.turbo && (!shotWanted || options.shotAt - 4 * options.fixedDt > t)) continue;

        if (device.testCooperativeLevel() == DeviceState::notReset) mode_->releaseDeviceResources();
        if (!device.beginFrame(mode_->clearColor())) {
            // The pause keeps the loop from spinning while the device is unavailable. A screenshot
            // that falls due meanwhile is taken on the next frame that can be drawn.
            sleep_(50);
            continue;
        }
        device.setFrameDefaults();
        mode_->draw();
        // The back buffer is read before presenting: with a discarding swap
        // chain its content is undefined afterwards. What is saved is exactly
        // what this frame presents.
        const bool shotDue = shotWanted && t >= options.shotAt;
        const bool saved = shotDue && device.saveBackBuffer(options.shotFile);
        device.endFrame();

        if (shotDue) {
            logLine("Bild %s (Modus %s): %s", options.shotFile.c_str(), mode_->name(),
                    saved ? "gespeichert" : "FEHLER");
            if (!saved) exitCode = 1;  // a run whose one product failed must not look successful
            break;
        }
    }
    return exitCode;
}

}  // namespace velk::app

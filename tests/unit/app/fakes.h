/*
 * Stands in for the clock, window, device, display settings, audio, career and modes, so the loop
 * runs without hardware and in scripted time. Calls and destructors append a line to an Events
 * list that the test owns; the fakes hold it by reference, so it has to outlive them. Public
 * fields work in both directions: a test sets some to steer a result, such as canDraw or
 * closeAtPump, and reads others, such as pumps or steps. FakeFactory joins the parts by building
 * FakeModes that the test scripts through configure and onUpdate.
 */
#pragma once
// Recording fakes for everything the main loop and the start-up talk to. They
// write into one shared event list so tests can check the order of calls.
#include "engine/app/app_context.h"
#include "engine/app/clock.h"
#include "engine/app/engine_services.h"
#include "engine/app/mode_factory.h"
#include "engine/audio/audio_system.h"
#include "engine/career/career.h"
#include "engine/render/display_settings.h"
#include "engine/render/game_window.h"
#include "engine/render/graphics_device.h"

#include <functional>
#include <utility>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace velk::test {

using Events = std::vector<std::string>;

// Real time as the test scripts it: each read advances by `step`.
class FakeClock final : public app::Clock {
public:
    // Advances first and returns the new value, so the first read gives 100.01. Two reads in a row
    // differ by 0.01, and a test adds to now to play a delay.
    double seconds() override { return now += step; }
    double now = 100.0;
    double step = 0.01;
};

class FakeWindow final : public GameWindow {
public:
    explicit FakeWindow(Events& events) : events_(events) {}
    ~FakeWindow() override { events_.push_back("destroy window"); }
    bool pump() override {
        ++pumps;
        // Zero means the window stays open. With closeAtPump at 4 the first three pumps return
        // true and the fourth returns false; closed then stays set, so later pumps return false
        // too.
        if (closeAtPump > 0 && pumps >= closeAtPump) closed = true;
        return !closed;
    }
    int clientWidth() const override { return width; }
    int clientHeight() const override { return height; }
    // Keeps the whole history instead of the last value, so a test can see when the wish changed.
    void setCaptureWanted(bool wanted) override { captureWanted.push_back(wanted); }
    void applyWindowed(int w, int h) override {
        events_.push_back("window windowed " + std::to_string(w) + "x" + std::to_string(h));
        // Compared before the new size is stored, otherwise no change would ever be seen. Applying
        // the current size leaves resized as it was.
        if (w != width || h != height) resized = true;
        width = w;
        height = h;
    }
    void applyBorderless() override {
        events_.push_back("window borderless");
        // Takes the size of the monitor, so from the default 800x600 this sets resized and leaves
        // 1920x1080.
        applySize(monitor.first, monitor.second);
    }
    void applyExclusive(int w, int h) override {
        events_.push_back("window exclusive " + std::to_string(w) + "x" + std::to_string(h));
        applySize(w, h);
    }
    std::pair<int, int> monitorSize() const override { return monitor; }
    bool isMinimized() const override { return minimized; }

    int pumps = 0;
    int closeAtPump = 0;
    bool closed = false;
    int width = 800;
    int height = 600;
    std::pair<int, int> monitor{1920, 1080};
    bool minimized = false;
    std::vector<bool> captureWanted;

private:
    void applySize(int w, int h) {
        if (w != width || h != height) resized = true;
        width = w;
        height = h;
    }
    Events& events_;
};

class FakeDevice final : public GraphicsDevice {
public:
    explicit FakeDevice(Events& events) : events_(events) {}
    ~FakeDevice() override { events_.push_back("destroy device"); }
    DeviceState testCooperativeLevel() override { return state; }
    bool beginFrame(uint32_t color) override {
        // Recorded in decimal and also when canDraw is false, so the event shows the attempt and
        // not its success.
        events_.push_back("begin " + std::to_string(color));
        return canDraw;
    }
    void setFrameDefaults() override { events_.push_back("defaults"); }
    void endFrame() override { events_.push_back("end"); }
    void resize(int w, int h) override { events_.push_back("resize " + std::to_string(w) + "x" + std::to_string(h)); }
    bool goWindowed(int w, int h) override {
        events_.push_back("device windowed " + std::to_string(w) + "x" + std::to_string(h));
        backWidth = w;
        backHeight = h;
        return true;
    }
    bool goExclusive(const DisplayMode& mode) override {
        events_.push_back("device exclusive " + std::to_string(mode.width) + "x" + std::to_string(mode.height));
        // Fails after the event is recorded and before the sizes are touched, so a refused switch
        // is visible in the list while the back buffer keeps its old size.
        if (!exclusiveWorks) return false;
        backWidth = static_cast<int>(mode.width);
        backHeight = static_cast<int>(mode.height);
        return true;
    }
    std::optional<DisplayMode> nearestDisplayMode(int w, int h) override {
        // The qualified name is needed: inside this class the plain name would find this member
        // instead of the free function that searches the list.
        return velk::nearestDisplayMode(modes, w, h);
    }
    int backBufferWidth() const override { return backWidth; }
    int backBufferHeight() const override { return backHeight; }
    bool saveBackBuffer(const std::string& path) override {
        // Writes no file; the event and the scripted result are all a test gets.
        events_.push_back("save " + path);
        return saveWorks;
    }

    DeviceState state = DeviceState::ok;
    bool canDraw = true;
    bool saveWorks = true;
    bool exclusiveWorks = true;
    std::vector<DisplayMode> modes{{1920, 1080, 60}, {1280, 1024, 75}};
    int backWidth = 800;
    int backHeight = 600;

private:
    Events& events_;
};

// Records what the loop asks of the display settings (their own behaviour is
// tested on their own).
class FakeDisplay final : public DisplaySettings {
public:
    explicit FakeDisplay(Events& events) : DisplaySettings(Settings{}, true, "", {640, 480}), events_(events) {}
    void start(GameWindow&, GraphicsDevice&) override { events_.push_back("display start"); }
    void toggle(GameWindow&, GraphicsDevice&) override { events_.push_back("display toggle"); }
    bool pending() const override { return isPending; }
    void applyPending(GameWindow&, GraphicsDevice&) override {
        events_.push_back("display apply");
        // Cleared as part of applying. If it stayed set, a loop that asks pending() in each pass
        // would apply the change again and again.
        isPending = false;
    }
    void storeOnExit(GameWindow&) override { events_.push_back("display store"); }
    // Leaves a mark that a test can look for to see that the settings were refreshed from the
    // display.
    void copyDisplayFields(Settings& settings) const override { settings.windowMode = 1; }

    bool isPending = false;

private:
    Events& events_;
};

class FakeAudio final : public audio::AudioSystem {
public:
    explicit FakeAudio(Events& events) : events_(events) {}
    ~FakeAudio() override { events_.push_back("destroy audio"); }
    // Counted without an event, so the exact event lists in the tests need no entry for sound.
    void frame() override { ++frames; }
    int frames = 0;

private:
    Events& events_;
};

class FakeCareer final : public Career {
public:
    explicit FakeCareer(Events& events) : events_(events) {}
    ~FakeCareer() override { events_.push_back("destroy career"); }
    app::ModeRequest firstAutomaticRequest() override { return first; }
    // The default asks to quit, so an automatic run has nothing to play unless the test sets
    // another request.
    app::ModeRequest first = app::plainRequest("quit");

private:
    Events& events_;
};

// A mode whose behaviour per update is scripted by the test.
class FakeMode final : public app::Mode {
public:
    FakeMode(std::string name, Events& events) : name_(std::move(name)), events_(events) {}
    ~FakeMode() override { events_.push_back("destroy " + name_); }
    const char* name() const override { return name_.c_str(); }
    void update(float dt) override {
        // Stored before the script runs, so its length is the update number and the first call
        // gets 1. A script may therefore read its own step as the last entry.
        steps.push_back(dt);
        events_.push_back("update " + name_);
        // Comes after the event, so whatever the script sets off is listed behind this update.
        if (onUpdate) onUpdate(*this, static_cast<int>(steps.size()));
    }
    void draw() override { events_.push_back("draw " + name_); }
    uint32_t clearColor() const override { return color; }
    void releaseDeviceResources() override { events_.push_back("release " + name_); }
    bool capturesMouse() const override { return captures; }

    std::vector<float> steps;
    std::function<void(FakeMode&, int updateNumber)> onUpdate;
    uint32_t color = 0xFF000000u;
    bool captures = false;

private:
    std::string name_;
    Events& events_;
};

// Builds FakeModes; a name listed in `failing` throws instead. `lastMode`
// points at the newest mode it made, `configure` may script it.
class FakeFactory final : public app::ModeFactory {
public:
    explicit FakeFactory(Events& events) : events_(events) {}

    std::unique_ptr<app::Mode> makeMenu(app::AppContext&, const app::ModeRequest& r) override { return make("menu", r); }
    std::unique_ptr<app::Mode> makeRace(app::AppContext&, const app::ModeRequest& r) override { return make("race", r); }
    std::unique_ptr<app::Mode> makeTrack(app::AppContext&, const std::string& track) override {
        // The interface passes only the track name here, so a request is put together to give
        // built the same kind of entry as for the other modes.
        app::ModeRequest r = app::plainRequest("track");
        r.track = track;
        return make("track", r);
    }
    std::unique_ptr<app::Mode> makeCar(app::AppContext&) override { return make("car", app::plainRequest("car")); }
    std::unique_ptr<app::Mode> makeMovie(app::AppContext&, const app::ModeRequest& r) override {
        return make("movie", r);
    }

    std::map<std::string, std::string> failing;  // mode name -> error text
    std::function<void(FakeMode&)> configure;
    std::function<void()> whileBuilding;          // e.g. advance the clock as loading would
    std::vector<app::ModeRequest> built;
    // Does not own the mode. It dangles once the mode is destroyed, until the next one is built,
    // so a test must not follow it after a failed switch.
    FakeMode* lastMode = nullptr;

private:
    // The order of the steps is what tests rely on. A failing build still leaves its create event
    // and has spent the time of whileBuilding, but adds nothing to built and does not move
    // lastMode. configure runs last, before the loop has the mode, so a script set there is in
    // place for the first update.
    std::unique_ptr<app::Mode> make(const std::string& name, const app::ModeRequest& request) {
        events_.push_back("create " + name);
        if (whileBuilding) whileBuilding();
        if (auto it = failing.find(name); it != failing.end()) throw std::runtime_error(it->second);
        built.push_back(request);
        auto mode = std::make_unique<FakeMode>(name, events_);
        lastMode = mode.get();
        if (configure) configure(*mode);
        return mode;
    }
    Events& events_;
};

}  // namespace velk::test

#pragma once
// The frame loop: clock, fixed step, speed, turbo, quit time, screenshot and
// the mode machine.
#include "engine/app/mode.h"

#include <functional>
#include <memory>

namespace velk::app {

struct AppContext;
class Clock;
class ModeFactory;

// How the loop waits when the device cannot draw; a parameter so tests need
// not sleep.
using SleepFunction = std::function<void(int milliseconds)>;

class MainLoop {
public:
    MainLoop(AppContext& context, ModeFactory& factory, Clock& clock, SleepFunction sleep);
    ~MainLoop();

    // Chooses and builds the first mode; none when an automatic run has
    // nothing to play.
    void createFirstMode();
    // Runs until the window closes, a mode asks to quit, the quit time passes
    // or the screenshot was taken. Returns the exit code: 1 when a wanted
    // screenshot could not be saved, else 0.
    int run();

    Mode* mode() const { return mode_.get(); }
    void setMode(std::unique_ptr<Mode> mode) { mode_ = std::move(mode); }
    double gameClock() const { return clock_; }
    double realSeconds() const;
    // Destroys the current mode (at shut-down, before the services go).
    void destroyMode() { mode_.reset(); }

private:
    double readClock();
    void switchTo(const ModeRequest& request);

    AppContext& context_;
    ModeFactory& factory_;
    Clock& realClock_;
    SleepFunction sleep_;
    std::unique_ptr<Mode> mode_;
    double start_ = 0;        // real clock at loop start
    double clock_ = 0;        // the loop's clock t
    long long fixedFrames_ = 0;
};

}  // namespace velk::app

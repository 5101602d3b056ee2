#pragma once
// The driving actions of the race: every source sampled once per race frame,
// the previous frame kept for edges, and the drive command for the car.
#include "common/bindings.h"
#include "engine/input/action_values.h"
#include "engine/input/input_source.h"
#include "engine/vehicle/drive_controls.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace velk {

class InputActions {
public:
    // Sources sample in the order they were added (keyboard first, then the
    // controller). A null source is ignored.
    void addSource(std::unique_ptr<InputSource> source);
    std::size_t sourceCount() const { return sources_.size(); }

    // Once per race frame that advances: the current values become the
    // previous ones and every source samples afresh.
    void update();

    // Values and edges; an action outside the table is never pressed.
    float value(Action action) const { return current_.value(action); }
    float previousValue(Action action) const { return previous_.value(action); }
    const ActionValues& current() const { return current_; }
    const ActionValues& previous() const { return previous_; }
    // Above half: held. Pressed and released are the frames it starts and stops.
    bool held(Action action) const;
    bool pressed(Action action) const;
    bool released(Action action) const;
    // Frames in a row the action has been held, this one included; 0 when not held.
    int heldFrames(Action action) const;
    // True on the frame of the press, then once every `intervalFrames` after
    // it has been held `delayFrames` more frames (for stepping through things
    // while a key stays down). Non-positive intervals repeat nothing.
    bool repeated(Action action, int delayFrames, int intervalFrames) const;

    // Set by the race from the transmission option and its own rules.
    void setAutomaticGearbox(bool automatic) { automaticGearbox_ = automatic; }
    bool automaticGearbox() const { return automaticGearbox_; }

    // The command for the player's car from this frame's values and edges.
    DriveControls driveControls() const;

private:
    std::vector<std::unique_ptr<InputSource>> sources_;
    ActionValues current_;
    ActionValues previous_;
    std::array<int, kActionCount> heldFrames_{};
    bool automaticGearbox_ = true;
};

// Opens the game controller for the window; may give none.
using JoystickOpener = std::function<std::unique_ptr<JoystickReader>()>;

// The player's input as the race builds it: a keyboard source over `window`,
// then a controller source when `openJoystick` gives a reader. A background
// run never opens the controller: an unattended run must drive the same way
// on every machine, whatever pad happens to be plugged in.
std::unique_ptr<InputActions> makeDriverInput(const GameWindow& window, const BindingTable& bindings,
                                              const JoystickOpener& openJoystick, bool backgroundRun);

}  // namespace velk

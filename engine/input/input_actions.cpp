/*
 * Turns the merged input values of the current and the previous frame into held states, press and
 * release edges, key repeats and the car's drive command. update moves the current values to the
 * previous ones, samples the sources and counts held frames; the queries then only compare this
 * stored state. Calling update twice in one frame would therefore swallow that frame's edges.
 */
#include "engine/input/input_actions.h"

#include "common/log.h"

namespace velk {
namespace {

constexpr float kHeldThreshold = 0.5f;

}  // namespace

void InputActions::addSource(std::unique_ptr<InputSource> source) {
    if (source) sources_.push_back(std::move(source));
}

void InputActions::update() {
    previous_ = current_;
    current_ = ActionValues{};
    for (const auto& source : sources_) source->sample(current_);
    for (int i = 0; i < kActionCount; ++i) {
        int& frames = heldFrames_[static_cast<std::size_t>(i)];
        // Must follow the sampling, because held reads the new values; one frame at or below the
        // threshold restarts the count at 0.
        frames = held(static_cast<Action>(i)) ? frames + 1 : 0;
    }
}

bool InputActions::held(Action action) const { return current_.value(action) > kHeldThreshold; }

bool InputActions::pressed(Action action) const {
    return held(action) && !(previous_.value(action) > kHeldThreshold);
}

bool InputActions::released(Action action) const {
    return !held(action) && previous_.value(action) > kHeldThreshold;
}

int InputActions::heldFrames(Action action) const {
    return isTableAction(action) ? heldFrames_[static_cast<std::size_t>(action)] : 0;
}

bool InputActions::repeated(Action action, int delayFrames, int intervalFrames) const {
    if (pressed(action)) return true;
    const int frames = heldFrames(action);
    if (intervalFrames <= 0 || delayFrames < 0 || frames <= 1) return false;
    // Frames after the press; the first repeat comes `delayFrames` after it.
    const long long since = static_cast<long long>(frames) - 1 - delayFrames;
    // With a delay of 20 and an interval of 5, the press is frame 1 and repeats follow at frames
    // 21, 26 and 31.
    return since >= 0 && since % intervalFrames == 0;
}

DriveControls InputActions::driveControls() const {
    DriveControls controls;
    controls.throttle = value(Action::throttle);
    controls.brake = value(Action::brake);
    controls.handbrake = value(Action::handbrake);
    // Valid analog steering replaces the steering keys; otherwise both keys together cancel to 0.
    controls.steer = current_.analogValid ? current_.analogSteer
                                          : value(Action::steerLeft) - value(Action::steerRight);
    // Up wins when both shifts start in the same frame.
    controls.shift = pressed(Action::shiftUp) ? 1 : pressed(Action::shiftDown) ? -1 : 0;
    controls.nitrous = pressed(Action::nitrous);
    controls.automatic = automaticGearbox_;
    return controls;
}

std::unique_ptr<InputActions> makeDriverInput(const GameWindow& window, const BindingTable& bindings,
                                              const JoystickOpener& openJoystick, bool backgroundRun) {
    auto actions = std::make_unique<InputActions>();
    actions->addSource(std::make_unique<KeyboardSource>(window, bindings));
    if (backgroundRun) {
        logLine("Eingabe: Hintergrundlauf, Controller wird nicht gelesen");
    } else if (openJoystick) {
        if (auto reader = openJoystick())
            actions->addSource(std::make_unique<JoystickSource>(std::move(reader), bindings));
    }
    return actions;
}

}  // namespace velk

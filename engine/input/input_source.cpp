/*
 * Feeds keyboard and controller readings into the frame's shared action values. Keys count as
 * fully pressed, controller inputs keep their strength, and a deflected steering axis is passed
 * separately as an analog value that driveControls prefers over the steering actions. Both sources
 * copy what they need from the bindings when built, so later changes to the table don't reach
 * them.
 */
#include "engine/input/input_source.h"

#include "engine/render/game_window.h"

namespace velk {
namespace {

constexpr int kHatLeft = 3;
constexpr int kHatRight = 1;

bool isAxis(const JoystickInput& input) { return input.kind == 2 || input.kind == 3; }

}  // namespace

KeyboardSource::KeyboardSource(const GameWindow& window, const BindingTable& bindings) : window_(window) {
    for (int i = 0; i < kActionCount; ++i) {
        const Binding& binding = bindings[static_cast<std::size_t>(i)];
        // Key 0 means the slot is unbound, so it is never queried.
        for (int key : {binding.firstKey, binding.secondKey})
            if (key != 0) keys_.emplace_back(static_cast<Action>(i), key);
    }
}

void KeyboardSource::sample(ActionValues& values) {
    for (const auto& [action, key] : keys_)
        if (window_.isDown(key)) values.raise(action, 1.0f);
}

void addJoystickActions(const JoystickState& state, const BindingTable& bindings, ActionValues& values) {
    float analogLeft = 0.0f;
    float analogRight = 0.0f;
    bool hatBound[4] = {};
    for (int i = 0; i < kActionCount; ++i) {
        const Action action = static_cast<Action>(i);
        const JoystickInput& input = bindings[static_cast<std::size_t>(i)].joystick;
        const float value = joystickInputValue(input, state);
        // The index is checked first because it addresses a four-entry array. A binding on any
        // action switches off that direction's default steering below.
        if (input.kind == 4 && input.index >= 0 && input.index < 4) hatBound[input.index] = true;
        // A stick on the steering actions steers proportionally instead of
        // acting like a key.
        if (action == Action::steerLeft && isAxis(input)) {
            analogLeft = value;
            continue;
        }
        if (action == Action::steerRight && isAxis(input)) {
            analogRight = value;
            continue;
        }
        values.raise(action, value);
    }
    // A centred stick leaves analogValid alone, so keys still steer. Left 0.75 and right 0 give
    // 0.75, as positive means left.
    if (analogLeft > 0.0f || analogRight > 0.0f) {
        values.analogValid = true;
        values.analogSteer = analogLeft - analogRight;
    }
    // An unbound hat steers, so a pad's d-pad drives without any setup.
    if (!hatBound[kHatLeft] && joystickInputValue({4, kHatLeft}, state) > 0.0f) values.raise(Action::steerLeft, 1.0f);
    if (!hatBound[kHatRight] && joystickInputValue({4, kHatRight}, state) > 0.0f)
        values.raise(Action::steerRight, 1.0f);
}

JoystickSource::JoystickSource(std::unique_ptr<JoystickReader> reader, const BindingTable& bindings)
    : reader_(std::move(reader)), bindings_(bindings) {}

JoystickSource::~JoystickSource() = default;

void JoystickSource::sample(ActionValues& values) {
    JoystickState state;
    // After a failed poll the state is unspecified, so it must not be evaluated.
    if (!reader_ || !reader_->poll(state)) return;
    addJoystickActions(state, bindings_, values);
}

}  // namespace velk

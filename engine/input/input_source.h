#pragma once
// The sources the race samples once per frame: the keyboard through the
// window's key array and the game controller through a reader of its state.
// Both only ever raise action values, so any number of them can be combined.
#include "common/bindings.h"
#include "engine/input/action_values.h"

#include <memory>
#include <utility>
#include <vector>

namespace velk {

class GameWindow;

class InputSource {
public:
    virtual ~InputSource() = default;
    // Adds this source's contribution to `values`.
    virtual void sample(ActionValues& values) = 0;
};

class KeyboardSource final : public InputSource {
public:
    // Keeps a reference to `window`, which must outlive the source.
    KeyboardSource(const GameWindow& window, const BindingTable& bindings);
    void sample(ActionValues& values) override;

private:
    const GameWindow& window_;
    std::vector<std::pair<Action, int>> keys_;  // one pair per non-zero key of each binding
};

// A game controller as the sources see it. The DirectInput device is one; tests
// and scripted runs supply their own.
class JoystickReader {
public:
    virtual ~JoystickReader() = default;
    // False when there is no controller to read (nothing attached, or it stopped
    // answering); `state` is then unspecified.
    virtual bool poll(JoystickState& state) = 0;
};

// The controller's share of one frame from one reading, a pure function:
// analog steering for axes bound to the steering actions, every other bound
// input raised into its action, and the hat steering unless a binding uses
// that hat direction.
void addJoystickActions(const JoystickState& state, const BindingTable& bindings, ActionValues& values);

class JoystickSource final : public InputSource {
public:
    JoystickSource(std::unique_ptr<JoystickReader> reader, const BindingTable& bindings);
    ~JoystickSource() override;
    // Nothing is added when the reader has no controller.
    void sample(ActionValues& values) override;

private:
    std::unique_ptr<JoystickReader> reader_;
    BindingTable bindings_;
};

}  // namespace velk

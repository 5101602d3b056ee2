#pragma once
// A window whose key array the test sets and a controller whose readings the
// test scripts.
#include "engine/input/input_source.h"
#include "engine/render/game_window.h"

#include <deque>
#include <optional>
#include <utility>

namespace velk::test {

class KeyWindow final : public GameWindow {
public:
    bool pump() override { return true; }
    int clientWidth() const override { return 640; }
    int clientHeight() const override { return 480; }
    void setCaptureWanted(bool) override {}
    void applyWindowed(int, int) override {}
    void applyBorderless() override {}
    void applyExclusive(int, int) override {}
    std::pair<int, int> monitorSize() const override { return {640, 480}; }
    bool isMinimized() const override { return false; }

    // The key code indexes the inherited array directly, so it must lie within that array. A key
    // stays down until release() is called.
    void press(int key) { down[static_cast<std::size_t>(key)] = true; }
    void release(int key) { down[static_cast<std::size_t>(key)] = false; }
};

// Hands out the queued readings one poll at a time (none = no controller),
// then keeps giving the last one.
class ScriptedJoystick final : public JoystickReader {
public:
    // The optional counter is borrowed, not owned, and must outlive the joystick.
    explicit ScriptedJoystick(std::deque<std::optional<JoystickState>> readings, int* polls = nullptr)
        : readings_(std::move(readings)), polls_(polls) {}
    bool poll(JoystickState& state) override {
        if (polls_) ++*polls_;
        if (readings_.empty()) return false;
        // Copied, not referenced, because pop_front() below may destroy the front element.
        const std::optional<JoystickState> reading = readings_.front();
        if (readings_.size() > 1) readings_.pop_front();
        // A missing reading reports failure and leaves the caller's state untouched.
        if (!reading) return false;
        state = *reading;
        return true;
    }

private:
    std::deque<std::optional<JoystickState>> readings_;
    int* polls_;
};

inline JoystickState stickAt(int axis, float value) {
    JoystickState state;
    state.axes[static_cast<std::size_t>(axis)] = value;
    return state;
}

// The angle is in hundredths of a degree: 9000 is right, 27000 is left, and -1 is centred.
inline JoystickState hatAt(int32_t hundredths) {
    JoystickState state;
    state.hat = hundredths;
    return state;
}

// Bit n stands for button n counted from zero, so 1u << 1 holds Joy 2.
inline JoystickState buttonsHeld(uint32_t mask) {
    JoystickState state;
    state.buttons = mask;
    return state;
}

}  // namespace velk::test

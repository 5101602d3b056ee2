/*
 * Ties each action to two keys and a joystick input, converts such bindings to and from text, and
 * turns joystick readings into values from 0 to 1. A joystick input is a kind and an index: kind 1
 * is a button, 2 and 3 are the positive and negative halves of an axis, 4 is a hat direction and 0
 * is none. Parsing, capture and evaluation all rely on these numbers, so a new kind must be added
 * to each. An input found by captureJoystickInput can be stored with assignJoystickInput and read
 * later through joystickInputValue.
 */
#include "common/bindings.h"

#include "common/text_util.h"

#include <algorithm>
#include <cmath>

namespace velk {
namespace {

constexpr int kButtonCount = 32;
constexpr int kAxisCount = 6;
constexpr int kHatDirections = 4;

// These are Windows virtual-key codes. Letter keys use their capital's character code, which is
// why the defaults can simply say 'N'.
constexpr int kUp = 38, kDown = 40, kLeft = 37, kRight = 39;
constexpr int kNum4 = 100, kNum5 = 101, kNum6 = 102, kNum8 = 104;
constexpr int kShift = 16, kCtrl = 17, kSpace = 32, kEnter = 13, kEscape = 27;
constexpr int kInsert = 45, kDelete = 46, kHome = 36;

// Buttons are numbered from one here but indexed from zero, so button(2) has index 1.
constexpr JoystickInput button(int32_t number) { return {1, number - 1}; }
constexpr JoystickInput axisPlus(int32_t axis) { return {2, axis}; }
constexpr JoystickInput axisMinus(int32_t axis) { return {3, axis}; }
constexpr int32_t kAxisX = 0, kAxisY = 1;


// Only the canonical names are accepted: buttons, then axes with "+" and "-",
// then hat directions.
std::optional<JoystickInput> joystickInputForName(std::string_view name) {
    // Compares with the names joystickInputName produces instead of keeping a second list, so
    // reading and writing cannot drift apart.
    for (int32_t i = 0; i < kButtonCount; ++i)
        if (equalsIgnoringCase(joystickInputName({1, i}), name)) return JoystickInput{1, i};
    for (int32_t axis = 0; axis < kAxisCount; ++axis)
        for (int32_t kind : {2, 3})
            if (equalsIgnoringCase(joystickInputName({kind, axis}), name)) return JoystickInput{kind, axis};
    for (int32_t i = 0; i < kHatDirections; ++i)
        if (equalsIgnoringCase(joystickInputName({4, i}), name)) return JoystickInput{4, i};
    return std::nullopt;
}

// An enum can hold a number outside its named values; this check comes before such a number would
// index the table.
bool isValidAction(Action action) {
    const int index = static_cast<int>(action);
    return index >= 0 && index < kActionCount;
}

bool hatCentred(int32_t hat) { return hat < 0; }

}  // namespace

BindingTable defaultBindings() {
    BindingTable table{};
    auto set = [&table](Action action, int first, int second, JoystickInput joystick) {
        table[static_cast<size_t>(action)] = Binding{first, second, joystick};
    };
    set(Action::throttle, kUp, kNum8, axisMinus(kAxisY));
    set(Action::brake, kDown, kNum5, axisPlus(kAxisY));
    set(Action::steerLeft, kLeft, kNum4, axisMinus(kAxisX));
    set(Action::steerRight, kRight, kNum6, axisPlus(kAxisX));
    set(Action::handbrake, kShift, 0, button(2));
    set(Action::nitrous, kSpace, 'N', button(1));
    set(Action::shiftUp, kInsert, 'A', button(4));
    set(Action::shiftDown, kDelete, 'Z', button(3));
    set(Action::lookBack, 'B', kCtrl, button(5));
    set(Action::camera, 'C', kEnter, button(6));
    set(Action::pause, kEscape, 'P', JoystickInput{});
    set(Action::reset, 'R', kHome, button(7));
    return table;
}

std::string bindingText(const Binding& binding) {
    return keyName(binding.firstKey) + ", " + keyName(binding.secondKey) + ", " + joystickInputName(binding.joystick);
}

// Key names fill the first and then the second position, while a joystick name may stand anywhere.
// None uses up a key position but an empty part does not: "None, A" makes A the second key, ", A"
// the first.
bool parseBinding(std::string_view text, Binding& binding) {
    // Collected apart from the caller's binding, which stays unchanged when the text is rejected.
    Binding parsed;
    int keyPosition = 0;
    bool haveJoystick = false;
    while (true) {
        const size_t comma = text.find(',');
        const std::string_view part = trim(text.substr(0, comma));
        if (!part.empty()) {
            if (equalsIgnoringCase(part, "None")) {
                // A None after both key positions are used is accepted without effect, so it may
                // stand third, where bindingText puts the joystick.
                if (keyPosition < 2) ++keyPosition;
            } else if (auto input = joystickInputForName(part)) {
                if (haveJoystick) return false;
                parsed.joystick = *input;
                haveJoystick = true;
            } else {
                const int code = keyCodeForName(part);
                // Rejects the whole text for an unknown name, a third key or a key that may not be
                // bound.
                if (code == 0 || keyPosition >= 2 || !isBindableKey(code)) return false;
                (keyPosition == 0 ? parsed.firstKey : parsed.secondKey) = code;
                ++keyPosition;
            }
        }
        if (comma == std::string_view::npos) break;
        // Removes the comma as well. After a trailing comma the rest is empty, and the next round
        // skips it and ends.
        text.remove_prefix(comma + 1);
    }
    binding = parsed;
    return true;
}

void assignKey(BindingTable& table, Action action, int which, int code) {
    if (!isValidAction(action) || (which != 0 && which != 1)) return;
    // Zero means no key and may appear in many bindings, so it only empties the chosen position.
    if (code != 0) {
        // Clearing comes before storing and includes the action's own binding, so a key moved from
        // first to second position does not remain in both.
        for (Binding& binding : table) {
            if (binding.firstKey == code) binding.firstKey = 0;
            if (binding.secondKey == code) binding.secondKey = 0;
        }
    }
    Binding& target = table[static_cast<size_t>(action)];
    (which == 0 ? target.firstKey : target.secondKey) = code;
}

void assignJoystickInput(BindingTable& table, Action action, JoystickInput input) {
    if (!isValidAction(action)) return;
    // As with keys, an input belongs to one action at a time, but the empty input may be shared.
    if (input.kind != 0) {
        for (Binding& binding : table)
            if (binding.joystick == input) binding.joystick = JoystickInput{};
    }
    table[static_cast<size_t>(action)].joystick = input;
}

std::optional<MenuAction> menuActionForWord(std::string_view word) {
    struct WordAction {
        std::string_view word;
        MenuAction action;
    };
    static constexpr WordAction kWords[] = {
        {"up", MenuAction::up},         {"down", MenuAction::down},     {"left", MenuAction::left},
        {"right", MenuAction::right},   {"accept", MenuAction::accept}, {"enter", MenuAction::accept},
        {"back", MenuAction::back},     {"customize", MenuAction::customize},
        {"delete", MenuAction::del},    {"quit", MenuAction::quit},
    };
    // The match is exact, including case; "accept" and "enter" give the same action.
    for (const WordAction& entry : kWords)
        if (entry.word == word) return entry.action;
    return std::nullopt;
}

float joystickInputValue(const JoystickInput& input, const JoystickState& state) {
    switch (input.kind) {
    case 1:
        // Also protects the shift below, which is undefined for a negative count or one of 32 and
        // more.
        if (input.index < 0 || input.index >= kButtonCount) return 0.0f;
        return (state.buttons >> input.index) & 1u ? 1.0f : 0.0f;
    case 2:
    case 3: {
        if (input.index < 0 || input.index >= kAxisCount) return 0.0f;
        const float axis = state.axes[static_cast<size_t>(input.index)];
        // Flipping the sign lets one calculation serve both halves; a stick pushed the other way
        // turns negative and reads as zero.
        const float v = input.kind == 2 ? axis : -axis;
        // The comparison is false for NaN, so a garbage reading stays at rest.
        if (!(v > 0.1f)) return 0.0f;
        // Stretches the range beyond the dead zone so that the value grows from 0 without a jump:
        // 0.55 gives 0.45 / 0.9 = 0.5. Readings above 1 are capped.
        return std::min(1.0f, (v - 0.1f) / 0.9f);
    }
    case 4: {
        if (input.index < 0 || input.index >= kHatDirections || hatCentred(state.hat)) return 0.0f;
        // The hat is in hundredths of a degree and each direction index stands for 90 degrees. For
        // index 0, a hat of 35000 gives an offset of -10 and counts; 31500 gives -45 and does not.
        const int64_t degrees = state.hat / 100;
        // Signed distance in -180..179 between the hat and the direction; the
        // 44-degree window leaves the exact diagonals to neither neighbour.
        const int64_t offset = ((degrees - int64_t{input.index} * 90 + 540) % 360 + 360) % 360 - 180;
        return (offset >= -44 && offset <= 44) ? 1.0f : 0.0f;
    }
    default:
        return 0.0f;
    }
}

JoystickInput captureJoystickInput(const JoystickState& baseline, const JoystickState& current) {
    // Buttons already held in the baseline are masked out; if several are new, the lowest index
    // wins.
    const uint32_t newButtons = current.buttons & ~baseline.buttons;
    for (int32_t i = 0; i < kButtonCount; ++i)
        if ((newButtons >> i) & 1u) return JoystickInput{1, i};
    if (hatCentred(baseline.hat) && !hatCentred(current.hat)) {
        // Rounds to the nearest quarter turn, so a diagonal goes to the next direction clockwise:
        // (31500 + 4500) / 9000 = 4, which wraps to 0. The wider type keeps the addition from
        // overflowing.
        const int64_t direction = ((int64_t{current.hat} + 4500) / 9000) % kHatDirections;
        return JoystickInput{4, static_cast<int32_t>(direction)};
    }
    // Both thresholds matter: triggers that rest at -1 must not count, and a
    // stick merely drifting from its rest must not either.
    for (int32_t axis = 0; axis < kAxisCount; ++axis) {
        const float value = current.axes[static_cast<size_t>(axis)];
        const float moved = value - baseline.axes[static_cast<size_t>(axis)];
        // A trigger going from -1 to -0.45 has moved far enough but fails the first test; at 0.7
        // it passes both and is taken as the positive half.
        if (std::fabs(value) > 0.6f && std::fabs(moved) > 0.5f) return JoystickInput{value > 0.0f ? 2 : 3, axis};
    }
    return JoystickInput{};
}

}  // namespace velk

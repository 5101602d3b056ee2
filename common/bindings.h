#pragma once
// The player's driving bindings: up to two keys and one controller input per
// action, their text form in velk.ini, the defaults, the edits of the controls
// screen and the pure parts of reading a controller. Shared with the launcher.
#include "common/key_names.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velk {

// Indexes the binding table. Record 10 exists in the table but has no option
// key, so it is never stored in or read from the settings file.
enum class Action : int {
    throttle = 0,
    brake = 1,
    steerLeft = 2,
    steerRight = 3,
    handbrake = 4,
    nitrous = 5,
    shiftUp = 6,
    shiftDown = 7,
    lookBack = 8,
    camera = 9,
    unused10 = 10,
    pause = 11,
    reset = 12,
};
inline constexpr int kActionCount = 13;

struct Binding {
    int32_t firstKey = 0;
    int32_t secondKey = 0;
    JoystickInput joystick;

    bool operator==(const Binding&) const = default;
};

using BindingTable = std::array<Binding, kActionCount>;

BindingTable defaultBindings();

// "<first key>, <second key>, <controller input>", always three parts, e.g.
// "Escape, P, None".
std::string bindingText(const Binding& binding);

// Reads the text form (parts in any order for the controller input, "None"
// skips a key position). On success `binding` is replaced; on failure it is
// left untouched and false is returned.
bool parseBinding(std::string_view text, Binding& binding);

// Each key drives at most one action: a non-zero code is taken away from every
// binding before it goes to `which` (0 first key, 1 second key) of `action`.
// An action or position outside the table changes nothing.
void assignKey(BindingTable& table, Action action, int which, int code);

// Likewise for a controller input of non-zero kind; kind 0 just clears the
// action's controller input.
void assignJoystickInput(BindingTable& table, Action action, JoystickInput input);

// Fixed menu commands; the menus never use the bindings.
enum class MenuAction : int { up = 0, down, left, right, accept, back, customize, del, quit };

// Word of the scripted input ("up", "enter", "delete", ...), exact and lower case.
std::optional<MenuAction> menuActionForWord(std::string_view word);

// One reading of the game controller: axes -1..1 (X, Y, Z, RX, RY, RZ), bit i
// of `buttons` for button i held, hat angle in hundredths of a degree or -1
// when centred.
struct JoystickState {
    std::array<float, 6> axes{};
    uint32_t buttons = 0;
    int32_t hat = -1;
};

// How far the input is pressed, 0..1: axes have a dead zone of a tenth, a hat
// direction counts within 44 degrees either side.
float joystickInputValue(const JoystickInput& input, const JoystickState& state);

// The input the player moved since `baseline` (a new button first, then a hat
// leaving the centre, then an axis pushed well away from its rest); kind 0 when
// nothing new happened.
JoystickInput captureJoystickInput(const JoystickState& baseline, const JoystickState& current);

}  // namespace velk

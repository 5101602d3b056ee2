#pragma once
// Names of keys and controller inputs as the player sees them and as the
// binding lines of velk.ini store them. Shared by the engine and the launcher,
// so both always agree on every name.
#include <cstdint>
#include <string>
#include <string_view>

namespace velk {

// One input of the game controller.
//   kind 0: none; 1: button (index 0..31); 2: axis towards positive and
//   3: axis towards negative (index 0..5 = X, Y, Z, RX, RY, RZ);
//   4: hat direction (index 0 Up, 1 Right, 2 Down, 3 Left).
struct JoystickInput {
    int32_t kind = 0;
    int32_t index = 0;

    bool operator==(const JoystickInput&) const = default;
};

// Name of a Windows virtual-key code; 0 is "None" and a code without a name of
// its own is "Key <code>". Any int is accepted.
std::string keyName(int code);

// "Joy 1".."Joy 32", "Joy X+".."Joy RZ-", "POV Up".."POV Left", or "None".
std::string joystickInputName(const JoystickInput& input);

// The code 1..254 whose name equals the trimmed text, ignoring case; 0 when
// there is none.
int keyCodeForName(std::string_view name);

// Keys that may drive an action: mouse buttons, Backspace, Alt and the
// Windows keys are kept free for the system and the menus.
bool isBindableKey(int code);

}  // namespace velk

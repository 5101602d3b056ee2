#pragma once
// The engine's developer switches as the launcher offers them: their kinds and
// allowed values, the control of the Developer page that edits each, and the
// checks a value passes before it goes onto the engine's command line.
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velk {

enum class SwitchKind { flag, choice, wholeNumber, number, text, camera, keyScript };

struct DevSwitch {
    std::string_view name;    // without the hyphen
    SwitchKind kind;
    std::string_view values;  // choice: "|"-separated
    double low = 0, high = 0; // numeric kinds, inclusive
    int control = 0;          // id on the Developer page
    std::string_view label;
};

// Switch name -> value text, ordered by name.
using SwitchValues = std::map<std::string, std::string>;

// In the order of the switches on the engine's command line and in launcher.ini.
std::span<const DevSwitch> devSwitchTable();
const DevSwitch* findDevSwitch(std::string_view name);

// The values of a choice switch, in order; splitChoices takes any
// "|"-separated list.
std::vector<std::string_view> choiceValues(const DevSwitch& entry);
std::vector<std::string_view> splitChoices(std::string_view values);
// The text a drop-down list shows for a choice value; other values as they are.
std::string_view choiceDisplayText(std::string_view name, std::string_view value);

// The value as the engine gets it: trimmed, and for a number "," made ".".
std::string normalizedSwitchValue(const DevSwitch& entry, std::string_view value);

// Nothing when the value is accepted (an empty value is); otherwise the
// message for the player, e.g. "-speed: \"25\" is not valid, expected a number
// from 0.1 to 20.".
std::optional<std::string> checkSwitchValue(const DevSwitch& entry, std::string_view value);

// The whole-number check of the switches, also used for the window size:
// digits only, filling the text, within the range.
bool isWholeNumberIn(std::string_view text, double low, double high);

// The track numbers ("1001" from "Tracks\TRACKB1001.lzc") and the car folders
// with a GEOMETRY.BIN (without the wheel, brake, exhaust and plate folders) of
// a game folder, each sorted in byte order.
std::vector<std::string> listTrackNumbers(const std::string& gameFolder);
std::vector<std::string> listCarNames(const std::string& gameFolder);

}  // namespace velk

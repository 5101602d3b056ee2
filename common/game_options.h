#pragma once
// The player's game options (volumes, gearbox, units, race display, cameras,
// bindings) and the one table that names them in velk.ini and in the launcher.
#include "common/bindings.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velk {

struct GameOptions {
    // master, speech and movie, music, sound effects, car, tyres; each 0..10
    std::array<int32_t, 6> volumes{9, 9, 9, 9, 9, 9};
    bool manualGearbox = false;
    bool mph = false;
    int32_t trackMap = 1;      // 1 three-dimensional, 3 two-dimensional, 6 none
    int32_t driveCamera = 0;   // 0 far, 1 close, 2 bumper
    int32_t jumpCamera = 128;  // 0, 64, 128, 192 or 255
    bool hudGauges = true;
    bool hudPosition = true;
    bool hudLeaderBoard = true;
    bool hudLapInfo = true;
    BindingTable bindings = defaultBindings();

    bool operator==(const GameOptions&) const = default;
};

struct OptionEntry {
    std::string_view key;
    std::string_view label;
    std::string_view values;  // "|"-separated allowed texts; empty for a binding option
    int action = -1;          // binding options: the Action index
};

// All options in the order of their lines in velk.ini and of the launcher's lists.
std::span<const OptionEntry> optionTable();
const OptionEntry* findOption(std::string_view key);

// The option's text as stored in velk.ini; empty for a key not in the table.
std::string optionValueText(const GameOptions& options, std::string_view key);

// Takes the text when it is valid for the option and tells whether it did; an
// unknown key or a bad text leaves the options as they were.
bool setOptionFromText(GameOptions& options, std::string_view key, std::string_view text);

// The options screen's save: replaces the game options in the settings file
// and keeps everything else in it. Does nothing in a background run.
bool writeGameOptions(const std::string& path, const GameOptions& options);

}  // namespace velk

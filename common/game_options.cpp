/*
 * Maps the game's options to and from the words used in the settings file, driven by one table.
 * findOption looks a key up; an entry without a value list is a key binding and goes through
 * bindingText or parseBinding, while the others are checked against their list and stored in a
 * volume, a switch or one of three special fields. writeGameOptions merges the whole set into the
 * file. A new option needs a table entry and a matching branch in both optionValueText and
 * setOptionFromText.
 */
#include "common/game_options.h"

#include "common/background_run.h"
#include "common/log.h"
#include "common/settings.h"
#include "common/text_number.h"

#include <iterator>

namespace velk {
namespace {

constexpr std::string_view kVolumeValues = "0|1|2|3|4|5|6|7|8|9|10";
constexpr std::string_view kOnOff = "on|off";

constexpr int actionIndex(Action action) { return static_cast<int>(action); }

// The volumes must stay first and in the order of the `volumes` array, because volumeFor uses the
// row number as the array index. An empty value list marks a binding, and only then is the action
// used.
constexpr OptionEntry kOptions[] = {
    {"volume_master", "Volume", kVolumeValues},
    {"volume_speech", "Speech and movie volume", kVolumeValues},
    {"volume_music", "Music volume", kVolumeValues},
    {"volume_sfx", "Sound effects volume", kVolumeValues},
    {"volume_car", "Car volume", kVolumeValues},
    {"volume_tire", "Tire volume", kVolumeValues},
    {"transmission", "Transmission", "auto|manual"},
    {"speed_units", "Speedometer units", "kmh|mph"},
    {"track_map", "Track map", "3d|2d|off"},
    {"drive_camera", "Drive camera", "far|close|bumper"},
    {"jump_camera", "Jump camera", "0|64|128|192|255"},
    {"hud_gauges", "HUD gauges", kOnOff},
    {"hud_position", "HUD position", kOnOff},
    {"hud_leader_board", "HUD leader board", kOnOff},
    {"hud_lap_info", "HUD lap info", kOnOff},
    {"bind_steer_left", "Steering (left)", "", actionIndex(Action::steerLeft)},
    {"bind_steer_right", "Steering (right)", "", actionIndex(Action::steerRight)},
    {"bind_throttle", "Throttle", "", actionIndex(Action::throttle)},
    {"bind_brake", "Brake/Reverse", "", actionIndex(Action::brake)},
    {"bind_handbrake", "E-brake", "", actionIndex(Action::handbrake)},
    {"bind_nitrous", "Nitrous boost", "", actionIndex(Action::nitrous)},
    {"bind_shift_up", "Shift up", "", actionIndex(Action::shiftUp)},
    {"bind_shift_down", "Shift down", "", actionIndex(Action::shiftDown)},
    {"bind_look_back", "Look back", "", actionIndex(Action::lookBack)},
    {"bind_camera", "Camera change", "", actionIndex(Action::camera)},
    {"bind_reset", "Reset car", "", actionIndex(Action::reset)},
    {"bind_pause", "Pause game", "", actionIndex(Action::pause)},
};

static_assert(std::size(kOptions) == 27, "velk.ini and the launcher list every option of this table");

// Whole-word match against the "|" list; a text with "|" could otherwise span
// two words.
bool isAllowedValue(std::string_view values, std::string_view text) {
    if (text.find('|') != std::string_view::npos) return false;
    while (true) {
        const size_t bar = values.find('|');
        // Compares whole words, so "1" does not match the "10" in the volume list. The last word
        // has no bar behind it, and substr then takes the rest.
        if (values.substr(0, bar) == text) return true;
        if (bar == std::string_view::npos) return false;
        values.remove_prefix(bar + 1);
    }
}

// The volume an option key stands for, or null; the first table entries are
// the volumes in field order.
template <class Options>
auto* volumeFor(Options& options, std::string_view key) {
    // For example, volume_sfx is the fourth row and therefore gives volumes[3].
    for (size_t i = 0; i < options.volumes.size(); ++i)
        if (kOptions[i].key == key) return &options.volumes[i];
    // The cast gives this return the same type as the one above, which a deduced return type
    // requires.
    return static_cast<decltype(&options.volumes[0])>(nullptr);
}

// A template so that the same lookup gives a const pointer for reading and a writable one for
// setting. Null means the key is not a two-way switch.
template <class Options>
auto* switchFor(Options& options, std::string_view key) {
    if (key == "transmission") return &options.manualGearbox;
    if (key == "speed_units") return &options.mph;
    if (key == "hud_gauges") return &options.hudGauges;
    if (key == "hud_position") return &options.hudPosition;
    if (key == "hud_leader_board") return &options.hudLeaderBoard;
    if (key == "hud_lap_info") return &options.hudLapInfo;
    return static_cast<decltype(&options.hudLapInfo)>(nullptr);
}

// The text that sets a switch; the other word of its list clears it.
std::string_view switchOnText(std::string_view key) {
    // Must match the words in the option table: setOptionFromText compares the text with this word
    // and treats the other allowed word as off.
    if (key == "transmission") return "manual";
    if (key == "speed_units") return "mph";
    return "on";
}

std::string_view switchOffText(std::string_view key) {
    if (key == "transmission") return "auto";
    if (key == "speed_units") return "kmh";
    return "off";
}

}  // namespace

std::span<const OptionEntry> optionTable() { return kOptions; }

const OptionEntry* findOption(std::string_view key) {
    for (const OptionEntry& entry : kOptions)
        if (entry.key == key) return &entry;
    return nullptr;
}

std::string optionValueText(const GameOptions& options, std::string_view key) {
    const OptionEntry* entry = findOption(key);
    if (!entry) return {};
    if (entry->values.empty()) return bindingText(options.bindings[static_cast<size_t>(entry->action)]);
    // The order of these lookups does not matter, since each key belongs to one group only.
    if (const int32_t* volume = volumeFor(options, key)) return std::to_string(*volume);
    if (const bool* flag = switchFor(options, key)) return std::string(*flag ? switchOnText(key) : switchOffText(key));
    // The field holds 1, 3 or 6 for 3d, 2d and off; any other number is written as 3d.
    if (key == "track_map") return options.trackMap == 3 ? "2d" : options.trackMap == 6 ? "off" : "3d";
    // A number other than 1 or 2 is written as far, so the text stays within the allowed list.
    if (key == "drive_camera") return options.driveCamera == 1 ? "close" : options.driveCamera == 2 ? "bumper" : "far";
    if (key == "jump_camera") return std::to_string(options.jumpCamera);
    return {};
}

bool setOptionFromText(GameOptions& options, std::string_view key, std::string_view text) {
    const OptionEntry* entry = findOption(key);
    if (!entry) return false;
    // parseBinding leaves the old binding alone when the text is bad, so a false result here
    // changes nothing.
    if (entry->values.empty()) return parseBinding(text, options.bindings[static_cast<size_t>(entry->action)]);
    // Checked before anything is stored, so a rejected text leaves the options as they were. The
    // match is exact, including case, and the number readers below only see words from the list.
    if (!isAllowedValue(entry->values, text)) return false;
    if (int32_t* volume = volumeFor(options, key)) {
        *volume = readLenientInt(text);
    } else if (bool* flag = switchFor(options, key)) {
        *flag = text == switchOnText(key);
    } else if (key == "track_map") {
        // The last case needs no test of its own: after the check above, only "3d" is left.
        options.trackMap = text == "2d" ? 3 : text == "off" ? 6 : 1;
    } else if (key == "drive_camera") {
        options.driveCamera = text == "close" ? 1 : text == "bumper" ? 2 : 0;
    } else if (key == "jump_camera") {
        options.jumpCamera = readLenientInt(text);
    }
    return true;
}

bool writeGameOptions(const std::string& path, const GameOptions& options) {
    // An unattended run reports success without touching the player's file.
    if (isBackgroundRun()) return true;
    // Read-modify-write: the display fields and unknown keys in the file belong
    // to other writers (the launcher, the display code) and must survive.
    Settings settings;
    readSettings(path, settings);
    // Replaces the options as a whole, so `options` has to be a complete set and not just the
    // changed fields.
    settings.options = options;
    if (writeSettings(path, settings)) return true;
    logLine("Optionen: %s nicht schreibbar", path.c_str());
    return false;
}

}  // namespace velk

/*
 * Holds the table of developer switches and checks the text entered for each against its row.
 * checkSwitchValue passes a value through normalizedSwitchValue to accepted, which picks the test
 * for the switch's kind; on refusal, expectation words the end of the message from the same row.
 * The camera and key-script tests cut their text with splitAt, as the choice lists do. Apart from
 * the table, two functions scan a game folder for its tracks and cars.
 */
#include "common/launcher_switches.h"

#include "common/game_folder_check.h"
#include "common/key_names.h"
#include "common/paths.h"
#include "common/text_number.h"
#include "common/text_util.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace velk {
namespace {

using K = SwitchKind;

// The two numbers after the values are the limits, which the checks read for wholeNumber and
// number rows; the zeros in other rows have no effect. A new choice value goes into the "|" list
// here and, if it needs a friendlier text, into kChoiceTexts.
constexpr DevSwitch kSwitches[] = {
    {"mode", K::choice, "menu|race|track|car", 0, 0, 1100, "Mode"},
    {"track", K::wholeNumber, "", 1, 9999, 1101, "Track"},
    {"car", K::text, "", 0, 0, 1102, "Car"},
    {"paint", K::text, "", 0, 0, 1103, "Paint"},
    {"rim", K::text, "", 0, 0, 1104, "Rims"},
    {"event", K::choice, "circuit|sprint|knockout|drag|drift", 0, 0, 1105, "Event"},
    {"laps", K::wholeNumber, "", 1, 99, 1106, "Laps"},
    {"opponents", K::choice, "0|1|2|3", 0, 0, 1107, "Opponents"},
    {"difficulty", K::choice, "0|1|2", 0, 0, 1108, "Difficulty"},
    {"tune", K::choice, "0|1|2|3", 0, 0, 1109, "Tuning"},
    {"traffic", K::choice, "0|1|2|3", 0, 0, 1194, "Traffic"},
    {"reverse", K::flag, "", 0, 0, 1110, "Reverse"},
    {"autodrive", K::flag, "", 0, 0, 1111, "AI drives"},
    {"testpilot", K::flag, "", 0, 0, 1112, "Test pilot"},
    {"speed", K::number, "", 0.1, 20, 1113, "Time scale"},
    {"mute", K::flag, "", 0, 0, 1114, "Mute"},
    {"debug", K::flag, "", 0, 0, 1115, "Debug"},
    {"walls", K::flag, "", 0, 0, 1116, "Show collision walls"},
    {"cam", K::camera, "", 0, 0, 1117, "Camera x,y,z,yaw,pitch"},
    {"keys", K::keyScript, "", 0, 0, 1118, "Menu keys"},
    {"career", K::text, "", 0, 0, 1119, "Save file"},
    {"profiles", K::text, "", 0, 0, 1195, "Profiles"},
    {"event-id", K::wholeNumber, "", 0, 255, 1192, "Career event"},
    {"autocareer", K::wholeNumber, "", 1, 9999, 1193, "Auto career"},
    {"background", K::flag, "", 0, 0, 1120, "Background mode"},
    {"shot", K::text, "", 0, 0, 1121, "Screenshot to"},
    {"shot-at", K::number, "", 0, 86400, 1122, "at second"},
    {"quit", K::number, "", 0.1, 86400, 1123, "Quit after"},
    {"fixed-dt", K::number, "", 0.001, 0.1, 1124, "Fixed time step"},
    {"turbo", K::flag, "", 0, 0, 1190, "Turbo (no drawing)"},
    {"movie", K::text, "", 0, 0, 1191, "Movie"},
};

struct ChoiceText {
    std::string_view name, value, shown;
};

// A choice without a row here is shown as its raw value, as with "tune", where "2" stays "2".
constexpr ChoiceText kChoiceTexts[] = {
    {"mode", "menu", "Menu"},           {"mode", "race", "Race"},
    {"mode", "track", "City viewer"},   {"mode", "car", "Car viewer"},
    {"event", "circuit", "Circuit"},    {"event", "sprint", "Sprint"},
    {"event", "knockout", "Knockout"},  {"event", "drag", "Drag"},
    {"event", "drift", "Drift"},        {"difficulty", "0", "Easy"},
    {"difficulty", "1", "Medium"},      {"difficulty", "2", "Hard"},
    {"traffic", "0", "None"},           {"traffic", "1", "Light"},
    {"traffic", "2", "Medium"},         {"traffic", "3", "Heavy"},
};

// Words of the scripted menu input the engine's -keys takes.
constexpr std::string_view kKeyWords[] = {"up",   "down",      "left",   "right", "accept", "enter",
                                          "back", "customize", "delete", "quit",  "escape", "pause"};

// Keeps empty parts, so there is one part more than there are separators: "a,,b" gives three and
// an empty text gives one empty part. The parts are views into the text and must not outlive it.
std::vector<std::string_view> splitAt(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        size_t cut = text.find(separator);
        parts.push_back(text.substr(0, cut));
        if (cut == std::string_view::npos) return parts;
        text.remove_prefix(cut + 1);
    }
}

bool isNumberIn(std::string_view text, double low, double high) {
    std::optional<double> value = readWholeDouble(text);
    // Both comparisons must hold, so a NaN counts as out of range.
    return value && *value >= low && *value <= high;
}

bool isCamera(std::string_view text) {
    std::vector<std::string_view> parts = splitAt(text, ',');
    // Commas separate the five numbers and so cannot serve as decimal signs: "1,5,2,3,0,0" has six
    // parts and is refused.
    if (parts.size() != 5) return false;
    return std::all_of(parts.begin(), parts.end(), [](std::string_view p) { return readWholeDouble(trim(p)).has_value(); });
}

// The words and prefixes must match in lower case, while the name after "key:" may have any case.
// "key:None" is refused because its code is 0, which also means not found.
bool isKeyItem(std::string_view item) {
    if (std::find(std::begin(kKeyWords), std::end(kKeyWords), item) != std::end(kKeyWords)) return true;
    // The prefix is five characters long, so at least one character to type must follow it.
    if (item.starts_with("type:")) return item.size() > 5;
    if (item.starts_with("key:")) return keyCodeForName(item.substr(4)) != 0;
    return false;
}

// Empty items pass, so "up,,down" is valid. Items are not trimmed: "up, down" fails on " down". A
// comma also ends typed text, so "type:a,b" is refused for its second item, "b".
bool isKeyScript(std::string_view text) {
    for (std::string_view item : splitAt(text, ','))
        if (!item.empty() && !isKeyItem(item)) return false;
    return true;
}

std::string rangeText(const char* what, double low, double high) {
    char buffer[96];
    // %g prints 0.1 and 20 without trailing zeros, but keeps six significant digits: a limit of
    // 1000000 would read "1e+06".
    std::snprintf(buffer, sizeof buffer, "%s from %g to %g", what, low, high);
    return buffer;
}

std::string expectation(const DevSwitch& entry) {
    switch (entry.kind) {
    case K::choice: return "one of " + std::string(entry.values);
    case K::wholeNumber: return rangeText("a whole number", entry.low, entry.high);
    case K::number: return rangeText("a number", entry.low, entry.high);
    case K::camera: return "x,y,z,yaw,pitch (five numbers with a decimal point)";
    case K::keyScript:
        return "up, down, left, right, accept, back, customize, delete, quit, escape, pause, type:<text> or "
               "key:<name>, separated by commas";
    case K::flag:
    case K::text: break;
    }
    return "a single line of text";
}

// Expects a value that is already normalized and not empty. Choices are compared exactly, so
// "Race" is refused for "mode" where "race" passes.
bool accepted(const DevSwitch& entry, std::string_view value) {
    switch (entry.kind) {
    case K::flag: return value == "1";
    case K::choice: {
        std::vector<std::string_view> values = choiceValues(entry);
        return std::find(values.begin(), values.end(), value) != values.end();
    }
    case K::wholeNumber: return isWholeNumberIn(value, entry.low, entry.high);
    case K::number: return isNumberIn(value, entry.low, entry.high);
    // Each setting takes one line in launcher.ini, so a line break inside a value would split it
    // when read back.
    case K::text: return value.find_first_of("\r\n") == std::string_view::npos;
    case K::camera: return isCamera(value);
    case K::keyScript: return isKeyScript(value);
    }
    return false;
}

std::string utf8Name(const std::filesystem::path& path) {
    std::u8string name = path.filename().u8string();
    return std::string(name.begin(), name.end());
}

std::string lowered(std::string text) {
    for (char& c : text) c = lowerAscii(c);
    return text;
}

}  // namespace

std::span<const DevSwitch> devSwitchTable() { return kSwitches; }

// The result points into the constant table and stays valid for the whole run; it is null for an
// unknown name, and case matters.
const DevSwitch* findDevSwitch(std::string_view name) {
    for (const DevSwitch& entry : kSwitches)
        if (entry.name == name) return &entry;
    return nullptr;
}

std::vector<std::string_view> choiceValues(const DevSwitch& entry) { return splitChoices(entry.values); }

std::vector<std::string_view> splitChoices(std::string_view values) { return splitAt(values, '|'); }

// The fallback returns the caller's own view, so the result may live no longer than the value
// passed in.
std::string_view choiceDisplayText(std::string_view name, std::string_view value) {
    for (const ChoiceText& text : kChoiceTexts)
        if (text.name == name && text.value == value) return text.shown;
    return value;
}

std::string normalizedSwitchValue(const DevSwitch& entry, std::string_view value) {
    std::string out(trim(value));
    // Lets a player type "0,5" for 0.5. Camera values are left alone, since their commas are
    // separators.
    if (entry.kind == K::number) std::replace(out.begin(), out.end(), ',', '.');
    return out;
}

// The normalized text is tested but the message quotes the text as typed: "0,05" for "speed" is
// tested as 0.05, falls below 0.1 and is reported with its comma.
std::optional<std::string> checkSwitchValue(const DevSwitch& entry, std::string_view value) {
    const std::string normal = normalizedSwitchValue(entry, value);
    if (normal.empty() || accepted(entry, normal)) return std::nullopt;
    return "-" + std::string(entry.name) + ": \"" + std::string(trim(value)) + "\" is not valid, expected " +
           expectation(entry) + ".";
}

bool isWholeNumberIn(std::string_view text, double low, double high) {
    // Digits alone rule out forms such as "-5" or "1e2" that a floating-point reader could take.
    // The separate test for empty text is needed because all_of is true for an empty range.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    return isNumberIn(text, low, high);
}

std::vector<std::string> listTrackNumbers(const std::string& gameFolder) {
    std::vector<std::string> numbers;
    std::error_code error;
    // With the error code, a missing folder gives an empty loop and so an empty list instead of an
    // exception.
    for (const auto& item : std::filesystem::directory_iterator(hostFsPath(joinPath(gameFolder, "Tracks")), error)) {
        const std::string name = lowered(utf8Name(item.path()));
        // 14 is 6 for "trackb", 4 for the number and 4 for ".lzc". The name is in lower case by
        // now, so files match in any case.
        if (name.size() == 14 && name.starts_with("trackb") && name.ends_with(".lzc"))
            numbers.push_back(name.substr(6, 4));
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::vector<std::string> listCarNames(const std::string& gameFolder) {
    // Must be in lower case, because the lowered folder name is compared with these.
    static constexpr std::string_view kNotCars[] = {"wheels", "brakes", "exhaust", "plates"};
    std::vector<std::string> names;
    std::error_code error;
    const std::string cars = joinPath(gameFolder, "Cars");
    for (const auto& item : std::filesystem::directory_iterator(hostFsPath(cars), error)) {
        std::error_code kindError;
        // An entry whose kind cannot be determined counts as no directory and is skipped, so one
        // bad entry does not end the scan.
        if (!item.is_directory(kindError)) continue;
        const std::string name = utf8Name(item.path());
        const std::string low = lowered(name);
        if (std::find(std::begin(kNotCars), std::end(kNotCars), low) != std::end(kNotCars)) continue;
        if (std::filesystem::is_regular_file(hostFsPath(joinPath(joinPath(cars, name), "GEOMETRY.BIN")), kindError))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace velk

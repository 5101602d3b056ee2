/*
 * Reads and writes the settings text, one "key = value" per line. Reading splits the text into
 * lines, extracts the key and value, and changes only the fields whose value is accepted, so the
 * record passed in supplies the defaults. Writing produces the display lines and the option lines
 * afresh, then copies the lines with unknown keys from the old text. Both directions share
 * settingOfLine, so they agree on what counts as a setting.
 */
#include "common/settings.h"

#include "common/platform.h"
#include "common/text_number.h"
#include "common/text_util.h"

#include <cstdio>

namespace velk {
namespace {

// The order of the placeholders must match the arguments of snprintf in settingsText.
constexpr const char* kDisplayFormat =
    "# Settings of trevok (velk.exe and its launcher). Unknown keys are kept.\n"
    "window = %s\nfullscreen = %s\nwidth = %d\nheight = %d\ninteger = %d\nborders = %s\nskip_intro = %d\n"
    "traffic = %s\n";

// Must name every key in kDisplayFormat. A key left out would be copied from the old text as
// unknown, and its old value, standing later in the file, would win at the next reading.
constexpr std::string_view kDisplayKeys[] = {"window",  "fullscreen", "width",      "height",
                                             "integer", "borders",    "skip_intro", "traffic"};

constexpr int32_t kMinWidth = 320;
constexpr int32_t kMinHeight = 240;


// Both views point into the text being parsed and are valid only while it lives.
struct SettingLine {
    std::string_view key;
    std::string_view value;
};

// A line carries a setting when, before its comment, it has a "=" with a
// non-empty key in front.
std::optional<SettingLine> settingOfLine(std::string_view line) {
    // Without a comment find_first_of gives npos, and substr keeps the whole line. "width = 800 #
    // wide" yields the key "width" and the value "800".
    line = line.substr(0, line.find_first_of("#;"));
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view key = trim(line.substr(0, equals));
    if (key.empty()) return std::nullopt;
    // Only the first "=" separates, so a value may contain more of them.
    return SettingLine{key, trim(line.substr(equals + 1))};
}

// A last line without a line feed is visited too, while a line feed at the very end adds no empty
// line. A carriage return stays in the line, and trim removes it later.
template <class Visit>
void forEachLine(std::string_view text, Visit visit) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        visit(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

bool isDisplayKey(std::string_view key) {
    for (std::string_view display : kDisplayKeys)
        if (display == key) return true;
    return false;
}

// Any other text leaves the field as it was.
void applyFlag(bool& field, std::string_view value, std::string_view onText, std::string_view offText) {
    if (value == onText) field = true;
    else if (value == offText) field = false;
}

void applyLine(Settings& settings, std::string_view key, std::string_view value) {
    if (key == "window") {
        if (auto mode = windowModeFromText(value)) settings.windowMode = *mode;
    } else if (key == "fullscreen") {
        auto mode = windowModeFromText(value);
        // Windowed is refused because the toggle needs a fullscreen mode to go to.
        if (mode && *mode != static_cast<int32_t>(WindowMode::windowed)) settings.fullscreenKind = *mode;
    } else if (key == "width") {
        const int32_t width = readLenientInt(value);
        // Unreadable text is read as 0, which falls below the minimum and so leaves the old width.
        // "800px" still gives 800.
        if (width >= kMinWidth) settings.width = width;
    } else if (key == "height") {
        const int32_t height = readLenientInt(value);
        if (height >= kMinHeight) settings.height = height;
    } else if (key == "integer") {
        applyFlag(settings.integer, value, "1", "0");
    } else if (key == "skip_intro") {
        applyFlag(settings.skipIntro, value, "1", "0");
    } else if (key == "borders") {
        applyFlag(settings.blurBorders, value, "blur", "black");
    } else if (key == "traffic") {
        applyFlag(settings.originalTraffic, value, "original", "off");
    } else {
        // Keys that are not display settings are offered to the game options.
        setOptionFromText(settings.options, key, value);
    }
}

}  // namespace

const char* windowModeName(int32_t mode) {
    switch (mode) {
    case 0: return "windowed";
    case 1: return "borderless";
    case 2: return "exclusive";
    default: return "?";
    }
}

std::optional<int32_t> windowModeFromText(std::string_view text) {
    if (text == "windowed" || text == "window") return static_cast<int32_t>(WindowMode::windowed);
    if (text == "borderless" || text == "fullscreen") return static_cast<int32_t>(WindowMode::borderless);
    if (text == "exclusive") return static_cast<int32_t>(WindowMode::exclusive);
    return std::nullopt;
}

void applySettingsText(Settings& settings, std::string_view text) {
    forEachLine(text, [&settings](std::string_view line) {
        if (auto setting = settingOfLine(line)) applyLine(settings, setting->key, setting->value);
    });
    // The fullscreen toggle returns to the fullscreen mode the player last used.
    if (settings.windowMode != static_cast<int32_t>(WindowMode::windowed))
        settings.fullscreenKind = settings.windowMode;
}

// The record is not reset first: keys absent from the file keep the caller's values.
bool readSettings(const std::string& path, Settings& settings) {
    const std::optional<std::string> text = platform::readTextFile(path);
    if (!text) return false;
    applySettingsText(settings, *text);
    return true;
}

std::string settingsText(const Settings& settings, std::string_view oldText) {
    // Longest possible result: the header, the longest names and four ints of
    // eleven characters each stay well below this.
    char display[512];
    // An unset width or height is written as 0, which applyLine ignores, so it stays unset when
    // read into a fresh record.
    std::snprintf(display, sizeof display, kDisplayFormat, windowModeName(settings.windowMode),
                  windowModeName(settings.fullscreenKind), settings.width, settings.height, settings.integer ? 1 : 0,
                  settings.blurBorders ? "blur" : "black", settings.skipIntro ? 1 : 0,
                  settings.originalTraffic ? "original" : "off");
    std::string text = display;

    for (const OptionEntry& entry : optionTable()) {
        text += entry.key;
        text += " = ";
        text += optionValueText(settings.options, entry.key);
        text += '\n';
    }

    forEachLine(oldText, [&text](std::string_view line) {
        auto setting = settingOfLine(line);
        // The old heading starts with "#" and carries no setting, so it is not copied and cannot
        // pile up with each save.
        if (!setting || isDisplayKey(setting->key) || findOption(setting->key)) return;
        // The whole line is copied rather than key and value, so a comment behind the value
        // survives.
        text += trim(line);
        text += '\n';
    });
    return text;
}

bool writeSettings(const std::string& path, const Settings& settings) {
    // A missing file counts as empty text, so the first save creates it.
    const std::string oldText = platform::readTextFile(path).value_or(std::string());
    return platform::replaceFileAtomically(path, settingsText(settings, oldText));
}

}  // namespace velk

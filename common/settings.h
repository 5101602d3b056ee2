#pragma once
// velk.ini: the display settings and game options shared by the engine and its
// launcher. Every writer rewrites the whole file from a record it has just read,
// so lines written by the other program, or by the player, are never lost.
#include "common/game_options.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velk {

enum class WindowMode : int32_t { windowed = 0, borderless = 1, exclusive = 2 };

// "windowed", "borderless", "exclusive"; "?" for any other value.
const char* windowModeName(int32_t mode);
// Also accepts "window" for windowed and "fullscreen" for borderless.
std::optional<int32_t> windowModeFromText(std::string_view text);

struct Settings {
    int32_t windowMode = 0;      // a WindowMode value
    int32_t fullscreenKind = 1;  // the mode the fullscreen toggle goes to: 1 or 2
    int32_t width = 0;           // window client size; 0 = not set
    int32_t height = 0;
    bool integer = true;         // scale the 640 x 480 picture by whole factors
    bool blurBorders = true;     // blurred rather than black borders
    bool skipIntro = true;
    bool originalTraffic = true;  // the game's own traffic rather than none
    GameOptions options;

    bool operator==(const Settings&) const = default;
};

// Applies every recognised line of a settings text; later lines win and
// anything not understood is ignored.
void applySettingsText(Settings& settings, std::string_view text);

// False when the file cannot be read; the record then keeps what it had.
bool readSettings(const std::string& path, Settings& settings);

// The new file text: header, display lines, one line per game option, then the
// old text's lines with keys of neither, in their old order.
std::string settingsText(const Settings& settings, std::string_view oldText);

// Replaces the file with settingsText of its current content; the old file
// stays intact when this fails.
bool writeSettings(const std::string& path, const Settings& settings);

}  // namespace velk

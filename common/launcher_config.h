#pragma once
// The launcher's own inputs: its command line and its settings file,
// launcher.ini, which keeps the chosen game folder and the developer switches
// (the game's own settings stay in velk.ini).
#include "common/launcher_switches.h"
#include "common/tool_switches.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velk {

struct LauncherArgs {
    std::wstring dataFolder;    // -data
    std::wstring configFolder;  // -config
    int32_t tab = 0;            // -tab
    bool save = false;          // -save
    bool play = false;          // -play
    DialogToolOptions tools;    // -background, -shot, -quit
};

// Argument 0 is skipped; unknown arguments, and a value switch without its
// value, are ignored.
LauncherArgs parseLauncherArgs(std::span<const std::wstring> arguments);

struct LauncherSettings {
    std::string gameDir;       // empty: the folder found automatically
    bool passDisplay = false;  // the display, intro and traffic settings go onto the command line too
    SwitchValues switches;     // the developer switches that are set

    bool operator==(const LauncherSettings&) const = default;
};

inline constexpr std::string_view kLauncherIniName = "launcher.ini";

std::string launcherSettingsText(const LauncherSettings& settings);
LauncherSettings parseLauncherSettings(std::string_view text);

// A missing or unreadable file gives the defaults.
LauncherSettings readLauncherSettings(const std::string& path);
// Replaces the file whole; false when it could not be written (the old file is
// then untouched).
bool writeLauncherSettings(const std::string& path, const LauncherSettings& settings);

}  // namespace velk

/*
 * Reads the launcher's command line and converts its settings to and from "key = value" lines. The
 * functions that take a path only add file access around launcherSettingsText and
 * parseLauncherSettings, so a change to the format must be made in both of those. The developer
 * switch table decides which switch names are written and which are read back.
 */
#include "common/launcher_config.h"

#include "common/platform.h"
#include "common/text_number.h"
#include "common/text_util.h"

namespace velk {
namespace {

// A plain cast would cut U+0131 to 0x31, the digit 1; as '?' it cannot pass for a number.
std::string narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out.push_back(static_cast<uint32_t>(c) < 128 ? static_cast<char>(c) : '?');
    return out;
}

}  // namespace

LauncherArgs parseLauncherArgs(std::span<const std::wstring> arguments) {
    LauncherArgs args;
    for (size_t i = 1; i < arguments.size(); ++i) {
        if (parseToolSwitch(arguments, i, args.tools)) continue;
        const std::wstring& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        // The value is consumed whatever it looks like: "-data -save" sets the data folder to
        // "-save" and does not turn saving on.
        if (argument == L"-data" && hasValue) args.dataFolder = arguments[++i];
        else if (argument == L"-config" && hasValue) args.configFolder = arguments[++i];
        else if (argument == L"-tab" && hasValue) args.tab = readLenientInt(narrow(arguments[++i]));
        else if (argument == L"-save") args.save = true;
        else if (argument == L"-play") args.play = true;
    }
    return args;
}

std::string launcherSettingsText(const LauncherSettings& settings) {
    std::string text = "# trevok launcher. The settings of the game itself are in velk.ini.\n";
    if (!settings.gameDir.empty()) text += "game_dir = " + settings.gameDir + "\n";
    if (settings.passDisplay) text += "display_as_switches = 1\n";
    // Going through the table rather than the map gives the lines the table's order and drops
    // names the table does not have.
    for (const DevSwitch& entry : devSwitchTable()) {
        auto found = settings.switches.find(std::string(entry.name));
        if (found == settings.switches.end()) continue;
        std::string_view value = trim(found->second);
        if (!value.empty()) text += std::string(entry.name) + " = " + std::string(value) + "\n";
    }
    return text;
}

LauncherSettings parseLauncherSettings(std::string_view text) {
    LauncherSettings settings;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = trim(text.substr(0, end));
        // On a last line without a newline, end + 1 would wrap to 0, nothing would be removed and
        // the loop would not end.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#') continue;
        // The first "=" splits the line, so "shot = a=b" keeps the value "a=b".
        size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        std::string_view key = trim(line.substr(0, equals));
        std::string_view value = trim(line.substr(equals + 1));
        if (value.empty()) continue;
        if (key == "game_dir") settings.gameDir = value;
        else if (key == "display_as_switches") settings.passDisplay = value == "1";
        else if (findDevSwitch(key)) settings.switches[std::string(key)] = value;
    }
    return settings;
}

LauncherSettings readLauncherSettings(const std::string& path) {
    std::optional<std::string> text = platform::readTextFile(path);
    return text ? parseLauncherSettings(*text) : LauncherSettings{};
}

bool writeLauncherSettings(const std::string& path, const LauncherSettings& settings) {
    return platform::replaceFileAtomically(path, launcherSettingsText(settings));
}

}  // namespace velk

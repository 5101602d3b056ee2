/*
 * Builds the engine's argument text from the game folder, the developer switches and optional
 * display settings. buildEngineArguments passes the folder and each switch value through
 * quoteArgument; the display part consists of fixed words and numbers and needs no quoting.
 */
#include "common/engine_command.h"

#include "common/text_util.h"

namespace velk {

std::string quoteArgument(std::string_view text) {
    if (!text.empty() && text.find_first_of(" \t\"") == std::string_view::npos) return std::string(text);
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : text) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes only escape when a quote follows them.
        out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(2 * backslashes, '\\');
    out.push_back('"');
    return out;
}

std::string buildEngineArguments(const SwitchValues& switches, std::string_view gameFolder, const Settings* display) {
    std::string line = "-data " + quoteArgument(gameFolder);
    for (const DevSwitch& entry : devSwitchTable()) {
        // Walking the table rather than the map fixes the order and leaves out names the table
        // does not know.
        auto found = switches.find(std::string(entry.name));
        if (found == switches.end()) continue;
        const std::string value = normalizedSwitchValue(entry, found->second);
        if (value.empty()) continue;
        line += " -" + std::string(entry.name);
        if (entry.kind != SwitchKind::flag) line += " " + quoteArgument(value);
    }
    if (display) {
        line += " -window " + std::string(windowModeName(display->windowMode));
        if (display->width > 0 && display->height > 0)
            line += " -res " + std::to_string(display->width) + "x" + std::to_string(display->height);
        line += display->integer ? " -integer 1" : " -integer 0";
        line += display->blurBorders ? " -borders blur" : " -borders black";
        line += display->skipIntro ? " -skipintro" : " -intro";
        auto traffic = switches.find("traffic");
        const bool trafficSet = traffic != switches.end() && !trim(traffic->second).empty();
        // A non-blank traffic entry among the switches keeps this default from being added.
        if (!display->originalTraffic && !trafficSet) line += " -traffic 0";
    }
    return line;
}

}  // namespace velk

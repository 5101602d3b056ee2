#pragma once
// The engine's command line as the launcher builds it: the game folder, the
// developer switches and, on request, the display settings, each argument
// quoted so that the engine's argument splitter gives it back unchanged.
#include "common/launcher_switches.h"
#include "common/settings.h"

#include <string>
#include <string_view>

namespace velk {

// A non-empty text without blank, tab or double quote stays as it is; any
// other is put in double quotes by the rules of CommandLineToArgvW (backslashes
// doubled before a quote and at the end, quotes escaped); empty gives "".
std::string quoteArgument(std::string_view text);

// "-data <folder>", the set switches in table order and, when `display` is
// given, the display, intro and traffic settings of the run.
std::string buildEngineArguments(const SwitchValues& switches, std::string_view gameFolder, const Settings* display);

}  // namespace velk

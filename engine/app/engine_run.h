#pragma once
#include <string>
#include <vector>

namespace velk::app {

class EngineServices;

// The whole run: start-up, loop and shut-down. Errors escape as exceptions.
int runEngine(const std::vector<std::string>& arguments, EngineServices& services);

// The entry's frame around runEngine: every error is logged as "Fehler: ..."
// and, unless the run is unattended, shown in an error box; the exit code is
// then 1.
int engineMain(const std::vector<std::string>& arguments, EngineServices& services);

}  // namespace velk::app

#pragma once
// What every fuzz-seed tool shares: writing one seed file and the program's
// frame (usage, error report, exit code).
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace velk::gamegen {

void saveSeed(const std::filesystem::path& folder, const std::string& name, std::span<const std::uint8_t> bytes);

// `tool <corpus folder>`: calls writeSeeds(folder); 0 on success, 1 after an
// error, 2 for a wrong command line.
int runSeedTool(int argc, char** argv, const char* toolName, void (*writeSeeds)(const std::filesystem::path&));

}  // namespace velk::gamegen

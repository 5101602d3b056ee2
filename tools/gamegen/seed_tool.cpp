/*
 * Gives seed generators a shared program frame and a way to save files. saveSeed signals failure
 * by throwing, and runSeedTool, which runs the given callback, turns such an exception into a
 * message on stderr and exit code 1.
 */
#include "tools/gamegen/seed_tool.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>

namespace velk::gamegen {

void saveSeed(const std::filesystem::path& folder, const std::string& name, std::span<const std::uint8_t> bytes) {
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A stream keeps its failure state, so this one test also covers a failed open.
    if (!out) throw std::runtime_error("cannot write " + (folder / name).string());
}

int runSeedTool(int argc, char** argv, const char* toolName, void (*writeSeeds)(const std::filesystem::path&)) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", toolName);
        return 2;
    }
    try {
        writeSeeds(argv[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", toolName, error.what());
        return 1;
    }
    return 0;
}

}  // namespace velk::gamegen

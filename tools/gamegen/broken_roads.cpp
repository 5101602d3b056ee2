// velk-broken-roads <game folder> <track number>: gives a written game's track
// bundle a road network that fails its checks (a branch chunk of 48 bytes,
// not whole 32-byte records) and stores the bundle uncompressed, for tests of
// a race on a city whose roads cannot be used.
#include "engine/data/file_access.h"
#include "engine/world/road_network.h"
#include "tools/gamegen/chunk_writer.h"
#include "tools/gamegen/game_folder.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: velk-broken-roads <game folder> <track number>\n");
        return 2;
    }
    try {
        const std::string relative = std::string("Tracks\\TRACKB") + argv[2] + ".lzc";
        const std::filesystem::path path = std::filesystem::path(argv[1]) / "Tracks" / (std::string("TRACKB") + argv[2] + ".lzc");
        const velk::ChunkFile bundle = velk::loadChunkFile(path.string());
        velk::gamegen::ChunkWriter w;
        w.write(bundle.bytes);
        w.chunk(velk::kRoadBranchesId, std::vector<std::uint8_t>(48, 0));
        const std::vector<std::uint8_t> bytes = w.finish();
        velk::gamegen::writeGameFile(argv[1], relative,
                                     {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velk-broken-roads: %s\n", error.what());
        return 1;
    }
    return 0;
}

#include "tools/gamegen/game_folder.h"

#include "tools/gamegen/demo_database.h"

#include <fstream>
#include <stdexcept>

namespace velk::gamegen {

void writeFolderSkeleton(const std::filesystem::path& root) {
    for (std::string_view folder : kGameFolders) std::filesystem::create_directories(root / folder);
}

void writeGameFile(const std::filesystem::path& root, std::string_view relative, std::string_view bytes) {
    std::string hostRelative(relative);
    for (char& c : hostRelative)
        if (c == '\\') c = '/';
    const std::filesystem::path path = root / hostRelative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void writeDemoGame(const std::filesystem::path& root) {
    writeFolderSkeleton(root);
    writeDemoDatabase(root);
}

}  // namespace velk::gamegen

/*
 * Builds the demo game on disk by running the content writers in a fixed order over one root
 * folder. Tables, textures, packages and models that share a bundle are collected in one
 * ChunkWriter, which is then written as a single file, either raw or JDLZ-compressed. Compressed
 * files also end up in writeGameFile, which maps the game's path style to the host and replaces a
 * file that exists.
 */
#include "tools/gamegen/game_folder.h"

#include "tools/gamegen/demo_cars.h"
#include "tools/gamegen/demo_city.h"
#include "tools/gamegen/demo_database.h"
#include "tools/gamegen/demo_fonts.h"
#include "tools/gamegen/demo_menu_scene.h"
#include "tools/gamegen/demo_movies.h"
#include "tools/gamegen/demo_packages.h"
#include "tools/gamegen/demo_sounds.h"
#include "tools/gamegen/demo_textures.h"
#include "tools/gamegen/jdlz_encoder.h"

#include <fstream>
#include <stdexcept>

namespace velk::gamegen {

void writeFolderSkeleton(const std::filesystem::path& root) {
    // Folders that already exist are no error, so a rerun over the same root works.
    for (std::string_view folder : kGameFolders) std::filesystem::create_directories(root / folder);
}

void writeGameFile(const std::filesystem::path& root, std::string_view relative, std::string_view bytes) {
    std::string hostRelative(relative);
    // std::filesystem treats a backslash as an ordinary character on POSIX hosts, which would give
    // one oddly named file instead of a folder and a file.
    for (char& c : hostRelative)
        if (c == '\\') c = '/';
    const std::filesystem::path path = root / hostRelative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // One test covers both a failed open and a failed write, since either leaves the stream in a
    // failed state.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void writeDemoGame(const std::filesystem::path& root) {
    writeFolderSkeleton(root);
    writeDemoDatabase(root);
    writeDemoTextureFiles(root);
    writeDemoFonts(root);  // onto the language file and the language textures

    // The bundles that hold tables and textures together.
    ChunkWriter global;
    writeDemoGlobalTables(global);
    writeDemoGlobalBTextures(global);
    const std::vector<uint8_t> globalBytes = global.finish();
    writeGameFile(root, "Global\\GLOBALB.BUN",
                  {reinterpret_cast<const char*>(globalBytes.data()), globalBytes.size()});
    // A second writer, because this bundle is a file of its own; its four parts follow each other
    // in call order.
    ChunkWriter frontEnd;
    writeDemoFrontEndTables(frontEnd);
    writeDemoFrontEndTextures(frontEnd);
    writeDemoPackages(frontEnd);
    writeDemoMenuSceneModels(frontEnd);
    writeJdlzGameFile(root, "FrontEnd\\FrontB.lzc", frontEnd.finish());
    writeDemoRoadSegmentFile(root);

    // The track bundle again, now with the city around its routes.
    writeDemoCity(root);
    writeDemoTrack1002(root);
    writeDemoCars(root);
    writeDemoMovies(root);
    writeDemoSounds(root);
}

}  // namespace velk::gamegen

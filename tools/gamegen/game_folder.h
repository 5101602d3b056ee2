#pragma once
// Builds a game folder from the project's own format writers: the demo game
// that scripts/demo plays and the small synthetic folders that tests read.
#include <filesystem>
#include <string>
#include <string_view>

namespace velk::gamegen {

// The folders of an installed copy of the game.
inline constexpr std::string_view kGameFolders[] = {"Global", "FrontEnd", "Languages", "Tracks",
                                                     "Cars",   "Movies",   "Sound"};

// Creates the folder layout of an install below `root` (which may exist).
void writeFolderSkeleton(const std::filesystem::path& root);

// Writes a file below `root`; `relative` uses the game's backslashes.
void writeGameFile(const std::filesystem::path& root, std::string_view relative, std::string_view bytes);

// The whole demo game.
void writeDemoGame(const std::filesystem::path& root);

}  // namespace velk::gamegen

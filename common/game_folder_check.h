#pragma once
// Whether a folder holds the installed game, and which folder to offer when the
// player has not chosen one. Shared by the launcher and the setup program.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velk {

// The files that make a folder the game folder, in the order they are checked.
inline constexpr std::string_view kGameFiles[] = {
    "Global\\GLOBALB.BUN",    "Global\\GLOBALA.BUN",          "Global\\INGAMEB.BUN",
    "FrontEnd\\FrontB.lzc",   "Languages\\English.bin",       "Languages\\LanguageTextures.bin",
    "Tracks\\TRACKB1001.lzc", "Tracks\\STREAML1RA.BUN",       "Cars\\RX7\\GEOMETRY.BIN",
};

struct GameFileCheck {
    bool found = false;
    std::string missing;  // the first file that is absent, a folder or empty
};

// A UTF-8 path with the game's backslashes as the host's file system takes it.
std::filesystem::path hostFsPath(const std::string& path);

// An empty folder is no game folder and names no missing file.
GameFileCheck findMissingGameFile(const std::string& folder);

// Blanks and double quotes taken off both ends: what a pasted or quoted folder
// text carries around the folder itself.
std::wstring stripFolderText(std::wstring_view text);

struct FolderCheck {
    bool ok = false;
    std::string message;  // for the player, in English
    std::string path;     // the folder as the file calls take it; empty when it has no such form
};

// `text` is the stripped folder text of a dialog field; `path` its form for
// the file calls, nothing when a character of it has none.
FolderCheck checkFolderPath(std::wstring_view text, const std::optional<std::string>& path);

// The folder to offer: the first candidate that holds the game, then the
// program's own folder when it holds the game, then the first non-empty
// candidate; empty when all candidates are empty.
std::string chooseGameFolder(std::span<const std::string> candidates, const std::string& programFolder);

}  // namespace velk

/*
 * Decides whether a folder holds the game by looking for a fixed list of non-empty files.
 * checkFolderPath turns the result into a message for the player, and chooseGameFolder applies the
 * same test to several folders.
 */
#include "common/game_folder_check.h"

#include "common/paths.h"
#include "common/platform.h"

#include <system_error>

namespace velk {
namespace {

bool isNonEmptyFile(const std::string& path) {
    // The error-code overloads report an unreadable path as a missing file instead of throwing.
    std::error_code error;
    const std::filesystem::path p = hostFsPath(path);
    if (!std::filesystem::is_regular_file(p, error)) return false;
    const auto size = std::filesystem::file_size(p, error);
    return !error && size > 0;
}

}  // namespace

std::filesystem::path hostFsPath(const std::string& path) {
    std::string host = platform::hostPath(path);
    // The u8string makes the path class read the bytes as UTF-8; a plain string would be taken as
    // ANSI text on Windows.
    return std::filesystem::path(std::u8string(host.begin(), host.end()));
}

GameFileCheck findMissingGameFile(const std::string& folder) {
    if (folder.empty()) return {};
    for (std::string_view file : kGameFiles)
        if (!isNonEmptyFile(joinPath(folder, file))) return {false, std::string(file)};
    return {true, {}};
}

std::wstring stripFolderText(std::wstring_view text) {
    // Only the ends are touched, so blanks inside a folder name survive.
    auto strip = [](wchar_t c) { return c == L' ' || c == L'"'; };
    while (!text.empty() && strip(text.front())) text.remove_prefix(1);
    while (!text.empty() && strip(text.back())) text.remove_suffix(1);
    return std::wstring(text);
}

FolderCheck checkFolderPath(std::wstring_view text, const std::optional<std::string>& path) {
    if (text.empty()) return {false, "Choose the folder where Kaldora is installed.", {}};
    if (!path) return {false, "The folder name contains characters the engine cannot open.", {}};
    GameFileCheck files = findMissingGameFile(*path);
    if (files.found) return {true, "Kaldora found.", *path};
    return {false, "The game is not in this folder (" + files.missing + " is missing or empty).", *path};
}

std::string chooseGameFolder(std::span<const std::string> candidates, const std::string& programFolder) {
    for (const std::string& folder : candidates)
        if (findMissingGameFile(folder).found) return folder;
    if (findMissingGameFile(programFolder).found) return programFolder;
    // Nothing holds the game, so the first recorded folder is offered as a starting point, even if
    // it does not exist.
    for (const std::string& folder : candidates)
        if (!folder.empty()) return folder;
    return {};
}

}  // namespace velk

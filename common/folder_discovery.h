#pragma once
// Where the game folder is recorded on this machine, and a typed folder text
// turned into a path the programs can open. Windows only; shared by the
// launcher and the setup program.
#include "common/game_folder_check.h"

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace velk {

// A plain string value of at most 259 characters in the 32-bit registry view,
// as UTF-8; empty when the key or value is missing, too long or of another type.
std::string readRegistryString(HKEY root, const wchar_t* key, const wchar_t* value);

// The folder recorded by the setup, then the one of the game's own installer,
// then the program's folder (see chooseGameFolder), after `given`.
std::string findGameFolder(const std::string& given);

// A path relative to the current folder made absolute; unchanged when the
// system cannot.
std::wstring absolutePath(std::wstring_view path);

// The folder text made absolute and as UTF-8 for the file calls; nothing when
// a character has no form in the system's ANSI code page.
std::optional<std::string> systemFolderPath(std::wstring_view text);

// checkFolderPath on the stripped text of a dialog field.
FolderCheck checkGameFolder(std::wstring_view text);

}  // namespace velk

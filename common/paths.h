#pragma once
#include <string>
#include <string_view>

namespace velk {

// The folder part of a program path: everything before the last "\\" or "/",
// or "." when there is neither.
std::string folderOf(std::string_view path);
// The folder of the running program file.
std::string exeFolder();
// `name` when `folder` is empty; no separator added when `folder` already ends
// in one; otherwise joined with a backslash, the game's own separator.
std::string joinPath(std::string_view folder, std::string_view name);

}  // namespace velk

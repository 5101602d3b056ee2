/*
 * Splits and joins path texts without touching the disk, taking both slash and backslash as
 * separators.
 */
#include "common/paths.h"

#include "common/platform.h"

namespace velk {

std::string folderOf(std::string_view path) {
    size_t cut = path.find_last_of("\\/");
    if (cut == std::string_view::npos) return ".";
    // "Cars\a.bin" gives "Cars", and "\a.bin" gives an empty text.
    return std::string(path.substr(0, cut));
}

std::string exeFolder() { return folderOf(platform::programPath()); }

std::string joinPath(std::string_view folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    std::string out(folder);
    if (out.back() != '\\' && out.back() != '/') out += '\\';
    out += name;
    return out;
}

}  // namespace velk

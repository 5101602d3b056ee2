/*
 * Finds the recorded game folder in the registry and turns folder text into an absolute UTF-8
 * path. findGameFolder gathers the candidates and leaves the choice to chooseGameFolder;
 * checkGameFolder converts a typed folder with systemFolderPath and leaves the verdict to
 * checkFolderPath.
 */
#include "common/folder_discovery.h"

#include "common/paths.h"
#include "common/wide_text.h"

#include <array>

namespace velk {
namespace {

constexpr DWORD kValueChars = 260;

// Whether the engine's ANSI world can name the text: no character may be
// replaced or approximated by a similar one.
bool hasAnsiForm(std::wstring_view text) {
    if (text.empty()) return true;
    const int length = static_cast<int>(text.size());
    if (GetACP() == CP_UTF8) {
        // Best-fit flags are not allowed with UTF-8; every character has a
        // form there except broken surrogate pairs.
        return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, nullptr, 0, nullptr, nullptr) > 0;
    }
    // Set by the system when a character had to be replaced. Without the no-best-fit flag a
    // similar letter could stand in unnoticed.
    BOOL usedDefault = FALSE;
    const int needed = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), length, nullptr, 0, nullptr,
                                           &usedDefault);
    return needed > 0 && !usedDefault;
}

}  // namespace

std::wstring absolutePath(std::wstring_view path) {
    std::wstring relative(path);
    // With no buffer the call returns the size including the terminator; the second call returns
    // the length without it. A result of `needed` or more therefore means the path no longer
    // fitted.
    DWORD needed = GetFullPathNameW(relative.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return relative;
    std::wstring full(needed, L'\0');
    DWORD written = GetFullPathNameW(relative.c_str(), needed, full.data(), nullptr);
    if (written == 0 || written >= needed) return relative;
    full.resize(written);
    return full;
}

std::string readRegistryString(HKEY root, const wchar_t* key, const wchar_t* value) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key, 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, &opened) != ERROR_SUCCESS) return {};
    // One character more than the value may fill keeps the text terminated.
    std::array<wchar_t, kValueChars + 1> buffer{};
    // The size counts bytes, in both directions. A longer value makes the query fail and gives an
    // empty result.
    DWORD type = 0, size = kValueChars * sizeof(wchar_t);
    const LSTATUS status =
        RegQueryValueExW(opened, value, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size);
    RegCloseKey(opened);
    if (status != ERROR_SUCCESS || type != REG_SZ) return {};
    std::wstring_view text(buffer.data(), size / sizeof(wchar_t));
    // The stored size normally includes the terminator: C:\Game comes back as 16 bytes, 8
    // characters, and is cut to 7.
    text = text.substr(0, text.find(L'\0'));
    return toUtf8(text);
}

std::string findGameFolder(const std::string& given) {
    const std::string candidates[] = {
        given,
        readRegistryString(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\trevok",
                           L"GameDir"),
        readRegistryString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\OLMEK GAMES\\Kaldora", L"Install Dir"),
    };
    return chooseGameFolder(candidates, exeFolder());
}

std::optional<std::string> systemFolderPath(std::wstring_view text) {
    const std::wstring full = absolutePath(text);
    // Tested on the absolute path, so for relative text the characters of the current folder count
    // as well.
    if (!hasAnsiForm(full)) return std::nullopt;
    return toUtf8(full);
}

FolderCheck checkGameFolder(std::wstring_view text) {
    // checkFolderPath answers empty text before it looks at the path, so there is nothing to
    // convert. The text is not stripped here; the caller does that.
    return checkFolderPath(text, text.empty() ? std::optional<std::string>(std::string()) : systemFolderPath(text));
}

}  // namespace velk

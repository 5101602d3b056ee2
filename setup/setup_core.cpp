/*
 * Turns the setup's arguments and the user's folders into plain values: parsed switches, install
 * paths, the registry values of the uninstall entry and one cmd.exe command line. What gets
 * written or run is left to the callers. SetupPaths ties the steps together: testRootPaths or
 * userPaths fills it, and appsEntryValues turns it into uninstall strings in which uninstallArgs
 * leads a later removal back to the same folders.
 */
#include "setup/setup_core.h"

#include "common/game_folder_check.h"

namespace velk::setup {
namespace {

// Folds A to Z and nothing else, so two paths that differ in the case of an umlaut compare as
// different.
wchar_t lowerAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool equalsIgnoringCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

std::wstring_view withoutTrailingSeparators(std::wstring_view path) {
    while (path.size() > 1 && isSeparator(path.back())) path.remove_suffix(1);
    return path;
}

// cmd.exe expands %NAME% even inside double quotes and !NAME! when delayed
// expansion is on; a quote would end the quoted path early.
bool safeForCommand(std::wstring_view path) {
    if (path.empty()) return false;
    for (wchar_t c : path)
        if (c == L'%' || c == L'!' || c == L'"' || c < 32) return false;
    return true;
}

std::wstring inQuotes(std::wstring_view text) { return L"\"" + std::wstring(text) + L"\""; }

}  // namespace

// An argument that matches no switch is passed over without an error.
SetupArgs parseSetupArgs(std::span<const std::wstring> arguments) {
    SetupArgs args;
    for (size_t i = 1; i < arguments.size(); ++i) {
        if (parseToolSwitch(arguments, i, args.tools)) continue;
        const std::wstring& argument = arguments[i];
        if (equalsIgnoringCase(argument, L"/S")) {
            args.silent = true;
        } else if (equalsIgnoringCase(argument, L"/uninstall")) {
            args.uninstall = true;
        } else if (equalsIgnoringCase(argument, L"/desktop")) {
            args.desktop = true;
        } else if (equalsIgnoringCase(argument, L"/game")) {
            // The increment consumes the value so that it is not read as a switch as well: /game
            // /S takes /S as the folder text and does not set silent. As the last argument /game
            // changes nothing.
            if (i + 1 < arguments.size()) args.gameFolder = stripFolderText(arguments[++i]);
        } else if (equalsIgnoringCase(argument, L"/testroot")) {
            // Set before the value is looked for, so a trailing /testroot leaves the flag true and
            // testRoot empty, the pair that runAction refuses.
            args.testRootGiven = true;
            if (i + 1 < arguments.size()) args.testRoot = stripFolderText(arguments[++i]);
        }
    }
    return args;
}

SetupPaths testRootPaths(std::wstring_view root) {
    const std::wstring base(withoutTrailingSeparators(root));
    // Filled by position, and all five members are strings, so a reordered SetupPaths would still
    // compile with its values swapped. The last value starts with a space because it is appended
    // straight after /uninstall.
    return {base + L"\\app", base + L"\\startmenu\\trevok", base + L"\\desktop",
            std::wstring(kTestKeyParent) + L"\\Uninstall", L" /testroot " + inQuotes(root)};
}

std::optional<SetupPaths> userPaths(std::wstring_view localAppData, std::wstring_view startMenuPrograms,
                                    std::wstring_view desktop) {
    if (localAppData.empty() || startMenuPrograms.empty() || desktop.empty()) return std::nullopt;
    return SetupPaths{std::wstring(withoutTrailingSeparators(localAppData)) + L"\\Programs\\trevok",
                      std::wstring(withoutTrailingSeparators(startMenuPrograms)) + L"\\trevok", std::wstring(desktop),
                      std::wstring(kAppsKey), {}};
}

std::vector<RegistryValue> appsEntryValues(const SetupPaths& paths, std::wstring_view gameFolder) {
    const std::wstring setupCopy = inQuotes(paths.installFolder + L"\\trevok-setup.exe");
    auto text = [](std::wstring_view name, std::wstring value) {
        return RegistryValue{std::wstring(name), false, std::move(value), 0};
    };
    auto number = [](std::wstring_view name, uint32_t value) {
        return RegistryValue{std::wstring(name), true, {}, value};
    };
    return {
        text(L"DisplayName", L"trevok"),
        text(L"DisplayVersion", std::wstring(kVersion)),
        text(L"Publisher", L"trevok"),
        text(L"DisplayIcon", paths.installFolder + L"\\velk.exe"),
        text(L"InstallLocation", paths.installFolder),
        text(L"UninstallString", setupCopy + L" /uninstall" + paths.uninstallArgs),
        text(L"QuietUninstallString", setupCopy + L" /S /uninstall" + paths.uninstallArgs),
        text(L"GameDir", std::wstring(gameFolder)),
        number(L"NoModify", 1),
        number(L"NoRepair", 1),
    };
}

// The & runs the next command whatever the one before returned, so rd is tried even after a failed
// del; it then fails too, because the folder still holds the file.
std::optional<std::wstring> selfRemovalCommand(std::wstring_view systemFolder, std::wstring_view installFolder) {
    if (!safeForCommand(systemFolder) || !safeForCommand(installFolder)) return std::nullopt;
    const std::wstring system(withoutTrailingSeparators(systemFolder));
    const std::wstring folder(withoutTrailingSeparators(installFolder));
    // /s keeps everything between the outer quotes as it stands; ping gives
    // the setup a moment to end before its file is deleted; neither del nor
    // rd is given /s, so nothing is ever removed recursively.
    const std::wstring inner = inQuotes(system + L"\\PING.EXE") + L" -n 3 127.0.0.1 >nul & del /f /q " +
                               inQuotes(folder + L"\\trevok-setup.exe") + L" & rd " + inQuotes(folder);
    return inQuotes(system + L"\\cmd.exe") + L" /d /v:off /s /c " + inQuotes(inner);
}

bool sameFullPath(std::wstring_view a, std::wstring_view b) {
    a = withoutTrailingSeparators(a);
    b = withoutTrailingSeparators(b);
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (isSeparator(a[i]) && isSeparator(b[i])) continue;
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    }
    return true;
}

std::wstring exitCodeText(int code) { return L"Done, exit code " + std::to_wstring(code); }

}  // namespace velk::setup

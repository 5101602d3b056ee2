#pragma once
// The setup program's portable part: its command line, where it installs, the
// entry of installed programs and the command that deletes the setup's own
// copy after it has ended.
#include "common/tool_switches.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velk::setup {

inline constexpr std::wstring_view kVersion = L"0.3.0";
inline constexpr std::wstring_view kAppsKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\trevok";
inline constexpr std::wstring_view kTestKeyParent = L"Software\\trevok-test";

struct SetupArgs {
    bool silent = false;
    bool uninstall = false;
    bool desktop = false;
    std::wstring gameFolder;
    std::wstring testRoot;
    // "/testroot" was on the command line: with an empty value that is an
    // error, never a real install.
    bool testRootGiven = false;
    DialogToolOptions tools;
};

// Argument 0 is the program and is skipped.
SetupArgs parseSetupArgs(std::span<const std::wstring> arguments);

struct SetupPaths {
    std::wstring installFolder;
    std::wstring startMenuFolder;
    std::wstring desktopFolder;
    std::wstring appsKey;
    std::wstring uninstallArgs;
};

SetupPaths testRootPaths(std::wstring_view root);

// From the user's shell folders; nothing when the system could not give one,
// so that nothing is installed at the root of a drive.
std::optional<SetupPaths> userPaths(std::wstring_view localAppData, std::wstring_view startMenuPrograms,
                                    std::wstring_view desktop);

struct RegistryValue {
    std::wstring name;
    bool isNumber = false;
    std::wstring text;
    uint32_t number = 0;
};

// The values of the Apps entry in the order they are written.
std::vector<RegistryValue> appsEntryValues(const SetupPaths& paths, std::wstring_view gameFolder);

// The command line that deletes the setup's copy in the install folder and
// then the folder when it is empty, once the setup has ended; run by the
// system's own cmd.exe without AutoRun and without delayed expansion. Nothing
// when a path holds a character cmd.exe would expand or that breaks the
// quoting (%, !, ", control characters): such a copy is left in place.
std::optional<std::wstring> selfRemovalCommand(std::wstring_view systemFolder, std::wstring_view installFolder);

// Two full long paths name the same file: case is ignored, / and \ are the
// same and trailing separators do not count.
bool sameFullPath(std::wstring_view a, std::wstring_view b);

// "Done, exit code " and the code.
std::wstring exitCodeText(int code);

}  // namespace velk::setup

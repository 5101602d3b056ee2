#pragma once
// What the setup does on the system: its log and messages, the user's
// folders, install and removal. Windows only.
#include "setup/setup_core.h"

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace velk::setup {

// One line with the local time appended to trevok-setup.log in the temporary
// folder, as UTF-8; dropped when the folder or the file is not available.
void setupLog(std::wstring_view text);

// Logs the text, then shows it with the title "trevok Setup"; a background run
// shows nothing and gives `backgroundAnswer`.
int setupMessage(HWND owner, const std::wstring& text, UINT flags, int backgroundAnswer);

// Under a test root only the root is used: the system's known folders are not
// asked for, since asking creates them. Nothing when a shell folder is missing.
std::optional<SetupPaths> makeSetupPaths(const SetupArgs& args);

// The running program's file, in its full long form.
std::wstring runningProgram();

// The full long form of a path (as far as it exists), for comparisons.
std::wstring fullLongPath(std::wstring_view path);

bool runningCopyIsInstalled(const SetupPaths& paths);

struct Outcome {
    bool ok = false;
    std::wstring message;
};

Outcome install(const SetupPaths& paths, const std::wstring& gameFolder, bool withDesktopShortcut);
Outcome remove(const SetupPaths& paths);

// Asks first; a background run answers No. Success, or failure of a removal
// that was tried; `removed` tells whether it was.
bool interactiveRemoval(HWND owner, const SetupPaths& paths, bool& removed);

// True once a removal succeeded in this run.
bool selfRemovalDue();

// Starts the command that deletes the installed copy and its folder once this
// program has ended.
void startSelfRemoval(const SetupPaths& paths);

}  // namespace velk::setup

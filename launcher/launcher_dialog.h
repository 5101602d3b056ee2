#pragma once
// The launcher's main dialog: its five pages, the folder check, saving and
// starting the engine. Everything runs in the dialog's message handlers.
#include "common/launcher_config.h"
#include "common/settings.h"

#include <windows.h>

#include <string>

namespace velk::launcher {

// What the dialog starts from; filled by the entry before the dialog runs.
struct LauncherStart {
    LauncherArgs args;
    std::string launcherFolder;  // the folder of the launcher (and of velk.exe)
    std::string configFolder;    // where velk.ini, launcher.ini and launcher.log live
    Settings settings;
    LauncherSettings launcherSettings;
};

void setLauncherStart(LauncherStart start);

INT_PTR CALLBACK mainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// An error was reported in a background run or a page could not be built.
bool errorShown();

}  // namespace velk::launcher

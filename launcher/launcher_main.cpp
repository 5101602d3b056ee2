// Entry of trevok-launcher.exe: the command line, the log and the settings
// files, then the dialog.
#include "common/dialog_tools.h"
#include "common/folder_discovery.h"
#include "common/log.h"
#include "common/paths.h"
#include "common/settings.h"
#include "common/wide_text.h"
#include "launcher/launcher_dialog.h"
#include "launcher/resource.h"

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>
#include <vector>

// The exit code is 1 when the dialog returns 1 or an error was reported, otherwise 0.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_TAB_CLASSES};
    InitCommonControlsEx(&controls);

    velk::launcher::LauncherStart start;
    start.args = velk::parseLauncherArgs(velk::commandLineArguments());
    start.launcherFolder = velk::exeFolder();
    // Without a folder argument the ini files and the log sit beside the launcher. This must be
    // settled before the log is opened and the settings are read, since their paths are built from
    // it.
    start.configFolder =
        start.args.configFolder.empty() ? start.launcherFolder
                                        : velk::toUtf8(velk::absolutePath(start.args.configFolder));
    velk::openLog(velk::joinPath(start.configFolder, "launcher.log"));
    velk::readSettings(velk::joinPath(start.configFolder, "velk.ini"), start.settings);
    start.launcherSettings = velk::readLauncherSettings(velk::joinPath(start.configFolder, velk::kLauncherIniName));

    // Copied out first, because the next line moves start away and its contents can't be relied on
    // afterwards.
    const velk::DialogToolOptions tools = start.args.tools;
    velk::launcher::setLauncherStart(std::move(start));
    const int result = velk::runDialog(IDD_LAUNCHER, velk::launcher::mainDialogProc, tools);

    velk::closeLog();
    // CoUninitialize may only balance a successful CoInitializeEx, and S_FALSE (already
    // initialised) counts as one.
    if (SUCCEEDED(com)) CoUninitialize();
    return result == 1 || velk::launcher::errorShown() ? 1 : 0;
}

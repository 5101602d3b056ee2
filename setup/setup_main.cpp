// Entry of trevok-setup.exe: the command line, then a silent install or
// removal, the removal's question, or the dialog.
#include "common/background_run.h"
#include "common/dialog_tools.h"
#include "common/folder_discovery.h"
#include "common/wide_text.h"
#include "setup/resource.h"
#include "setup/setup_actions.h"

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace {

using namespace velk::setup;

// Shared by the entry, the actions and the dialog procedure, which has no other way here to
// receive them. wWinMain fills args, runAction fills paths, and WM_INITDIALOG sets ready.
struct SetupState {
    SetupArgs args;
    SetupPaths paths;
    bool ready = false;
};

SetupState state;

// The buffer has one character more than the reported length for the terminator. GetWindowTextW
// returns the count without it, so the resize cuts it off again; an empty field gives an empty
// string.
std::wstring itemText(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

bool engineInstalled() {
    const DWORD attributes = GetFileAttributesW((state.paths.installFolder + L"\\velk.exe").c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Brings the message and both buttons in line with the folder field. Install depends on the folder
// check, Uninstall on whether velk.exe is on disk, so an installed engine can be removed even
// while the field holds a wrong folder.
velk::FolderCheck refresh(HWND dialog) {
    const velk::FolderCheck check = velk::checkGameFolder(velk::stripFolderText(itemText(dialog, IDC_GAME_FOLDER)));
    std::wstring message = velk::toWide(check.message);
    if (check.ok) message += L" Ready to install.";
    SetDlgItemTextW(dialog, IDC_FOLDER_CHECK, message.c_str());
    EnableWindow(GetDlgItem(dialog, IDOK), check.ok);
    EnableWindow(GetDlgItem(dialog, IDC_UNINSTALL), engineInstalled());
    return check;
}

void onInstall(HWND dialog) {
    // Checked again at the click, since the folder on disk may have changed after the last edit.
    // The install then uses the path from this check, not the raw text of the field.
    const velk::FolderCheck check = refresh(dialog);
    if (!check.ok) return;
    const bool desktop = IsDlgButtonChecked(dialog, IDC_DESKTOP) == BST_CHECKED;
    const Outcome outcome = install(state.paths, velk::toWide(check.path), desktop);
    if (!outcome.ok) {
        setupMessage(dialog, outcome.message, MB_OK | MB_ICONERROR, IDOK);
        return;
    }
    // velk.exe may exist only since the install, so this is what enables Uninstall when the user
    // stays in the dialog.
    refresh(dialog);
    const std::wstring question = L"trevok " + std::wstring(kVersion) +
                                  L" is installed. Start it from the Start menu (trevok).\n\nOpen the launcher now?";
    if (setupMessage(dialog, question, MB_YESNO | MB_ICONINFORMATION, IDNO) != IDYES) return;
    const std::wstring launcher = state.paths.installFolder + L"\\trevok-launcher.exe";
    ShellExecuteW(dialog, L"open", launcher.c_str(), nullptr, state.paths.installFolder.c_str(), SW_SHOWNORMAL);
    DestroyWindow(dialog);
}

INT_PTR CALLBACK setupDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        const std::wstring title = L"trevok Setup " + std::wstring(kVersion);
        SetWindowTextW(dialog, title.c_str());
        velk::setDialogIcons(dialog);
        const std::wstring folder =
            state.args.gameFolder.empty() ? velk::toWide(velk::findGameFolder({})) : state.args.gameFolder;
        SetDlgItemTextW(dialog, IDC_GAME_FOLDER, folder.c_str());
        const std::wstring where = L"Installs for you only, without admin rights, to " + state.paths.installFolder;
        SetDlgItemTextW(dialog, IDC_WHERE, where.c_str());
        CheckDlgButton(dialog, IDC_DESKTOP, BST_CHECKED);
        // Set after the fields are filled: SetDlgItemTextW on the folder field sends EN_CHANGE,
        // which would otherwise run a refresh on a half-filled dialog. The one refresh needed
        // follows by hand.
        state.ready = true;
        refresh(dialog);
        // FALSE keeps the dialog manager from giving the keyboard focus to the default control,
        // which a background run should not take.
        return velk::isBackgroundRun() ? FALSE : TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_GAME_FOLDER:
            if (HIWORD(wParam) == EN_CHANGE && state.ready) refresh(dialog);
            return TRUE;
        case IDC_BROWSE: {
            std::wstring chosen;
            // Setting the text sends EN_CHANGE, so the new folder is checked without a call here.
            if (velk::chooseFolder(dialog, L"Choose the Kaldora folder", chosen))
                SetDlgItemTextW(dialog, IDC_GAME_FOLDER, chosen.c_str());
            return TRUE;
        }
        case IDOK: onInstall(dialog); return TRUE;
        case IDC_UNINSTALL: {
            bool removed = false;
            interactiveRemoval(dialog, state.paths, removed);
            if (removed) DestroyWindow(dialog);
            return TRUE;
        }
        case IDCANCEL: DestroyWindow(dialog); return TRUE;
        }
        return FALSE;
    case WM_CLOSE: DestroyWindow(dialog); return TRUE;
    default: return FALSE;
    }
}

// Returns 0 when installed, 1 when the install failed and 3 when the folder was refused. Unlike
// the dialog it does not search for the game, so the folder has to come from /game.
int silentInstall() {
    const velk::FolderCheck check = velk::checkGameFolder(state.args.gameFolder);
    if (!check.ok) {
        setupLog(L"Checked " + state.args.gameFolder + L": " + velk::toWide(check.message));
        return 3;
    }
    return install(state.paths, velk::toWide(check.path), state.args.desktop).ok ? 0 : 1;
}

int runAction() {
    if (state.args.testRootGiven && state.args.testRoot.empty()) {
        setupLog(L"Error: /testroot needs a folder.");
        return 1;
    }
    const std::optional<SetupPaths> paths = makeSetupPaths(state.args);
    if (!paths) {
        setupMessage(nullptr, L"Could not find your Start menu, desktop or application data folder.",
                     MB_OK | MB_ICONERROR, IDOK);
        return 1;
    }
    // Stored before the branches below, because the dialog procedure and the silent install read
    // it from the shared state.
    state.paths = *paths;
    // The pair has to be tested before silent alone; the other way round /S /uninstall would
    // install.
    if (state.args.silent && state.args.uninstall) return remove(state.paths).ok ? 0 : 1;
    if (state.args.silent) return silentInstall();
    if (state.args.uninstall) {
        bool removed = false;
        return interactiveRemoval(nullptr, state.paths, removed) ? 0 : 1;
    }
    return velk::runDialog(IDD_SETUP, setupDialogProc, state.args.tools);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    state.args = parseSetupArgs(velk::commandLineArguments());
    setupLog(L"trevok-setup " + std::wstring(kVersion) + L" started");
    const int code = runAction();
    setupLog(exitCodeText(code));
    // Comes last because the command waits for only a short ping before it deletes the running
    // program's file.
    if (selfRemovalDue() && runningCopyIsInstalled(state.paths)) startSelfRemoval(state.paths);
    // Balances a successful CoInitializeEx only; S_FALSE also counts as success and needs this
    // call.
    if (SUCCEEDED(com)) CoUninitialize();
    return code;
}

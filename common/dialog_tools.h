#pragma once
// Running a dialog program's main dialog, also unattended (behind the other
// windows, photographed into a PNG file, closed after a moment), its icons and
// the shell's folder chooser. Windows only; shared by the launcher and the
// setup program.
#include "common/tool_switches.h"

#include <windows.h>

#include <string>
#include <vector>

namespace velk {

// The timer of the unattended screenshot and close.
inline constexpr UINT_PTR kToolTimer = 20743;

// Creates the dialog modeless from its template and runs its messages until it
// is destroyed. 1 when the dialog could not be made or the screenshot failed,
// else 0.
int runDialog(int templateId, DLGPROC procedure, const DialogToolOptions& options);

// The dialog's client area as a PNG file at `path` (UTF-8); false when the
// area is empty or the picture could not be taken or written.
bool captureClientPng(HWND dialog, const std::string& path);

// Icon resource 1 of the program as the window's small and large icon.
void setDialogIcons(HWND dialog);

// The shell's folder browser; true with the folder's path in `out` when the
// player chose a file-system folder.
bool chooseFolder(HWND owner, const std::wstring& title, std::wstring& out);

// The program's command line split as the system splits it, program name first.
std::vector<std::wstring> commandLineArguments();

}  // namespace velk

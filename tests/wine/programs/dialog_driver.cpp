// Drives a dialog program like a player would, for the launcher's tests:
//   velk-dialog-driver <program> <title> <step>... -- <program arguments>...
// starts the program, waits for its window with that title and performs the
// steps in order: "set:<id>:<text>" puts text into the control with that id
// (on the dialog or any of its pages, as typing would, with the change
// notification), "click:<id>" presses a button, "wait:<ms>" lets the program
// run, "close" closes the window. Ends with the program's exit code; 90 when
// the window never appeared and 4 when a control was not found (the program
// is ended then).
#include "common/engine_command.h"
#include "common/wide_text.h"

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace {

struct Search {
    int id;
    HWND found;
};

BOOL CALLBACK findControl(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    if (GetDlgCtrlID(window) == search->id) {
        wchar_t name[32] = {};
        GetClassNameW(window, name, 32);
        // Pages are dialogs themselves; the controls are what we look for.
        if (std::wstring(name) != L"#32770") {
            search->found = window;
            return FALSE;
        }
    }
    return TRUE;
}

HWND control(HWND dialog, int id) {
    Search search{id, nullptr};
    EnumChildWindows(dialog, findControl, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring quoted(const std::wstring& text) { return velk::toWide(velk::quoteArgument(velk::toUtf8(text))); }

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!words || count < 3) return 2;
    const std::wstring program = words[1], title = words[2];
    std::vector<std::wstring> steps;
    std::wstring commandLine = quoted(program);
    int i = 3;
    for (; i < count && std::wstring(words[i]) != L"--"; ++i) steps.push_back(words[i]);
    for (++i; i < count; ++i) commandLine += L" " + quoted(words[i]);
    LocalFree(words);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return 3;
    CloseHandle(process.hThread);

    // The title is set while the dialog is still being built; it is shown
    // only once it is complete.
    HWND dialog = nullptr;
    for (int tries = 0; tries < 400 && !(dialog && IsWindowVisible(dialog)); ++tries) {
        dialog = FindWindowW(nullptr, title.c_str());
        Sleep(50);
    }
    auto stop = [&](int code) {
        TerminateProcess(process.hProcess, static_cast<UINT>(code));
        CloseHandle(process.hProcess);
        return code;
    };
    if (!dialog || !IsWindowVisible(dialog)) return stop(90);
    for (const std::wstring& step : steps) {
        if (step.rfind(L"set:", 0) == 0) {
            const size_t colon = step.find(L':', 4);
            const int id = std::stoi(step.substr(4, colon - 4));
            HWND target = control(dialog, id);
            if (!target) return stop(4);
            SendMessageW(target, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(step.substr(colon + 1).c_str()));
            SendMessageW(GetParent(target), WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(target));
        } else if (step.rfind(L"click:", 0) == 0) {
            const int id = std::stoi(step.substr(6));
            HWND target = control(dialog, id);
            if (!target) return stop(4);
            SendMessageW(GetParent(target), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(target));
        } else if (step.rfind(L"wait:", 0) == 0) {
            Sleep(static_cast<DWORD>(std::stoi(step.substr(5))));
        } else if (step == L"close") {
            PostMessageW(dialog, WM_CLOSE, 0, 0);
        }
    }
    DWORD code = 5;
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 91);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

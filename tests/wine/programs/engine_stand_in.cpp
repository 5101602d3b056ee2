// Stands in for velk.exe in the launcher's tests: records how it was started
// (the raw command line, the words the system's splitter makes of it, the
// current folder and VELK_BACKGROUND) in engine-call.txt beside itself, one
// "name<TAB>value" line each, and ends.
#include "common/paths.h"
#include "common/platform.h"
#include "common/wide_text.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    std::string record = "commandline\t" + velk::toUtf8(GetCommandLineW()) + "\n";
    int count = 0;
    if (LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i) record += "arg\t" + velk::toUtf8(words[i]) + "\n";
        LocalFree(words);
    }
    wchar_t folder[MAX_PATH * 4] = {};
    GetCurrentDirectoryW(MAX_PATH * 4, folder);
    record += "cwd\t" + velk::toUtf8(folder) + "\n";
    auto background = velk::platform::environmentVariable("VELK_BACKGROUND");
    record += "background\t" + (background ? *background : std::string("(none)")) + "\n";
    // Written whole under its final name in one step: the test polls for it.
    return velk::platform::replaceFileAtomically(velk::joinPath(velk::exeFolder(), "engine-call.txt"), record) ? 0 : 1;
}

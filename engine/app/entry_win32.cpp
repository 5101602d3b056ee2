// Program entry of velk.exe: the command line as UTF-8, then the engine.
#include "common/wide_text.h"
#include "engine/app/engine_run.h"
#include "engine/app/win32_services.h"

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    std::vector<std::string> arguments;
    int count = 0;
    // CommandLineToArgvW puts the pointer array and its strings in one block that the caller must
    // release, so each string is converted before LocalFree runs.
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i) arguments.push_back(velk::toUtf8(wide[i]));
        LocalFree(wide);
    }
    // Option parsing starts at argument 1, so a program name is supplied when the split failed.
    if (arguments.empty()) arguments.push_back("velk.exe");
    velk::app::Win32Services services;
    return velk::app::engineMain(arguments, services);
}

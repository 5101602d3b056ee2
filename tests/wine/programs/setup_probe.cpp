// Helper for the setup's whole-program tests.
//   setup_probe link <file.lnk> <out.txt>: the shortcut read back through the
//     shell's link object: target, working folder, icon and description, one
//     per line as UTF-8.
//   setup_probe lock <file> <ready> <release>: holds <file> open without
//     sharing, writes <ready>, and lets go once <release> exists (5 minutes at most).
#include "common/wide_text.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <fstream>
#include <string>

namespace {

int readLink(const wchar_t* linkFile, const wchar_t* outFile) {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    int code = 1;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        SUCCEEDED(file->Load(linkFile, STGM_READ))) {
        wchar_t target[MAX_PATH] = {}, folder[MAX_PATH] = {}, icon[MAX_PATH] = {}, description[MAX_PATH] = {};
        int iconIndex = -1;
        link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH);
        link->GetWorkingDirectory(folder, MAX_PATH);
        link->GetIconLocation(icon, MAX_PATH, &iconIndex);
        link->GetDescription(description, MAX_PATH);
        std::ofstream out(outFile, std::ios::binary);
        out << velk::toUtf8(target) << "\n" << velk::toUtf8(folder) << "\n" << velk::toUtf8(icon) << "," << iconIndex
            << "\n" << velk::toUtf8(description) << "\n";
        code = out ? 0 : 1;
    }
    if (file) file->Release();
    if (link) link->Release();
    CoUninitialize();
    return code;
}

int holdLocked(const wchar_t* path, const wchar_t* ready, const wchar_t* release) {
    HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    std::ofstream(ready) << "locked\n";
    for (int i = 0; i < 3000 && GetFileAttributesW(release) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
    CloseHandle(file);
    return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    int code = 2;
    if (arguments && count == 4 && std::wstring(arguments[1]) == L"link") code = readLink(arguments[2], arguments[3]);
    if (arguments && count == 5 && std::wstring(arguments[1]) == L"lock")
        code = holdLocked(arguments[2], arguments[3], arguments[4]);
    LocalFree(arguments);
    return code;
}

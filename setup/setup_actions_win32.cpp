/*
 * Installs the programs into the user's folder and removes them again, using only per-user places:
 * files, shortcuts and a key under HKEY_CURRENT_USER. Both install and remove run their steps in
 * order and stop at the first checked failure, which failed() logs and wraps in an Outcome for the
 * caller to show. Nothing is rolled back, so earlier steps stay done. A program can't delete its
 * own running file, so remove leaves that copy alone and sets a flag; once selfRemovalDue reports
 * it, startSelfRemoval hands the rest to a cmd.exe process.
 */
#include "setup/setup_actions.h"

#include "common/background_run.h"
#include "common/wide_text.h"

#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <vector>

namespace velk::setup {
namespace {

constexpr wchar_t kTitle[] = L"trevok Setup";
// Set at the very end of remove and not reset, so a removal that stopped halfway doesn't count.
bool removalSucceeded = false;

std::wstring joinPath(std::wstring_view folder, std::wstring_view name) {
    return std::wstring(folder) + L"\\" + std::wstring(name);
}

bool fileExists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool folderExists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit included, so without the first
    // test a missing path would pass as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Gives an empty string on failure. KF_FLAG_CREATE makes the folder if it is missing.
std::wstring knownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::wstring result;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &path)) && path) result = path;
    // The buffer has to be freed whether or not the call succeeded; null is accepted.
    CoTaskMemFree(path);
    return result;
}

// A deleted file that was not there counts as deleted.
bool deleteFileIfPresent(const std::wstring& path) {
    if (DeleteFileW(path.c_str())) return true;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Uses the same 32-bit registry view as writeAppsEntry. The call refuses a key that still has
// subkeys, so children must be deleted before their parent.
bool deleteKeyIfPresent(const std::wstring& key) {
    const LSTATUS status = RegDeleteKeyExW(HKEY_CURRENT_USER, key.c_str(), KEY_WOW64_32KEY, 0);
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

// The resource is looked up and checked before the file is opened, because CREATE_ALWAYS empties
// an existing file. Opening fails while the target program is running, which gives false.
bool writeResource(int id, const std::wstring& path) {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));  // RT_RCDATA
    if (!found) return false;
    const DWORD size = SizeofResource(nullptr, found);
    HGLOBAL loaded = LoadResource(nullptr, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data || size == 0) return false;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, data, size, &written, nullptr) && written == size;
    // CloseHandle stands first so that the handle is closed even when the write failed or was
    // short.
    return CloseHandle(file) && ok;
}

// Needs COM initialised on the calling thread. An existing trevok.lnk in the folder is
// overwritten.
bool createShortcut(const std::wstring& folder, const std::wstring& installFolder) {
    const std::wstring target = joinPath(installFolder, L"trevok-launcher.exe");
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return false;
    bool ok = SUCCEEDED(link->SetPath(target.c_str())) && SUCCEEDED(link->SetWorkingDirectory(installFolder.c_str())) &&
              SUCCEEDED(link->SetIconLocation(target.c_str(), 0)) &&
              SUCCEEDED(link->SetDescription(L"Kaldora (trevok)"));
    IPersistFile* file = nullptr;
    if (ok && SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        ok = SUCCEEDED(file->Save(joinPath(folder, L"trevok.lnk").c_str(), TRUE));
        file->Release();
    } else {
        // Reached when a setter failed or the interface was refused; in both cases there is no
        // file object to release.
        ok = false;
    }
    link->Release();
    return ok;
}

// Creates missing parent folders too. An existing folder makes the call return an error, so
// folderExists turns that into success, while a plain file of the same name still fails.
bool makeFolder(const std::wstring& folder) {
    const int result = SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    return result == ERROR_SUCCESS || folderExists(folder);
}

// Opens the key if it exists, so installing again overwrites the values in place.
bool writeAppsEntry(const SetupPaths& paths, const std::wstring& gameFolder) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, paths.appsKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_32KEY,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    bool ok = true;
    for (const RegistryValue& value : appsEntryValues(paths, gameFolder)) {
        LSTATUS status;
        if (value.isNumber) {
            const DWORD number = value.number;
            status = RegSetValueExW(key, value.name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                                    sizeof number);
        } else {
            // The size is in bytes and includes the terminating zero: a text of 3 characters is
            // stored as (3 + 1) * 2 = 8 bytes.
            status = RegSetValueExW(key, value.name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.text.c_str()),
                                    static_cast<DWORD>((value.text.size() + 1) * sizeof(wchar_t)));
        }
        // One failed value makes the result false, but the remaining values are still written and
        // the key is still closed.
        ok = ok && status == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return ok;
}

Outcome failed(std::wstring message) {
    setupLog(L"Error: " + message);
    return {false, std::move(message)};
}

}  // namespace

void setupLog(std::wstring_view text) {
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    // A result above MAX_PATH is the size needed, not a length, and the buffer then holds no
    // usable path. On success the path ends in a backslash, so the file name is appended directly.
    if (length == 0 || length > MAX_PATH) return;
    const std::wstring path = std::wstring(temp, length) + L"trevok-setup.log";
    // With append access alone each write goes to the end of the file, and sharing lets another
    // running setup log at the same time.
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u:%02u ", now.wYear, now.wMonth, now.wDay, now.wHour,
                  now.wMinute, now.wSecond);
    const std::string line = stamp + toUtf8(text) + "\n";
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
}

int setupMessage(HWND owner, const std::wstring& text, UINT flags, int backgroundAnswer) {
    setupLog(text);
    if (isBackgroundRun()) return backgroundAnswer;
    return MessageBoxW(owner, text.c_str(), kTitle, flags);
}

std::wstring fullLongPath(std::wstring_view path) {
    std::wstring full(path);
    // The sizing call counts the terminating zero, the filling call doesn't. For "C:\a" needed is
    // 5 and written is 4, so written < needed means the path fitted.
    if (DWORD needed = GetFullPathNameW(full.c_str(), 0, nullptr, nullptr)) {
        std::wstring buffer(needed, L'\0');
        const DWORD written = GetFullPathNameW(full.c_str(), needed, buffer.data(), nullptr);
        if (written > 0 && written < needed) full.assign(buffer.c_str(), written);
    }
    // Expands short 8.3 names. It fails for a path that doesn't exist, and the full path from the
    // step above is then kept.
    if (DWORD needed = GetLongPathNameW(full.c_str(), nullptr, 0)) {
        std::wstring buffer(needed, L'\0');
        const DWORD written = GetLongPathNameW(full.c_str(), buffer.data(), needed);
        if (written > 0 && written < needed) full.assign(buffer.c_str(), written);
    }
    return full;
}

std::optional<SetupPaths> makeSetupPaths(const SetupArgs& args) {
    if (!args.testRoot.empty()) return testRootPaths(fullLongPath(args.testRoot));
    return userPaths(knownFolder(FOLDERID_LocalAppData), knownFolder(FOLDERID_Programs),
                     knownFolder(FOLDERID_Desktop));
}

std::wstring runningProgram() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        // A truncated path returns the buffer size itself, so only a smaller length is complete;
        // otherwise the buffer doubles, from 260 to 520 and so on.
        if (length < buffer.size()) return fullLongPath(std::wstring_view(buffer.data(), length));
        buffer.resize(buffer.size() * 2);
    }
}

bool runningCopyIsInstalled(const SetupPaths& paths) {
    std::wstring running = runningProgram();
    std::wstring copy = fullLongPath(joinPath(paths.installFolder, L"trevok-setup.exe"));
    // Case is compared as the file system compares it, beyond ASCII too.
    CharUpperBuffW(running.data(), static_cast<DWORD>(running.size()));
    CharUpperBuffW(copy.data(), static_cast<DWORD>(copy.size()));
    return !running.empty() && sameFullPath(running, copy);
}

Outcome install(const SetupPaths& paths, const std::wstring& gameFolder, bool withDesktopShortcut) {
    setupLog(L"Installing to " + paths.installFolder + L", game " + gameFolder);
    if (!makeFolder(paths.installFolder)) return failed(L"Could not create the folder " + paths.installFolder + L".");
    // 2000 and 2001 are IDR_ENGINE and IDR_LAUNCHER in setup/resource.h.
    if (!writeResource(2000, joinPath(paths.installFolder, L"velk.exe")) ||
        !writeResource(2001, joinPath(paths.installFolder, L"trevok-launcher.exe")))
        return failed(L"Could not write to " + paths.installFolder + L". Is the game or the launcher still running?");
    // When setup was started from the install folder its file is already in place, and copying it
    // onto itself would fail.
    if (!runningCopyIsInstalled(paths)) {
        const std::wstring copy = joinPath(paths.installFolder, L"trevok-setup.exe");
        if (!CopyFileW(runningProgram().c_str(), copy.c_str(), FALSE)) return failed(L"Could not write " + copy + L".");
    }
    if (!makeFolder(paths.startMenuFolder) || !createShortcut(paths.startMenuFolder, paths.installFolder))
        return failed(L"Could not create the Start menu shortcut.");
    if (withDesktopShortcut &&
        (!makeFolder(paths.desktopFolder) || !createShortcut(paths.desktopFolder, paths.installFolder)))
        return failed(L"Could not create the desktop shortcut.");
    if (!writeAppsEntry(paths, gameFolder)) return failed(L"Could not write the Apps entry.");
    setupLog(L"Installed");
    return {true, {}};
}

Outcome remove(const SetupPaths& paths) {
    setupLog(L"Uninstalling from " + paths.installFolder);
    // The programs go first: if one is still running, its deletion fails while the shortcuts and
    // the Apps entry still exist, so the removal can be started again.
    for (const wchar_t* name : {L"velk.exe", L"trevok-launcher.exe"}) {
        const std::wstring path = joinPath(paths.installFolder, name);
        if (fileExists(path) && !DeleteFileW(path.c_str()))
            return failed(L"Could not remove " + path + L". Is the game or the launcher still running?");
    }
    // Results are ignored from here to the desktop shortcut, as these files may not exist.
    // RemoveDirectoryW only deletes an empty folder, so one holding anything else stays.
    DeleteFileW(joinPath(paths.installFolder, L"velk.log").c_str());
    DeleteFileW(joinPath(paths.installFolder, L"launcher.log").c_str());
    DeleteFileW(joinPath(paths.startMenuFolder, L"trevok.lnk").c_str());
    RemoveDirectoryW(paths.startMenuFolder.c_str());
    DeleteFileW(joinPath(paths.desktopFolder, L"trevok.lnk").c_str());
    // With a key other than the normal one, the test parent is deleted too, after its child.
    if (!deleteKeyIfPresent(paths.appsKey) ||
        (paths.appsKey != kAppsKey && !deleteKeyIfPresent(std::wstring(kTestKeyParent))))
        return failed(L"Could not remove the Apps entry.");
    // Only a setup running from elsewhere can delete the installed copy here. The folder then goes
    // as well, unless kept files such as settings are still in it.
    if (!runningCopyIsInstalled(paths)) {
        const std::wstring copy = joinPath(paths.installFolder, L"trevok-setup.exe");
        if (!deleteFileIfPresent(copy)) return failed(L"Could not remove " + copy + L".");
        RemoveDirectoryW(paths.installFolder.c_str());
    }
    setupLog(L"Uninstalled");
    removalSucceeded = true;
    return {true, {}};
}

bool interactiveRemoval(HWND owner, const SetupPaths& paths, bool& removed) {
    removed = false;
    const std::wstring question = L"Remove trevok? Your settings and career save in " + paths.installFolder +
                                  L" are kept.\n\nThe original game is not touched.";
    // Answering No returns true with removed false: nothing was tried, so nothing failed.
    if (setupMessage(owner, question, MB_YESNO | MB_ICONQUESTION, IDNO) != IDYES) return true;
    const Outcome outcome = remove(paths);
    removed = outcome.ok;
    if (outcome.ok)
        setupMessage(owner, L"trevok has been removed.", MB_OK | MB_ICONINFORMATION, IDOK);
    else
        setupMessage(owner, outcome.message, MB_OK | MB_ICONERROR, IDOK);
    return outcome.ok;
}

bool selfRemovalDue() { return removalSucceeded; }

void startSelfRemoval(const SetupPaths& paths) {
    wchar_t system[MAX_PATH + 1];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH) return;
    const std::wstring systemFolder(system, length);
    const std::optional<std::wstring> command = selfRemovalCommand(systemFolder, paths.installFolder);
    if (!command) {
        setupLog(L"Left in place: " + joinPath(paths.installFolder, L"trevok-setup.exe") +
                 L" (its folder name cannot be passed to cmd.exe safely)");
        return;
    }
    // CreateProcessW may write into the command line, so it needs a modifiable copy.
    std::wstring line = *command;
    const std::wstring program = systemFolder + L"\\cmd.exe";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // The system folder is the working directory because a process holds its own open; inheriting
    // the install folder would keep that from being deleted.
    if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                       systemFolder.c_str(), &startup, &process)) {
        // Closing the handles doesn't end cmd.exe, which goes on after this program exits.
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

}  // namespace velk::setup

/*
 * Implements the platform layer on the wide Win32 calls. Names and paths arrive as UTF-8 and are
 * converted with toWide at each call, and text from the system goes back through toUtf8, while
 * file contents pass through as raw bytes. Apart from the timer period, which is computed once, no
 * state is kept here.
 */
#include "common/platform.h"

#include "common/wide_text.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>

namespace velk::platform {

std::string programPath() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return "velk.exe";
        // On truncation the returned count equals the buffer size, so only a smaller count proves
        // the path complete. Otherwise the buffer doubles, from 260 to 520 characters and so on,
        // and the call is repeated.
        if (n < buffer.size()) {
            buffer.resize(n);
            return toUtf8(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

void debugOutput(const char* text) { OutputDebugStringW(toWide(text).c_str()); }

std::optional<std::string> environmentVariable(const char* name) {
    std::wstring wideName = toWide(name);
    DWORD needed = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (needed == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
    }
    // `needed` includes the terminating zero but the second call's result does not. For the value
    // "1" they are 2 and 1, and the resize drops the extra character.
    std::wstring value(needed, L'\0');
    DWORD n = GetEnvironmentVariableW(wideName.c_str(), value.data(), needed);
    value.resize(n);
    return toUtf8(value);
}

void setEnvironmentVariable(const char* name, const char* value) {
    std::wstring wideName = toWide(name), wideValue = toWide(value);
    // This changes the process environment, which environmentVariable reads and started programs
    // inherit by default.
    SetEnvironmentVariableW(wideName.c_str(), wideValue.c_str());
    // The run-time library keeps its own copy that getenv reads.
    std::string assignment = std::string(name) + "=" + value;
    _putenv(assignment.c_str());
}

std::string hostPath(const std::string& path) { return path; }

std::FILE* openFile(const std::string& path, const char* mode) {
    return _wfopen(toWide(path).c_str(), toWide(mode).c_str());
}

bool fileExists(const std::string& path) {
    return GetFileAttributesW(toWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::optional<std::string> readTextFile(const std::string& path) {
    // Sharing for writing lets the file be read while another program has it open for writing.
    HANDLE file = CreateFileW(toWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string text;
    char chunk[65536];
    DWORD got = 0;
    // A successful read of 0 bytes is the end of the file. A failed read ends the loop too, and
    // `ok` tells them apart so that partial text is not returned.
    bool ok = true;
    while ((ok = ReadFile(file, chunk, sizeof chunk, &got, nullptr) != 0) && got > 0) text.append(chunk, got);
    CloseHandle(file);
    if (!ok) return std::nullopt;
    return text;
}

bool replaceFileAtomically(const std::string& path, std::string_view content) {
    const std::wstring target = toWide(path);
    const std::wstring temp = target + L".tmp";
    HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    size_t done = 0;
    while (ok && done < content.size()) {
        DWORD wrote = 0;
        // Pieces of at most 1 MiB keep the count within a DWORD: 2.5 MiB takes three writes. A
        // short write counts as failure.
        DWORD want = static_cast<DWORD>(std::min<size_t>(content.size() - done, 1u << 20));
        ok = WriteFile(file, content.data() + done, want, &wrote, nullptr) != 0 && wrote == want;
        done += wrote;
    }
    ok = FlushFileBuffers(file) != 0 && ok;
    // The handle must be closed even after a failed write, or the temporary file could be neither
    // moved nor deleted below.
    ok = CloseHandle(file) != 0 && ok;
    if (ok && MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    DeleteFileW(temp.c_str());
    return false;
}

double monotonicSeconds() {
    // The counter frequency is fixed while the system runs, so one query is enough. At 10,000,000
    // ticks per second, 25,000,000 ticks become 2.5 seconds.
    static const double period = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return 1.0 / static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * period;
}

void sleepMilliseconds(int ms) { Sleep(static_cast<DWORD>(ms)); }

}  // namespace velk::platform

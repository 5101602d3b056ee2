#pragma once
// The few operating-system services the portable code needs. Paths and texts
// are UTF-8 byte strings; the Windows build converts them to wide text at the
// system boundary, the native build maps backslashes to the host separator so
// that game paths joined with "\\" work in native tests too.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace velk::platform {

// Full path of the running program file.
std::string programPath();

// Sends one piece of text to the debugger output (OutputDebugString on Windows,
// nothing on the native build).
void debugOutput(const char* text);

std::optional<std::string> environmentVariable(const char* name);
// Sets the variable both in the system's environment block (seen by child
// processes) and in the C run-time library's copy (seen by getenv).
void setEnvironmentVariable(const char* name, const char* value);

// A game path as the host's file calls take it: backslashes become slashes on
// the native build; Windows takes the path as it is.
std::string hostPath(const std::string& path);

// fopen with the path mapped for the host (UTF-8 to wide text on Windows).
std::FILE* openFile(const std::string& path, const char* mode);
bool fileExists(const std::string& path);
std::optional<std::string> readTextFile(const std::string& path);

// Writes the whole content to a temporary file beside `path`, flushes it and
// renames it over `path`, so an interrupted or failed write never leaves a
// truncated file behind. Returns false when any step failed; the old file is
// then untouched.
bool replaceFileAtomically(const std::string& path, std::string_view content);

// Seconds from a monotonic high-resolution counter (the performance counter on
// Windows).
double monotonicSeconds();
void sleepMilliseconds(int ms);

}  // namespace velk::platform

/*
 * Implements the platform layer with POSIX and standard library calls. The file functions pass
 * their path through hostPath first, so callers may use backslashes. No state is kept between
 * calls, and a file that cannot be opened is reported by the return value, not by an exception.
 */
#include "common/platform.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace velk::platform {

std::string hostPath(const std::string& path) {
    std::string out = path;
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

std::string programPath() {
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "velk";
    // readlink writes no terminating zero, so the length has to come from its return value.
    return std::string(buffer, static_cast<size_t>(n));
}

void debugOutput(const char*) {}

std::optional<std::string> environmentVariable(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

void setEnvironmentVariable(const char* name, const char* value) { ::setenv(name, value, 1); }

std::FILE* openFile(const std::string& path, const char* mode) {
    return std::fopen(hostPath(path).c_str(), mode);
}

bool fileExists(const std::string& path) { return ::access(hostPath(path).c_str(), F_OK) == 0; }

std::optional<std::string> readTextFile(const std::string& path) {
    std::ifstream in(hostPath(path), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file is no error: the copy then sets failbit on `text`, not on `in`, and an empty
    // string is returned.
    if (in.bad()) return std::nullopt;
    return text.str();
}

bool replaceFileAtomically(const std::string& path, std::string_view content) {
    const std::string target = hostPath(path);
    // The temporary file lies beside the target because rename cannot cross file systems.
    const std::string temp = target + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
    ok = std::fflush(f) == 0 && ok;
    // fsync covers only what the kernel holds, so fflush must come first. Each call stands left of
    // `&& ok` so that it runs even after a failure.
    ok = ::fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok && std::rename(temp.c_str(), target.c_str()) == 0) return true;
    std::remove(temp.c_str());
    return false;
}

double monotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void sleepMilliseconds(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace velk::platform

/*
 * Formats each message once and passes it to the debugger output, then to the log file if one is
 * open, then to the observer if one is set.
 */
#include "common/log.h"

#include "common/platform.h"

#include <cstdarg>
#include <cstdio>


namespace velk {
namespace {

std::FILE* logFile = nullptr;
LogObserver observer = nullptr;
void* observerUser = nullptr;

}  // namespace

bool openLog(const std::string& path) {
    closeLog();
    logFile = platform::openFile(path, "wb");
    return logFile != nullptr;
}

void closeLog() {
    if (logFile) std::fclose(logFile);
    // Clearing the pointer lets closeLog run again without closing the same file twice.
    logFile = nullptr;
}

void logLine(const char* format, ...) {
    char buffer[2048];
    va_list args;
    va_start(args, format);
    // Text beyond 2047 characters is cut off; the buffer still ends in a null.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    platform::debugOutput(buffer);
    platform::debugOutput("\n");
    if (logFile) {
        std::fprintf(logFile, "%s\n", buffer);
        std::fflush(logFile);
    }
    if (observer) observer(buffer, observerUser);
}

void setLogObserver(LogObserver newObserver, void* user) {
    observer = newObserver;
    observerUser = user;
}

}  // namespace velk

#pragma once
// The program's log: one line per event, printf-style, no time stamps. Every
// line also goes to the debugger output; the file is flushed after each line so
// that a crash or a killed process still leaves everything logged so far.
#include <string>

namespace velk {

// Closes a log file that is open and opens (truncates) `path`. Returns false
// when the file cannot be opened; lines then still reach the debugger output.
bool openLog(const std::string& path);
void closeLog();

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void logLine(const char* format, ...);

// Lets tests see the lines without a file; empty function turns it off.
using LogObserver = void (*)(const std::string& line, void* user);
void setLogObserver(LogObserver observer, void* user);

}  // namespace velk

#pragma once
// The switches that make a dialog program run unattended: background, a
// screenshot of the dialog and a timed close. Shared by the launcher and the
// setup program.
#include <span>
#include <string>

namespace velk {

struct DialogToolOptions {
    std::wstring shotFile;  // empty: no screenshot
    bool quit = false;
};

// Looks at arguments[index]: "-background", "-shot <file>" and "-quit" are
// taken (each also marks the run as a background run, for this process and the
// programs it starts) and true is returned, with `index` on the last argument
// taken. "-shot" without a file and anything else are left to the caller.
bool parseToolSwitch(std::span<const std::wstring> arguments, size_t& index, DialogToolOptions& options);

}  // namespace velk

/*
 * Recognises the switches for unattended dialog runs, one per call. The caller must step `index`
 * past the last argument taken before calling again.
 */
#include "common/tool_switches.h"

#include "common/background_run.h"
#include "common/platform.h"

namespace velk {
namespace {

void markBackgroundRun() { platform::setEnvironmentVariable(kBackgroundVariable, "1"); }

}  // namespace

bool parseToolSwitch(std::span<const std::wstring> arguments, size_t& index, DialogToolOptions& options) {
    if (index >= arguments.size()) return false;
    const std::wstring& argument = arguments[index];
    if (argument == L"-background") {
        markBackgroundRun();
        return true;
    }
    if (argument == L"-shot") {
        // Tested before anything changes, so a refused "-shot" leaves index, options and
        // environment untouched.
        if (index + 1 >= arguments.size()) return false;
        // With "-shot" at 2, index ends at 3, on the file name.
        options.shotFile = arguments[++index];
        markBackgroundRun();
        return true;
    }
    if (argument == L"-quit") {
        options.quit = true;
        markBackgroundRun();
        return true;
    }
    return false;
}

}  // namespace velk

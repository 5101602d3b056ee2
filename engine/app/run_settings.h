#pragma once
#include "common/settings.h"
#include "engine/app/run_options.h"

#include <string>

namespace velk {

// The settings of one run: defaults, then velk.ini (not read in a background
// run, which gets a fixed 1024 x 768 window instead), then the command line's
// overrides, which are never written back.
Settings buildRunSettings(const RunOptions& options, const std::string& iniPath);

}  // namespace velk

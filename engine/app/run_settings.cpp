/*
 * Merges the settings of a run in layers, each overwriting the one before. An option overrides a
 * setting only when it differs from the value that marks it as not given, such as -1 or empty
 * text.
 */
#include "engine/app/run_settings.h"

#include "common/background_run.h"

namespace velk {

Settings buildRunSettings(const RunOptions& options, const std::string& iniPath) {
    Settings settings;
    if (isBackgroundRun()) {
        settings.width = 1024;
        settings.height = 768;
        settings.integer = false;
    } else {
        readSettings(iniPath, settings);
    }
    if (auto kind = windowModeFromText(options.windowKind)) {
        settings.windowMode = *kind;
        // Choosing "windowed" leaves the stored fullscreen kind alone, so the one from the earlier
        // layers is kept.
        if (*kind != static_cast<int32_t>(WindowMode::windowed)) settings.fullscreenKind = *kind;
    }
    if (options.resWidth > 0 && options.resHeight > 0) {
        settings.width = options.resWidth;
        settings.height = options.resHeight;
    }
    if (options.integer >= 0) settings.integer = options.integer != 0;
    if (!options.borders.empty()) settings.blurBorders = options.borders == "blur";
    if (options.intro >= 0) settings.skipIntro = options.intro == 1;
    return settings;
}

}  // namespace velk

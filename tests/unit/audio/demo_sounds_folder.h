#pragma once
// The demo game's sounds, written once per test program into a folder that
// is removed when the program ends.
#include "common/paths.h"
#include "support/temp_folder.h"
#include "tools/gamegen/demo_sounds.h"

#include <string>

namespace velk::test {

inline std::string demoSoundsFolder() {
    static const TempFolder folder;
    static const bool written = (gamegen::writeDemoSounds(folder.path()), true);
    (void)written;
    return folder.path();
}

// A file of the demo's sounds by its game path.
inline std::string demoSoundPath(const std::string& relative) { return joinPath(demoSoundsFolder(), relative); }

}  // namespace velk::test

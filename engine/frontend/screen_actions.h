#pragma once
// What the race's own screens (the pause menu, the screens after a race) take
// in a frame and what they draw with.
#include "common/bindings.h"
#include "engine/frontend/package_player.h"

#include <memory>
#include <vector>

namespace velk {
class LanguageTable;
}  // namespace velk

namespace velk::frontend {

// The actions of a frame on a screen, from the keys and -keys.
struct ScreenActions {
    bool up = false, down = false, left = false, right = false, accept = false, back = false;
    void add(MenuAction action);
};

// What the screens draw with; any of it may be missing.
struct ScreenResources {
    std::shared_ptr<const std::vector<FEngPackage>> packages;
    const LanguageTable* language = nullptr;
};

// A player of the named package with its first notifications taken; null,
// and logged, when the package is missing.
std::unique_ptr<PackagePlayer> screenPlayer(const ScreenResources& resources, const char* package);

}  // namespace velk::frontend

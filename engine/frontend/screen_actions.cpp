/*
 * Gathers a frame's menu actions into flags and builds the package players that the race's screens
 * draw with.
 */
#include "engine/frontend/screen_actions.h"

#include "common/log.h"

namespace velk::frontend {

// Flags are only ever set here, so repeats are harmless and opposite directions can both stand.
void ScreenActions::add(MenuAction action) {
    switch (action) {
    case MenuAction::up: up = true; break;
    case MenuAction::down: down = true; break;
    case MenuAction::left: left = true; break;
    case MenuAction::right: right = true; break;
    case MenuAction::accept: accept = true; break;
    case MenuAction::back: back = true; break;
    default: break;
    }
}

std::unique_ptr<PackagePlayer> screenPlayer(const ScreenResources& resources, const char* package) {
    const FEngPackage* found = resources.packages ? findPackage(*resources.packages, package) : nullptr;
    if (!found) {
        logLine("Frontend: FEng-Paket fehlt: %s", package);
        return nullptr;
    }
    // The aliasing pointer refers to one element but shares ownership of the whole list, so the
    // package outlives the caller's resources.
    auto player = std::make_unique<PackagePlayer>(std::shared_ptr<const FEngPackage>(resources.packages, found));
    player->takeNotifications();
    return player;
}

}  // namespace velk::frontend

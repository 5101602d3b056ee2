#pragma once
// Players for the race display: packages of the in-game bundle opened by name.
#include "engine/frontend/package_player.h"

#include <memory>
#include <string_view>
#include <vector>

namespace velk::frontend {

class PlayerFactory {
public:
    explicit PlayerFactory(std::shared_ptr<const std::vector<FEngPackage>> packages);

    // A new player of the package of that name (letter case ignored); the
    // player made before is destroyed first. None for an empty name; a
    // missing package raises "INGAMEB.BUN: " + name + " fehlt".
    PackagePlayer* make(std::string_view name);

private:
    std::shared_ptr<const std::vector<FEngPackage>> packages_;
    std::unique_ptr<PackagePlayer> last_;
};

}  // namespace velk::frontend

/*
 * Opens one package player at a time from a shared list; the pointer `make` returns stays valid
 * until the next call, even one with an empty name, or until the factory is destroyed.
 */
#include "engine/frontend/player_factory.h"

#include <stdexcept>
#include <string>

namespace velk::frontend {

PlayerFactory::PlayerFactory(std::shared_ptr<const std::vector<FEngPackage>> packages)
    : packages_(std::move(packages)) {}

PackagePlayer* PlayerFactory::make(std::string_view name) {
    last_.reset();
    if (name.empty()) return nullptr;
    const FEngPackage* package = findPackage(*packages_, name);
    if (!package) throw std::runtime_error("INGAMEB.BUN: " + std::string(name) + " fehlt");
    // The player shares the package list's ownership through its package.
    last_ = std::make_unique<PackagePlayer>(std::shared_ptr<const FEngPackage>(packages_, package));
    return last_.get();
}

}  // namespace velk::frontend

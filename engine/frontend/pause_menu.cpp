/*
 * Runs the race's pause menu: labels the package's buttons, moves the focus round them and turns a
 * frame's actions into a decision and queued sounds. The decision comes from focus_ and
 * kPauseButtons while the player only displays it, so the menu still answers without its package.
 * Call open at every new pause, as focus_ otherwise stays where it was.
 */
#include "engine/frontend/pause_menu.h"

#include <cmath>
#include <iterator>
#include <string>

namespace velk::frontend {
namespace {

constexpr std::size_t kButtonCount = std::size(kPauseButtons);
// The front end's sounds: a move plays its action's number, as in the menus.
constexpr int kAcceptSound = 4;
constexpr int kBackSound = 5;

const char16_t* buttonText(PauseDecision decision) {
    switch (decision) {
    case PauseDecision::resume: return u"RESUME RACE";
    case PauseDecision::restart: return u"RESTART RACE";
    case PauseDecision::quit: return u"QUIT RACE";
    default: return u"";
    }
}

}  // namespace

PauseMenu::PauseMenu(ScreenResources resources)
    : resources_(std::move(resources)), player_(screenPlayer(resources_, kPauseMenuPackage)) {
    if (!player_) return;
    for (std::size_t k = 0; k < kButtonCount; ++k)
        player_->setText(player_->objectNamed("Button_" + std::to_string(k + 1)), buttonText(kPauseButtons[k]));
    focusButton(0);
}

PauseMenu::~PauseMenu() = default;

void PauseMenu::open() {
    sounds_.clear();
    focusButton(0);
}

void PauseMenu::focusButton(std::size_t index) {
    focus_ = index;
    if (player_) player_->setFocus(player_->objectNamed("Button_" + std::to_string(index + 1)));
}

PauseDecision PauseMenu::update(const ScreenActions& actions, float dt) {
    if (player_ && std::isfinite(dt) && dt > 0) player_->update(dt * 1000.0f);
    if (actions.up) {
        sounds_.push_back(static_cast<int>(MenuAction::up));
        // Adding the count first keeps the unsigned index from going below 0: from button 0 of 3,
        // (0 + 3 - 1) % 3 gives 2.
        focusButton((focus_ + kButtonCount - 1) % kButtonCount);
    }
    if (actions.down) {
        sounds_.push_back(static_cast<int>(MenuAction::down));
        focusButton((focus_ + 1) % kButtonCount);
    }
    // Checked after the moves, so down and accept in one frame press the button just reached;
    // accept wins over back.
    if (actions.accept) {
        sounds_.push_back(kAcceptSound);
        return kPauseButtons[focus_];
    }
    if (actions.back) {
        sounds_.push_back(kBackSound);
        return PauseDecision::resume;
    }
    return PauseDecision::none;
}

}  // namespace velk::frontend

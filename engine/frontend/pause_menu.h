#pragma once
// The race's pause menu: go on, start the same race again or leave it. A
// player of one package whose buttons the menu names; its only output is the
// decision the race session carries out and the front-end sounds to play.
#include "engine/frontend/package_player.h"
#include "engine/frontend/screen_actions.h"

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace velk::frontend {

inline constexpr const char* kPauseMenuPackage = "PauseMenu.fng";

enum class PauseDecision : int { none = -1, resume = 0, restart = 1, quit = 2 };

// The buttons in the order they stand ("Button_1" ... "Button_3").
inline constexpr PauseDecision kPauseButtons[] = {PauseDecision::resume, PauseDecision::restart,
                                                  PauseDecision::quit};

class PauseMenu {
public:
    explicit PauseMenu(ScreenResources resources);
    ~PauseMenu();
    PauseMenu(const PauseMenu&) = delete;
    PauseMenu& operator=(const PauseMenu&) = delete;

    // Each pause starts on the first button.
    void open();
    // Up and down move between the buttons (round), accept presses the one in
    // focus, back goes on with the race.
    PauseDecision update(const ScreenActions& actions, float dt);

    std::size_t focusedButton() const { return focus_; }
    // Front-end sound numbers of the actions since the last call.
    std::vector<int> takeSounds() { return std::exchange(sounds_, {}); }
    // The menu's player; null when its package is missing.
    const PackagePlayer* player() const { return player_.get(); }

private:
    void focusButton(std::size_t index);

    ScreenResources resources_;
    std::unique_ptr<PackagePlayer> player_;
    std::size_t focus_ = 0;
    std::vector<int> sounds_;
};

}  // namespace velk::frontend

/*
 * Turns key releases into clicks that are each taken once, and keeps the latest typed characters.
 */
#include "engine/render/game_window.h"

namespace velk {

void GameWindow::keyUp(int key) {
    if (key < 0 || key >= 256) return;
    const auto k = static_cast<size_t>(key);
    if (down[k]) {
        down[k] = false;
        if (heldAtReset[k])
            heldAtReset[k] = false;
        else
            clicked[k] = true;
    } else {
        // A release without a recorded press still clears the mark, so the key's next press can
        // count.
        heldAtReset[k] = false;
    }
}

void GameWindow::resetClicks() {
    clicked.fill(false);
    heldAtReset = down;
}

bool GameWindow::takeClick(int key) {
    if (key < 0 || key >= 256) return false;
    return std::exchange(clicked[static_cast<size_t>(key)], false);
}

void GameWindow::addTypedCharacter(char32_t c) {
    // At 64 characters, 64 - 64 + 1 = 1 is erased, leaving room for the new one.
    if (typedText.size() >= kTypedTextLimit) typedText.erase(0, typedText.size() - kTypedTextLimit + 1);
    typedText.push_back(c);
}

}  // namespace velk

#include "engine/frontend/screen_actions.h"

namespace velk::frontend {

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

}  // namespace velk::frontend

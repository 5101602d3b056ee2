#include "engine/frontend/menu_input.h"

#include "common/key_names.h"

#include <array>
#include <utility>

namespace velk::frontend {

std::optional<MenuAction> menuActionOf(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, MenuAction>, 10> kNames = {{
        {"up", MenuAction::up},
        {"down", MenuAction::down},
        {"left", MenuAction::left},
        {"right", MenuAction::right},
        {"accept", MenuAction::accept},
        {"enter", MenuAction::accept},
        {"back", MenuAction::back},
        {"customize", MenuAction::customize},
        {"delete", MenuAction::remove},
        {"quit", MenuAction::quit},
    }};
    for (const auto& [text, action] : kNames)
        if (text == name) return action;
    return std::nullopt;
}

ScriptedInput parseScriptedInput(const std::string& entry) {
    ScriptedInput input;
    input.entry = entry;
    const std::string_view view(entry);
    if (view.rfind("key:", 0) == 0) {
        input.kind = ScriptedInput::Kind::key;
        input.keyCode = keyCodeForName(view.substr(4));
    } else if (view.rfind("type:", 0) == 0) {
        input.kind = ScriptedInput::Kind::text;
        for (const char c : view.substr(5)) input.text.push_back(static_cast<unsigned char>(c));
    } else if (view == "escape") {
        input.kind = ScriptedInput::Kind::text;
        input.text = U"\x1B";
    } else if (const auto action = menuActionOf(view)) {
        input.kind = ScriptedInput::Kind::action;
        input.action = *action;
    }
    return input;
}

std::optional<std::string> KeyScript::advance(float dt) {
    if (empty()) return std::nullopt;
    countdown_ -= dt;
    if (countdown_ > 0) return std::nullopt;
    countdown_ = kInterval;
    return entries_[next_++];
}

}  // namespace velk::frontend

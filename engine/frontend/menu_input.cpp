/*
 * Parses the entries of a scripted key list and releases them on a timer. The two halves do not
 * call each other: the caller passes each released entry to the parser.
 */
#include "engine/frontend/menu_input.h"

#include "common/key_names.h"


namespace velk::frontend {

ScriptedInput parseScriptedInput(const std::string& entry) {
    ScriptedInput input;
    input.entry = entry;
    const std::string_view view(entry);
    if (view.rfind("key:", 0) == 0) {
        input.kind = ScriptedInput::Kind::key;
        input.keyCode = keyCodeForName(view.substr(4));
    } else if (view.rfind("type:", 0) == 0) {
        input.kind = ScriptedInput::Kind::text;
        // One character per byte; the cast keeps bytes above 127 from sign-extending into huge
        // code points where char is signed.
        for (const char c : view.substr(5)) input.text.push_back(static_cast<unsigned char>(c));
    } else if (view == "escape") {
        input.kind = ScriptedInput::Kind::text;
        input.text.push_back(U'\x1B');
    } else if (const auto action = menuActionForWord(view)) {
        input.kind = ScriptedInput::Kind::action;
        input.action = *action;
    }
    return input;
}

std::optional<std::string> KeyScript::advance(float dt) {
    if (empty()) return std::nullopt;
    // At most one entry leaves per call and overshoot is dropped: a dt of 2.0 still yields one
    // entry, then a full 0.8 s wait.
    countdown_ -= dt;
    if (countdown_ > 0) return std::nullopt;
    countdown_ = kInterval;
    return entries_[next_++];
}

}  // namespace velk::frontend

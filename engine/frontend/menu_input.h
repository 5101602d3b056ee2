#pragma once
// What the menus are told: the actions of the menu keys, and the scripted
// key list of -keys that feeds them in unattended runs.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velk::frontend {

enum class MenuAction { up = 0, down = 1, left = 2, right = 3, accept = 4, back = 5, customize = 6, remove = 7, quit = 8 };

// "up", "down", "left", "right", "accept" or "enter", "back", "customize",
// "delete", "quit".
std::optional<MenuAction> menuActionOf(std::string_view name);

// One entry of the scripted key list, as the menu takes it.
struct ScriptedInput {
    enum class Kind { key, text, action, unknown };
    Kind kind = Kind::unknown;
    std::string entry;   // as written, for the log
    int keyCode = 0;     // Kind::key: the virtual key named after "key:" (0 when unknown)
    std::u32string text;  // Kind::text: the characters to type ("escape": the single character 27)
    MenuAction action = MenuAction::up;
};

ScriptedInput parseScriptedInput(const std::string& entry);

// Hands out the entries one by one, 0.8 s apart, the first 0.8 s after the
// start.
class KeyScript {
public:
    static constexpr float kInterval = 0.8f;

    explicit KeyScript(std::vector<std::string> entries) : entries_(std::move(entries)) {}

    // The entry due after `dt` more seconds, or none.
    std::optional<std::string> advance(float dt);
    bool empty() const { return next_ >= entries_.size(); }

private:
    std::vector<std::string> entries_;
    std::size_t next_ = 0;
    float countdown_ = kInterval;
};

}  // namespace velk::frontend

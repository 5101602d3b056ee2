#pragma once
// The scripted key list of -keys that feeds the menus in unattended runs.
#include "common/bindings.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velk::frontend {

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

#pragma once
// The scripted keys of -keys as the race takes them: one token every 0.8 s,
// the first at 0.8 s. While the race runs only "pause" is taken (the others
// wait for the pause menu or the results); while paused or in the results
// every token is taken.
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace velk {

inline constexpr float kScriptInterval = 0.8f;

class RaceScript {
public:
    explicit RaceScript(const std::vector<std::string>& tokens) : queue_(tokens.begin(), tokens.end()) {}

    // Advances the timer by `dt` (real frame time) and gives the token due
    // now, if any may be taken in this state.
    std::optional<std::string> take(float dt, bool racing);
    bool empty() const { return queue_.empty(); }

private:
    std::deque<std::string> queue_;
    float timer_ = 0;
};

}  // namespace velk

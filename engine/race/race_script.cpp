#include "engine/race/race_script.h"

namespace velk {

std::optional<std::string> RaceScript::take(float dt, bool racing) {
    if (queue_.empty()) return std::nullopt;
    timer_ += dt;
    if (timer_ < kScriptInterval) return std::nullopt;
    // A token that must wait keeps the timer due, so it goes as soon as it may.
    if (racing && queue_.front() != "pause") return std::nullopt;
    timer_ -= kScriptInterval;
    if (timer_ >= kScriptInterval) timer_ = 0;  // after a wait the next one comes a full interval later
    std::string token = std::move(queue_.front());
    queue_.pop_front();
    return token;
}

}  // namespace velk

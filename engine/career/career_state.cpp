/*
 * Holds the basic operations on the career state: starting over, looking up events with their
 * status, and the hash and race names derived from data. Event 0 doubles as the source of the
 * starting money.
 */
#include "engine/career/career_state.h"

#include <algorithm>

namespace velk {

std::uint32_t fnv1a(std::string_view bytes) {
    std::uint32_t h = 2166136261u;
    for (char c : bytes) {
        // Without the cast a signed char above 127 would be sign-extended and change the upper
        // hash bits too.
        h ^= static_cast<std::uint8_t>(c);
        h *= 16777619u;
    }
    return h;
}

const char* raceKindName(std::uint32_t eventType) {
    switch (eventType) {
    case kEventTypeDrag: return "drag";
    case kEventTypeSprint:
    case kEventTypeTimeTrial: return "sprint";
    case kEventTypeDrift: return "drift";
    case kEventTypeKnockout: return "knockout";
    default: return "circuit";
    }
}

void CareerState::reset() {
    CareerState fresh;
    // The tables are moved out first because the assignment below replaces the whole object.
    fresh.events = std::move(events);
    fresh.upgradePrices = std::move(upgradePrices);
    *this = std::move(fresh);
}

void CareerState::startNew(const std::string& carName, std::int32_t newDifficulty, float carPrice) {
    status.fill(0);
    openEvents.clear();
    bought.fill(0);
    levels.fill(0);
    cash = earned = spent = 0;
    garage = Garage{};
    car = carName;
    difficulty = std::clamp(newDifficulty, 0, 2);
    active = true;
    status[0] = kStatusWon;
    if (const CareerEvent* first = findEvent(0)) {
        const float start = first->cash[static_cast<std::size_t>(difficulty)];
        earned += start;
        cash = start;
    }
    // The car is paid from the starting money: 5000 with a car at 3000 leaves 2000 in cash, 5000
    // earned and 3000 spent.
    cash -= carPrice;
    spent += carPrice;
}

const CareerEvent* CareerState::findEvent(std::uint32_t number) const {
    for (const CareerEvent& e : events)
        if (e.number == number) return &e;
    return nullptr;
}

std::uint8_t CareerState::statusOf(std::int64_t number) const {
    if (number < 0 || number >= kEventStatusCount) return kStatusClosed;
    return status[static_cast<std::size_t>(number)];
}

void CareerState::setStatus(std::int64_t number, std::uint8_t value) {
    if (number < 0 || number >= kEventStatusCount) return;
    status[static_cast<std::size_t>(number)] = value;
}

}  // namespace velk

// The career's rules: which events are open, what is unlocked, buying
// upgrades, readiness for tournaments and the automatic career's choice.
#include "engine/career/career_state.h"

#include <algorithm>

namespace velk {
namespace {

// Guards the array accesses by category below; a negative index would otherwise turn into a huge
// std::size_t.
bool validIndex(std::int32_t index) { return index >= 0 && index < kUpgradeCategoryCount; }

}  // namespace

// The bands meet at 50 and 78: event 49 still pays 225, 300 and 375, event 50 pays 525, 700 and
// 825. openSafetyRace passes 0 when no regular event is open, which gives the lowest band.
std::array<float, 3> CareerState::safetyRaceReward(std::uint32_t lowestOpenEvent) {
    if (lowestOpenEvent < 50) return {225.0f, 300.0f, 375.0f};
    if (lowestOpenEvent < 78) return {525.0f, 700.0f, 825.0f};
    return {2250.0f, 3000.0f, 3750.0f};
}

// A win always satisfies. A number outside the status table counts as unmet, so under the all-rule
// one such entry keeps an event closed.
bool CareerState::prerequisiteSatisfied(std::int32_t number) const {
    if (number < 0 || number >= kEventStatusCount) return false;
    const std::uint8_t s = statusOf(number);
    if (s == kStatusWon) return true;
    // Having driven the event without a win is enough for categories 2 and 3 only.
    if (s != kStatusDone && s != kStatusLost) return false;
    const CareerEvent* e = findEvent(static_cast<std::uint32_t>(number));
    return e != nullptr && (e->category == 2 || e->category == 3);
}

// Rebuilds the open set from results and prerequisites. An open safety race is closed here too and
// comes back only if the money check below still asks for one.
void CareerState::refreshOpenEvents() {
    for (std::uint8_t& s : status)
        if (s == kStatusOpen) s = kStatusClosed;

    for (std::uint32_t i = 1; i < kEventStatusCount; ++i) {
        const CareerEvent* e = findEvent(i);
        if (e == nullptr || e->category == kEventCategorySafetyRace) continue;
        // A lost event is not skipped, so it can be opened and driven again.
        if (status[i] == kStatusWon || status[i] == kStatusDone) continue;
        // These starting values decide an event without prerequisites: the all-rule opens it, rule
        // 1 leaves it closed.
        bool all = true, any = false;
        for (std::int16_t p : e->prerequisites) {
            const bool ok = prerequisiteSatisfied(p);
            all = all && ok;
            any = any || ok;
        }
        if (e->prerequisiteRule == 1 ? any : all) status[i] = kStatusOpen;
    }

    // The money safety net: when only tournaments are open and the upgrades
    // they wait for cost more than the player has, a safety race opens.
    bool anyOpen = false, onlyTournaments = true;
    for (const CareerEvent& e : events) {
        if (statusOf(e.number) != kStatusOpen || e.category == kEventCategorySafetyRace) continue;
        anyOpen = true;
        if (e.category != kEventCategoryTournament) onlyTournaments = false;
    }
    // anyOpen is needed because onlyTournaments also stays true when nothing is open. With 5000 of
    // upgrades unbought, a player with 4999 gets the race and one with exactly 5000 does not.
    if (anyOpen && onlyTournaments && unboughtUpgradeTotal() > cash) openSafetyRace();

    // The list is ascending and may be cut at kOpenEventsMax; events beyond that keep their open
    // status but are not listed.
    openEvents.clear();
    for (std::uint32_t i = 1; i < kEventStatusCount && openEvents.size() < kOpenEventsMax; ++i)
        if (status[i] == kStatusOpen) openEvents.push_back(i);
}

// Locked levels are left out, since they cannot be bought yet and must not count against the
// player's cash.
float CareerState::unboughtUpgradeTotal() const {
    float total = 0;
    for (std::int32_t index = 0; index < kUpgradeCategoryCount; ++index)
        for (std::int32_t level = 1; level <= 3; ++level)
            if (isUnlocked(0, kUpgradeCodes[static_cast<std::size_t>(index)], level) && !isBought(index, level))
                total += static_cast<float>(upgradePrice(index, level));
    return total;
}

// Safety races are used in ascending order of number, each once, and start over when none is left
// closed. The chosen race's prize money is set anew each time it opens.
void CareerState::openSafetyRace() {
    auto undriven = [this]() -> CareerEvent* {
        CareerEvent* best = nullptr;
        for (CareerEvent& e : events) {
            // Numbers outside the status table can never be opened.
            if (e.category != kEventCategorySafetyRace || e.number >= kEventStatusCount) continue;
            if (status[e.number] != kStatusClosed) continue;
            if (best == nullptr || e.number < best->number) best = &e;
        }
        return best;
    };
    CareerEvent* race = undriven();
    // Every safety race has been used, so all are closed again and the search is repeated; it
    // finds nothing only if no safety race has a number inside the status table.
    if (race == nullptr) {
        for (const CareerEvent& e : events)
            if (e.category == kEventCategorySafetyRace) setStatus(e.number, kStatusClosed);
        race = undriven();
        if (race == nullptr) return;
    }
    status[race->number] = kStatusOpen;

    std::uint32_t lowest = 0;
    for (std::uint32_t i = 0; i < kEventStatusCount; ++i) {
        const CareerEvent* e = findEvent(i);
        if (status[i] == kStatusOpen && e != nullptr && e->category != kEventCategorySafetyRace) {
            lowest = i;
            break;
        }
    }
    // Only the first event with the number is ever looked up.
    CareerEvent* target = const_cast<CareerEvent*>(findEvent(race->number));
    // This overwrites the cash of the event entry itself, so the amounts depend on progress at the
    // time of opening.
    target->cash = safetyRaceReward(lowest);
}

// What no event grants is unlocked from the start, and winning kFinalEvent unlocks everything.
// Kind 2 is matched without its level. If events 12 and 30 both grant a part, only winning 12
// unlocks it.
bool CareerState::isUnlocked(std::int32_t kind, std::int32_t id, std::int32_t level) const {
    if (status[kFinalEvent] == kStatusWon) return true;
    // The lowest event number that grants it decides; of several events with
    // one number only the first in file order counts.
    std::array<bool, kEventStatusCount> seen{};
    std::int64_t granting = -1;
    for (const CareerEvent& e : events) {
        if (e.number >= kEventStatusCount || seen[e.number]) continue;
        // Marked before the rewards are looked at, so a later event with the same number is
        // ignored even if this one grants nothing.
        seen[e.number] = true;
        if (granting >= 0 && e.number > granting) continue;
        for (const EventUnlock& u : e.rewards)
            if (u.kind == kind && u.id == id && (kind == 2 || u.level == level)) granting = e.number;
    }
    return granting < 0 || status[static_cast<std::size_t>(granting)] == kStatusWon;
}

// Gives 0 for an invalid index or level and for a category without a price entry.
std::int32_t CareerState::upgradePrice(std::int32_t index, std::int32_t level) const {
    if (!validIndex(index) || level < 1 || level > 3) return 0;
    const std::int32_t code = kUpgradeCodes[static_cast<std::size_t>(index)];
    for (const UpgradePrice& p : upgradePrices)
        if (p.category == code) return p.price[static_cast<std::size_t>(level - 1)];
    return 0;
}

bool CareerState::upgradeAvailable(std::int32_t index, std::int32_t level) const {
    if (!validIndex(index) || level < 0 || level > 3) return false;
    return level == 0 || isUnlocked(0, kUpgradeCodes[static_cast<std::size_t>(index)], level);
}

bool CareerState::isBought(std::int32_t index, std::int32_t level) const {
    if (level == 0) return true;
    if (!validIndex(index) || level < 0 || level > 3) return false;
    // Each level has its own bit: a value of 5 means levels 1 and 3 are bought and level 2 is not.
    return (bought[static_cast<std::size_t>(index)] >> (level - 1)) & 1;
}

// Installs a level and charges for it only if it is not yet owned. Level 0 takes the upgrade off
// at no cost and leaves the bought bits alone, so it can be refitted free.
int CareerState::buyUpgrade(std::int32_t index, std::int32_t level) {
    if (!validIndex(index) || level < 0 || level > 3) return kNotAvailable;
    std::int32_t& installed = levels[static_cast<std::size_t>(index)];
    if (level == 0) {
        installed = 0;
        return kAlreadyOwned;
    }
    if (!upgradeAvailable(index, level)) return kNotAvailable;
    if (isBought(index, level)) {
        installed = level;
        return kAlreadyOwned;
    }
    const float price = static_cast<float>(upgradePrice(index, level));
    // Nothing has been changed up to here, so a refusal leaves money and upgrades as they were.
    // Cash equal to the price is enough.
    if (price > cash) return kNotEnoughMoney;
    cash -= price;
    spent += price;
    bought[static_cast<std::size_t>(index)] |= static_cast<std::uint8_t>(1u << (level - 1));
    installed = level;
    return kBought;
}

bool CareerState::pay(float amount) {
    // The negated comparison also refuses NaN, which amount < 0 would let through. An amount of 0
    // succeeds.
    if (!(amount >= 0) || amount > cash) return false;
    cash -= amount;
    spent += amount;
    return true;
}

std::int32_t CareerState::completionPercent() const {
    std::int32_t counted = 0, wonCount = 0;
    for (const CareerEvent& e : events) {
        if (e.category == kEventCategorySafetyRace || e.number >= kEventStatusCount) continue;
        ++counted;
        if (status[e.number] == kStatusWon) ++wonCount;
    }
    // Integer division rounds down: 2 wins of 3 give 66, and 100 appears only when every counted
    // event is won.
    return counted == 0 ? 0 : wonCount * 100 / counted;
}

int CareerState::eventReadiness(std::uint32_t number) const {
    const CareerEvent* e = findEvent(number);
    if (e == nullptr || e->category == kEventCategorySafetyRace) return kReady;
    // An open safety race holds back every other known event, so this comes before the tournament
    // check.
    for (const CareerEvent& other : events)
        if (other.category == kEventCategorySafetyRace && statusOf(other.number) == kStatusOpen) return kSafetyRaceFirst;
    if (e->category != kEventCategoryTournament) return kReady;
    // A tournament needs every unlocked level bought, not just the highest; which level is
    // installed does not matter.
    for (std::int32_t index = 0; index < kUpgradeCategoryCount; ++index)
        for (std::int32_t level = 1; level <= 3; ++level)
            if (upgradeAvailable(index, level) && !isBought(index, level)) return kUpgradesMissing;
    return kReady;
}

// Goes through categories in order and levels upwards. A level that costs too much is skipped, not
// a stop: with 500 in cash, a price of 600 is passed over and a later one of 200 is still bought.
int CareerState::buyAllUpgrades() {
    int count = 0;
    for (std::int32_t index = 0; index < kUpgradeCategoryCount; ++index) {
        // Remembered because buyUpgrade installs what it buys: with level 3 fitted, buying level 1
        // would set the car to 1.
        const std::int32_t installed = levels[static_cast<std::size_t>(index)];
        for (std::int32_t level = 1; level <= 3; ++level) {
            if (!upgradeAvailable(index, level) || isBought(index, level)) continue;
            if (static_cast<float>(upgradePrice(index, level)) > cash) continue;
            if (buyUpgrade(index, level) == kBought) ++count;
        }
        // Buying a lower level late must not take off a higher one already on the car.
        std::int32_t& now = levels[static_cast<std::size_t>(index)];
        now = std::max(now, installed);
    }
    return count;
}

// An open safety race goes first, otherwise the lowest-numbered event that is ready. 0 means none,
// which is unambiguous because openEvents starts at 1.
std::uint32_t CareerState::nextAutocareerEvent() {
    refreshOpenEvents();
    for (std::uint32_t n : openEvents) {
        const CareerEvent* e = findEvent(n);
        if (e != nullptr && e->category == kEventCategorySafetyRace) return n;
    }
    for (std::uint32_t n : openEvents) {
        if (eventReadiness(n) == kUpgradesMissing) buyAllUpgrades();
        // Asked again because the cash may not have covered all upgrades; then the next open event
        // is tried, with the money already spent.
        if (eventReadiness(n) == kReady) return n;
    }
    return 0;
}

}  // namespace velk

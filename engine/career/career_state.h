#pragma once
// The player's progress through the career: money, the car, bought upgrades,
// the state of every event and the garage of visual parts, with the save
// text that keeps it and the rules by which events open and upgrades are
// bought.
#include "engine/data/career_events.h"
#include "engine/data/upgrade_prices.h"

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velk {

// A visual part on a car: (slot, part value).
using GaragePart = std::pair<std::uint8_t, std::uint32_t>;

struct Garage {
    std::vector<GaragePart> parts;                          // on the current car, in order
    std::set<GaragePart> owned;                             // by slot, then part
    std::map<std::string, std::vector<GaragePart>> rides;   // parts kept per car type name

    bool empty() const { return parts.empty() && owned.empty() && rides.empty(); }
    bool operator==(const Garage&) const = default;
};

inline constexpr int kEventStatusCount = 256;
inline constexpr int kUpgradeCategoryCount = 9;
inline constexpr int kPerformanceLevelCount = 11;
inline constexpr std::size_t kOpenEventsMax = 12;
inline constexpr std::uint32_t kFinalEvent = 113;

enum EventStatus : std::uint8_t {
    kStatusClosed = 0,
    kStatusOpen = 1,
    kStatusWon = 2,
    kStatusEntered = 3,
    kStatusDone = 4,
    kStatusLost = 5,
};

enum BuyResult : int { kBought = 0, kAlreadyOwned = 1, kNotAvailable = 2, kNotEnoughMoney = 3 };

enum Readiness : int { kReady = 0, kSafetyRaceFirst = 1, kUpgradesMissing = 2 };

// The code of each upgrade category index, as unlock entries and the price
// table name them.
inline constexpr std::array<std::int32_t, kUpgradeCategoryCount> kUpgradeCodes{16, 21, 18, 22, 24, 23, 19, 20, 17};

// 32-bit FNV-1a, the checksum of the save text.
std::uint32_t fnv1a(std::string_view bytes);

// "drag", "sprint", "drift", "knockout" or "circuit".
const char* raceKindName(std::uint32_t eventType);

struct CareerState {
    std::vector<CareerEvent> events;             // file order
    std::vector<UpgradePrice> upgradePrices;
    std::array<std::uint8_t, kUpgradeCategoryCount> bought{};  // one bit per level 1..3
    std::array<std::int32_t, kPerformanceLevelCount> levels{};
    std::array<std::uint8_t, kEventStatusCount> status{};
    std::vector<std::uint32_t> openEvents;       // rebuilt by refreshOpenEvents, never saved
    bool active = false;
    float cash = 0;
    float earned = 0;
    float spent = 0;
    std::string car;
    std::int32_t difficulty = 1;
    Garage garage;

    // Every field back to its default; the event table and prices stay.
    void reset();

    // Begins a new career with `carName`; logs nothing (the caller does).
    void startNew(const std::string& carName, std::int32_t newDifficulty, float carPrice);

    std::string toText() const;
    // False leaves the state exactly as it was.
    bool fromText(std::string_view text);

    // The first event with that number in file order, or none.
    const CareerEvent* findEvent(std::uint32_t number) const;
    // Status of an event number; numbers outside 0..255 have none (0) and
    // are never written.
    std::uint8_t statusOf(std::int64_t number) const;
    void setStatus(std::int64_t number, std::uint8_t value);

    // Progression.
    void refreshOpenEvents();
    bool isUnlocked(std::int32_t kind, std::int32_t id, std::int32_t level) const;
    std::int32_t upgradePrice(std::int32_t index, std::int32_t level) const;
    bool upgradeAvailable(std::int32_t index, std::int32_t level) const;
    bool isBought(std::int32_t index, std::int32_t level) const;
    int buyUpgrade(std::int32_t index, std::int32_t level);
    bool pay(float amount);
    std::int32_t completionPercent() const;
    int eventReadiness(std::uint32_t number) const;
    int buyAllUpgrades();
    std::uint32_t nextAutocareerEvent();

    // The cash reward rows of safety races by the lowest open ordinary event.
    static std::array<float, 3> safetyRaceReward(std::uint32_t lowestOpenEvent);

private:
    bool prerequisiteSatisfied(std::int32_t number) const;
    float unboughtUpgradeTotal() const;
    void openSafetyRace();
};

}  // namespace velk

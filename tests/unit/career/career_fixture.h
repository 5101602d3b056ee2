/*
 * Builds events and an upgrade price list in memory, so the career tests can name the one or two
 * values they care about and take the rest as given.
 */
#pragma once
// Small event tables for the career's tests.
#include "engine/career/career_state.h"

#include <initializer_list>

namespace velk::test {

inline CareerEvent careerEvent(std::uint32_t number, std::uint32_t category = 0, std::uint32_t type = 0,
                               std::initializer_list<std::int16_t> prerequisites = {}, std::size_t stages = 1) {
    CareerEvent e;
    e.number = number;
    e.category = category;
    e.type = type;
    e.prerequisites = prerequisites;
    for (std::size_t s = 0; s < stages; ++s) e.stages.push_back({1001, 1, false});
    // Cash and target time are indexed by difficulty 0 to 2: a start at difficulty 1 pays 200 and
    // has a target of 60.
    e.cash = {100, 200, 300};
    e.targetTime = {70, 60, 50};
    return e;
}

// Prices of level 1, 2, 3 for every category: 10, 20, 40 times (index + 1).
inline std::vector<UpgradePrice> upgradePriceTable() {
    std::vector<UpgradePrice> prices;
    for (int i = 0; i < kUpgradeCategoryCount; ++i)
        prices.push_back({kUpgradeCodes[static_cast<std::size_t>(i)], {10 * (i + 1), 20 * (i + 1), 40 * (i + 1)}});
    return prices;
}

}  // namespace velk::test

/*
 * Checks the rules by which a CareerState opens events, unlocks and sells upgrades, and picks the
 * next event for an automatic run. The tests set events, status, prices and cash by hand.
 * refreshOpenEvents turns these into the status of the events and the openEvents list, so it has
 * to run after such a change before either is read. Money ties the parts together: what the
 * missing upgrades cost decides whether a safety race, category 8, is opened.
 */
#include "career_fixture.h"

#include <gtest/gtest.h>

namespace velk {
namespace {

using test::careerEvent;

CareerState stateWith(std::vector<CareerEvent> events) {
    CareerState s;
    s.events = std::move(events);
    s.active = true;
    s.status[0] = kStatusWon;
    return s;
}

TEST(Progression, PrerequisiteRules) {
    CareerEvent anyOfNone = careerEvent(1);
    // Rule 1 asks for any one prerequisite, so an empty list can never be satisfied and the event
    // stays closed.
    anyOfNone.prerequisiteRule = 1;
    CareerEvent allOfNone = careerEvent(2);
    // This rule asks for all prerequisites, which an empty list meets at once.
    allOfNone.prerequisiteRule = 7;
    CareerEvent anyOfTwo = careerEvent(3, 0, 0, {40, 41});
    anyOfTwo.prerequisiteRule = 1;
    CareerState s = stateWith({anyOfNone, allOfNone, anyOfTwo, careerEvent(4, 0, 0, {40, 41}),
                               careerEvent(5, 0, 0, {-1}), careerEvent(6, 0, 0, {42}), careerEvent(7, 0, 0, {43}),
                               careerEvent(40), careerEvent(41), careerEvent(42, 2), careerEvent(43, 3)});
    // 40 is won and 41 is not, which separates the two rules: event 3 needs one of them and opens,
    // event 4 needs both and stays closed.
    s.status[40] = kStatusWon;
    s.status[42] = kStatusLost;  // category 2: driven is enough
    s.status[43] = kStatusDone;  // category 3, "done" from a save
    s.refreshOpenEvents();
    EXPECT_EQ(s.status[1], kStatusClosed);
    EXPECT_EQ(s.status[2], kStatusOpen);
    EXPECT_EQ(s.status[3], kStatusOpen);
    EXPECT_EQ(s.status[4], kStatusClosed);  // 41 is still closed
    EXPECT_EQ(s.status[5], kStatusClosed);  // a negative number is never satisfied
    EXPECT_EQ(s.status[6], kStatusOpen);
    EXPECT_EQ(s.status[7], kStatusOpen);

    // A lost ordinary event satisfies nothing; a lost event opens again.
    s.status[41] = kStatusLost;
    s.refreshOpenEvents();
    EXPECT_EQ(s.status[4], kStatusClosed);
    EXPECT_EQ(s.status[41], kStatusOpen);
    EXPECT_EQ(s.status[40], kStatusWon);
}

TEST(Progression, OpenEventsListsAtMostTwelveAndNeverEventZero) {
    std::vector<CareerEvent> events{careerEvent(0)};
    // Added from 20 down to 1, so the ascending order of the list must come from sorting.
    for (std::uint32_t n = 20; n > 0; --n) events.push_back(careerEvent(n));
    CareerState s = stateWith(events);
    // stateWith marks event 0 as won. Closed here, it shows that a refresh does not open it.
    s.status[0] = kStatusClosed;
    s.refreshOpenEvents();
    ASSERT_EQ(s.openEvents.size(), 12u);
    EXPECT_EQ(s.openEvents.front(), 1u);
    EXPECT_EQ(s.openEvents.back(), 12u);
    EXPECT_EQ(s.status[0], kStatusClosed);
    // The limit of twelve applies to the list alone; event 20 is open without being in it.
    EXPECT_EQ(s.status[20], kStatusOpen);
}

TEST(Progression, EventNumbersOutsideTheTableAreSkipped) {
    // 300 and 400 lie beyond the status table. As a prerequisite 300 is not satisfied, so event 1
    // stays closed, and 400 cannot serve as the safety race.
    CareerState s = stateWith({careerEvent(1, 0, 0, {300}), careerEvent(300), careerEvent(400, 8), careerEvent(2, 1)});
    s.upgradePrices = {{16, {1000, 0, 0}}};
    s.cash = 0;
    s.refreshOpenEvents();  // only a tournament open, no money: the net finds no usable safety race
    EXPECT_EQ(s.status[1], kStatusClosed);
    EXPECT_EQ(s.openEvents, (std::vector<std::uint32_t>{2}));
    EXPECT_EQ(s.completionPercent(), 0);
}

TEST(Progression, SafetyNetOpensTheLowestUndrivenSafetyRace) {
    CareerState s = stateWith({careerEvent(60, 1), careerEvent(61, 1), careerEvent(9, 8), careerEvent(8, 8)});
    s.upgradePrices = {{16, {50, 50, 50}}};  // 150 in all; other codes have no price
    s.cash = 100;
    // 100 does not cover the 150 still to be bought, and only tournaments are open. Race 8 opens
    // before 9 although it comes later in the table.
    s.refreshOpenEvents();
    EXPECT_EQ(s.status[8], kStatusOpen);
    EXPECT_EQ(s.status[9], kStatusClosed);
    // Opening the race also replaces its prize money: 100, 200, 300 from the fixture becomes the
    // row for 50.
    EXPECT_EQ(s.findEvent(8)->cash, (std::array<float, 3>{525, 700, 825}));
    EXPECT_EQ(s.openEvents, (std::vector<std::uint32_t>{8, 60, 61}));

    // Enough money: no safety race.
    s.cash = 150;
    s.refreshOpenEvents();
    EXPECT_EQ(s.status[8], kStatusClosed);

    // Once both were driven they are all closed again and the lowest reopens.
    s.cash = 100;
    s.status[8] = kStatusWon;
    s.status[9] = kStatusLost;
    s.refreshOpenEvents();
    EXPECT_EQ(s.status[8], kStatusOpen);
    EXPECT_EQ(s.status[9], kStatusClosed);
}

TEST(Progression, SafetyNetRowsAndOrdinaryEvents) {
    // The rewards come in rows, and the step from one to the next lies between 49 and 50.
    EXPECT_EQ(CareerState::safetyRaceReward(49), (std::array<float, 3>{225, 300, 375}));
    EXPECT_EQ(CareerState::safetyRaceReward(50), (std::array<float, 3>{525, 700, 825}));
    EXPECT_EQ(CareerState::safetyRaceReward(78), (std::array<float, 3>{2250, 3000, 3750}));

    // An open ordinary event keeps the net shut.
    CareerState s = stateWith({careerEvent(60, 1), careerEvent(61, 0), careerEvent(8, 8)});
    s.upgradePrices = {{16, {50, 50, 50}}};
    s.refreshOpenEvents();
    EXPECT_EQ(s.status[8], kStatusClosed);
}

TEST(Progression, UnlocksGoByTheLowestGrantingEvent) {
    CareerEvent low = careerEvent(10);
    // A reward is a kind, a code and a level. Kind 2 is a car: it is granted with level 9 but
    // asked for below with level 0, and still counts as locked.
    low.rewards = {{0, 16, 1}, {2, 0x1234, 9}, {3, 1002, 0}};
    CareerEvent high = careerEvent(5);  // lower number, later in the file
    high.rewards = {{0, 21, 2}};
    CareerEvent twice = careerEvent(30);
    twice.rewards = {{0, 21, 2}, {0, 16, 1}};
    CareerState s = stateWith({low, high, twice});
    EXPECT_FALSE(s.isUnlocked(0, 16, 1));
    EXPECT_TRUE(s.isUnlocked(0, 16, 2));  // nobody grants it
    EXPECT_FALSE(s.isUnlocked(2, 0x1234, 0));  // cars ignore the level
    EXPECT_FALSE(s.isUnlocked(0, 21, 2));
    // Event 5 is the lowest that grants code 21 at level 2, although it stands after event 10 in
    // the table.
    s.status[5] = kStatusWon;
    EXPECT_TRUE(s.isUnlocked(0, 21, 2));
    s.status[30] = kStatusWon;
    EXPECT_FALSE(s.isUnlocked(0, 16, 1));  // event 10 decides, not 30
    // Winning the final event unlocks what event 10 would grant, even though 10 was not won.
    s.status[kFinalEvent] = kStatusWon;
    EXPECT_TRUE(s.isUnlocked(3, 1002, 0));
}

TEST(Progression, BuyingUpgrades) {
    CareerEvent gate = careerEvent(10);
    gate.rewards = {{0, 21, 3}};  // index 1, level 3
    CareerState s = stateWith({gate});
    s.upgradePrices = test::upgradePriceTable();
    s.cash = 30;
    // Index 1 has twice the base prices 10, 20, 40, so level 2 costs 40.
    EXPECT_EQ(s.upgradePrice(1, 2), 40);
    // Index 9 and level 4 are outside the table and have a price of 0. Buying them must therefore
    // be refused by range and not by price, or they would be free.
    EXPECT_EQ(s.upgradePrice(9, 1), 0);
    EXPECT_EQ(s.upgradePrice(0, 4), 0);

    EXPECT_EQ(s.buyUpgrade(1, 2), kNotEnoughMoney);
    EXPECT_EQ(s.cash, 30.0f);
    EXPECT_FALSE(s.isBought(1, 2));
    // Level 3 costs 80 and is locked by event 10 as well. The lock is reported, not the missing
    // money.
    EXPECT_EQ(s.buyUpgrade(1, 3), kNotAvailable);
    EXPECT_EQ(s.buyUpgrade(9, 1), kNotAvailable);
    EXPECT_EQ(s.buyUpgrade(0, 4), kNotAvailable);
    EXPECT_EQ(s.buyUpgrade(-1, 1), kNotAvailable);

    EXPECT_EQ(s.buyUpgrade(0, 2), kBought);
    EXPECT_EQ(s.cash, 10.0f);
    EXPECT_EQ(s.spent, 20.0f);
    // One bit for each bought level, at position level minus 1: level 2 sets 0b010.
    EXPECT_EQ(s.bought[0], 0b010);
    EXPECT_EQ(s.levels[0], 2);
    // Level 0 needs no purchase. It takes the upgrade out, and the bought bit stays, so level 2
    // goes back in free of charge.
    EXPECT_EQ(s.buyUpgrade(0, 0), kAlreadyOwned);
    EXPECT_EQ(s.levels[0], 0);
    EXPECT_EQ(s.buyUpgrade(0, 2), kAlreadyOwned);
    EXPECT_EQ(s.levels[0], 2);
    EXPECT_EQ(s.cash, 10.0f);
    EXPECT_TRUE(s.isBought(5, 0));
}

TEST(Progression, BuyAllSkipsWhatItCannotPayAndNeverLowersALevel) {
    CareerState s = stateWith({});
    s.upgradePrices = test::upgradePriceTable();
    s.bought[2] = 0b100;  // level 3 of index 2 bought and installed
    s.levels[2] = 3;
    s.cash = 35;  // level 1 of index 0 (10), then level 2 of index 0 (20) is too dear after...
    const int count = s.buyAllUpgrades();
    // index 0: 10 bought, 20 bought (5 left), 40 skipped; index 1: 20 skipped ...
    EXPECT_EQ(count, 2);
    EXPECT_EQ(s.cash, 5.0f);
    EXPECT_EQ(s.levels[0], 2);
    EXPECT_EQ(s.levels[2], 3);

    s.cash = 1000000;
    // Now levels 1 and 2 of index 2 are bought too, but the installed level 3 must not drop.
    s.buyAllUpgrades();
    EXPECT_EQ(s.levels[2], 3);
    for (int i = 0; i < kUpgradeCategoryCount; ++i) EXPECT_EQ(s.bought[static_cast<std::size_t>(i)], 7) << i;
}

TEST(Progression, PayRefusesWhatWouldGoBelowZero) {
    CareerState s;
    s.cash = 50;
    EXPECT_FALSE(s.pay(60));
    // A negative price would add money, so it is refused too.
    EXPECT_FALSE(s.pay(-1));
    EXPECT_TRUE(s.pay(50));
    EXPECT_EQ(s.cash, 0.0f);
    // The two refused payments must leave no trace in the sum spent.
    EXPECT_EQ(s.spent, 50.0f);
}

TEST(Progression, CompletionCountsEveryEventButSafetyRaces) {
    CareerState s = stateWith({careerEvent(0), careerEvent(1), careerEvent(2), careerEvent(3, 8)});
    s.status[3] = kStatusWon;
    // Event 0 is won through stateWith, one of three that count: 33 after rounding down. The won
    // safety race changes nothing.
    EXPECT_EQ(s.completionPercent(), 33);
    // An empty table must give 0 rather than divide by zero.
    EXPECT_EQ(stateWith({}).completionPercent(), 0);
}

TEST(Progression, ReadinessAndTheAutomaticChoice) {
    CareerState s = stateWith({careerEvent(3, 1), careerEvent(2), careerEvent(9, 8)});
    s.upgradePrices = test::upgradePriceTable();
    s.cash = 100000;
    // A tournament is not ready while upgrades can still be bought, however much money there is.
    EXPECT_EQ(s.eventReadiness(3), kUpgradesMissing);
    EXPECT_EQ(s.eventReadiness(2), kReady);
    EXPECT_EQ(s.eventReadiness(9), kReady);
    // A number that is not in the table has nothing to wait for.
    EXPECT_EQ(s.eventReadiness(77), kReady);

    // Ordinary event 2 comes before the tournament.
    EXPECT_EQ(s.nextAutocareerEvent(), 2u);
    s.status[2] = kStatusWon;
    // The tournament: every upgrade is bought first.
    EXPECT_EQ(s.nextAutocareerEvent(), 3u);
    // The choice itself did the buying, so the same question now has another answer.
    EXPECT_EQ(s.eventReadiness(3), kReady);
    EXPECT_EQ(s.bought[8], 7);

    // Too little money for the rest: the safety race opens and comes first.
    s.bought.fill(0);
    // The cheapest upgrade costs 10, so with 5 not a single one can be bought. The call below
    // opens the safety race without a separate refresh.
    s.cash = 5;
    EXPECT_EQ(s.nextAutocareerEvent(), 9u);
    EXPECT_EQ(s.eventReadiness(3), kSafetyRaceFirst);
}

}  // namespace
}  // namespace velk

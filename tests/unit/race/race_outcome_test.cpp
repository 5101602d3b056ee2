/*
 * Feeds hand-made participants to raceOutcomeOf and checks the result record it returns. Order,
 * keys, names and statistics arrive as separate lists that are matched to the field by participant
 * index, and the key and name lists here are shorter than the field. Places count positions in the
 * order once foreign indices are gone.
 */
#include "engine/race/race_outcome.h"

#include <gtest/gtest.h>

namespace velk {
namespace {

RaceParticipant participant(std::string name, bool done, float finishTime) {
    RaceParticipant p;
    p.name = std::move(name);
    p.done = done;
    p.finishTime = finishTime;
    return p;
}

TEST(RaceOutcome, FinalStatesPlacesKeysAndNamesOfTheField) {
    std::vector<RaceParticipant> field = {participant("Spieler", true, 71.5f), participant("RX7", true, 70.0f),
                                          participant("FALKE", true, 0), participant("KESTREL", false, 0)};
    // Both special endings are set on top of done: FALKE is done and knocked out, KESTREL is done
    // and dropped out, and neither may come out as finished.
    field[2].knockedOut = true;
    field[3].droppedOut = true;
    field[3].done = true;
    field[3].dropOutReason = 6;
    // An index outside the field is left out of the order.
    const frontend::RaceOutcome o =
        raceOutcomeOf(field, {1, 0, 7, 2, 3}, {0, 100, 101}, {"", "Jana"}, 420, {{30, 2, 1}, {}, {}, {}});
    ASSERT_EQ(o.participants.size(), 4u);
    EXPECT_EQ(o.order, (std::vector<int>{1, 0, 2, 3}));
    struct Expected {
        const char* name;
        std::int32_t key;
        int place;
        bool finished, knockedOut, droppedOut;
        double time;
    };
    // FALKE stands fourth in the order passed in but gets place 3, because index 7 before it is
    // removed first. KESTREL has key 0 since the key list ends after three entries.
    const Expected expected[] = {{"Spieler", 0, 2, true, false, false, 71.5},
                                 {"Jana", 100, 1, true, false, false, 70.0},
                                 {"FALKE", 101, 3, false, true, false, 0},
                                 {"KESTREL", 0, 4, false, false, true, 0}};
    for (std::size_t i = 0; i < 4; ++i) {
        const frontend::ResultEntry& e = o.participants[i];
        EXPECT_EQ(e.name, expected[i].name);
        EXPECT_EQ(e.key, expected[i].key) << i;
        EXPECT_EQ(e.finalPlace, expected[i].place) << i;
        EXPECT_EQ(e.finished, expected[i].finished) << i;
        EXPECT_EQ(e.knockedOut, expected[i].knockedOut) << i;
        EXPECT_EQ(e.droppedOut, expected[i].droppedOut) << i;
        EXPECT_DOUBLE_EQ(e.time, expected[i].time) << i;
    }
    EXPECT_EQ(o.participants[3].dropOutReason, 6);
    EXPECT_EQ(o.participants[0].driftPoints, 420);
    EXPECT_FALSE(o.participants[1].driftPoints);
    EXPECT_TRUE(o.hasStatistics());
    // 71.5 s less the winner's 70.0 s leaves 1.5 s.
    EXPECT_EQ(frontend::statisticsRow(o, 0).gap, "+0:01.50");
}

TEST(RaceOutcome, StatisticsThatDoNotCoverTheFieldAreNotKept) {
    const std::vector<RaceParticipant> field = {participant("Spieler", true, 60), participant("RX7", true, 61)};
    // One statistics entry faces two participants, so no statistics are reported at all.
    EXPECT_FALSE(raceOutcomeOf(field, {0, 1}, {}, {}, std::nullopt, {{}}).hasStatistics());
}

}  // namespace
}  // namespace velk

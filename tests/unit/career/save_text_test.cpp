#include "engine/career/career_state.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

namespace velk {
namespace {

// Replaces the text's sum line with the right one for its new body.
std::string resummed(const std::string& body) {
    char sum[16];
    std::snprintf(sum, sizeof sum, "%08x", fnv1a(body));
    return body + "sum " + sum + "\n";
}

std::string bodyOf(const std::string& text) { return text.substr(0, text.rfind("sum ")); }

std::string statusDigits() { return std::string(256, '0'); }

// A minimal valid body with the given extra lines.
std::string body(const std::string& lines) {
    return "velk-career 1\ncar RX7\nstatus " + statusDigits() + "\n" + lines;
}

CareerState filledState() {
    CareerState s;
    s.active = true;
    s.cash = 1234567.89f;
    s.earned = 16777217.0f;  // beyond float precision: stored as 16777216
    s.spent = 0.1f;
    s.car = "KESTREL";
    s.difficulty = 2;
    s.bought = {7, 0, 1, 2, 3, 4, 5, 6, 7};
    s.levels = {3, 2, 1, 0, 0, 1, 2, 3, 0, 1, 2};
    for (int i = 0; i < 256; ++i) s.status[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i % 6);
    s.garage.parts = {{6, 0x2002}, {0, 0x1001}};
    s.garage.owned = {{18, 0xdeadbeef}, {0, 0x1001}, {255, 0xffffffff}};
    s.garage.rides["FALKE"] = {{1, 0x10}};
    s.garage.rides["TEMPEST"] = {{2, 0x20}, {3, 0x30}};
    s.garage.rides["EMPTY"] = {};
    return s;
}

TEST(SaveText, Fnv1aKnownValues) {
    EXPECT_EQ(fnv1a(""), 0x811c9dc5u);
    EXPECT_EQ(fnv1a("a"), 0xe40c292cu);
    EXPECT_EQ(fnv1a("foobar"), 0xbf9cf968u);
}

TEST(SaveText, FreshStateTextAndItsSum) {
    CareerState s;
    const std::string text = s.toText();
    EXPECT_EQ(text.rfind("velk-career 1\n", 0), 0u);
    EXPECT_NE(text.find("\nactive 0\n"), std::string::npos);
    EXPECT_NE(text.find("\ncar -\n"), std::string::npos);
    EXPECT_NE(text.find("\nbought 000000000\nlevels 00000000000\nstatus " + statusDigits() + "\n"), std::string::npos);
    EXPECT_EQ(text.find("parts"), std::string::npos);
    // The sum covers every byte up to and including the line feed before it.
    const std::size_t at = text.rfind("sum ");
    ASSERT_EQ(text[at - 1], '\n');
    char expected[32];
    std::snprintf(expected, sizeof expected, "sum %08x\n", fnv1a(text.substr(0, at)));
    EXPECT_EQ(text.substr(at), expected);
}

TEST(SaveText, RoundTripKeepsEveryFieldExactly) {
    const CareerState s = filledState();
    const std::string text = s.toText();
    EXPECT_NE(text.find("\nowned 0:00001001,18:deadbeef,255:ffffffff\n"), std::string::npos);
    EXPECT_NE(text.find("\nparts 6:00002002,0:00001001\n"), std::string::npos);
    EXPECT_EQ(text.find("ride EMPTY"), std::string::npos);

    CareerState r;
    ASSERT_TRUE(r.fromText(text));
    EXPECT_EQ(r.cash, s.cash);
    EXPECT_EQ(r.earned, s.earned);
    EXPECT_EQ(r.spent, s.spent);
    EXPECT_EQ(r.car, s.car);
    EXPECT_EQ(r.difficulty, 2);
    EXPECT_EQ(r.bought, s.bought);
    EXPECT_EQ(r.levels, s.levels);
    EXPECT_EQ(r.status, s.status);
    EXPECT_TRUE(r.active);
    EXPECT_EQ(r.garage.parts, s.garage.parts);
    EXPECT_EQ(r.garage.owned, s.garage.owned);
    EXPECT_EQ(r.garage.rides.size(), 2u);
    EXPECT_EQ(r.garage.rides["TEMPEST"], s.garage.rides.at("TEMPEST"));
    EXPECT_EQ(r.toText(), text);
}

TEST(SaveText, MoneyAboveAMillionComesBackToTheUnit) {
    for (float money : {1000001.0f, 9999999.0f, 123456.78f, 3.0e9f, -2500.5f}) {
        CareerState s;
        s.active = true;
        s.car = "RX7";
        s.cash = money;
        CareerState r;
        ASSERT_TRUE(r.fromText(s.toText()));
        EXPECT_EQ(r.cash, money);
    }
}

TEST(SaveText, EmptyCarNameOfAnActiveCareerRoundTrips) {
    CareerState s;
    s.active = true;
    CareerState r;
    r.car = "OLD";
    ASSERT_TRUE(r.fromText(s.toText()));
    EXPECT_TRUE(r.active);
    EXPECT_EQ(r.car, "");
}

TEST(SaveText, ReadsValuesAndDefaults) {
    struct Case {
        const char* name;
        std::string lines;
        void (*check)(const CareerState&);
    };
    const Case cases[] = {
        {"DefaultsWhenAbsent", "",
         [](const CareerState& s) {
             EXPECT_TRUE(s.active);
             EXPECT_EQ(s.cash, 0.0f);
             EXPECT_EQ(s.difficulty, 1);
             EXPECT_EQ(s.levels, (std::array<std::int32_t, 11>{}));
             EXPECT_EQ(s.bought, (std::array<std::uint8_t, 9>{}));
         }},
        {"DifficultySevenIsTwo", "difficulty 7\n", [](const CareerState& s) { EXPECT_EQ(s.difficulty, 2); }},
        {"DifficultyMinusOneIsZero", "difficulty -1\n", [](const CareerState& s) { EXPECT_EQ(s.difficulty, 0); }},
        {"InactiveLosesItsCar", "active 0\n",
         [](const CareerState& s) {
             EXPECT_FALSE(s.active);
             EXPECT_EQ(s.car, "");
         }},
        {"SixDigitMoneyOfOlderSaves", "cash 1.23457e+06\nearned 500\n",
         [](const CareerState& s) {
             EXPECT_EQ(s.cash, 1234570.0f);
             EXPECT_EQ(s.earned, 500.0f);
         }},
        // The unknown key reads nothing, so "cash" after it is a key again.
        {"UnknownKeyTakesNoValue", "colour cash 77\n", [](const CareerState& s) { EXPECT_EQ(s.cash, 77.0f); }},
        {"DuplicateOwnedPairsCollapse", "owned 3:0000000a,3:a\n",
         [](const CareerState& s) { EXPECT_EQ(s.garage.owned.size(), 1u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CareerState s;
        ASSERT_TRUE(s.fromText(resummed(body(c.lines))));
        c.check(s);
    }
}

TEST(SaveText, RefusalsLeaveTheStateAsItWas) {
    const std::string good = filledState().toText();
    const std::string goodBody = bodyOf(good);
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"NoSumLine", goodBody},
        {"EditedWithoutNewSum", "velk-career 1\ncash 999999\n" + good.substr(good.find("earned"))},
        {"VersionTwo", resummed("velk-career 2" + goodBody.substr(goodBody.find('\n')))},
        {"WrongFormatName", resummed("velk-carrier 1" + goodBody.substr(goodBody.find('\n')))},
        {"Status255Digits", resummed("velk-career 1\ncar A\nstatus " + std::string(255, '0') + "\n")},
        {"StatusDigitSix", resummed(body("").replace(body("").find("status ") + 7, 1, "6"))},
        {"NoStatus", resummed("velk-career 1\ncar A\n")},
        {"NoCar", resummed("velk-career 1\nstatus " + statusDigits() + "\n")},
        {"BoughtEightDigits", resummed(body("bought 00000000\n"))},
        {"BoughtDigitEight", resummed(body("bought 000000008\n"))},
        {"LevelsDigitFour", resummed(body("levels 00000000004\n"))},
        {"OwnedSlot300", resummed(body("owned 300:00000001\n"))},
        {"OwnedPartZero", resummed(body("owned 3:00000000\n"))},
        {"OwnedEmptyPiece", resummed(body("owned 3:00000001,,4:00000002\n"))},
        {"OwnedNoColon", resummed(body("owned 3\n"))},
        {"OwnedTrailingJunk", resummed(body("owned 3:1x\n"))},
        {"RideWithoutList", resummed(body("ride FALKE\n"))},
        {"CashInfinite", resummed(body("cash inf\n"))},
        {"CashNaN", resummed(body("cash nan\n"))},
        {"CashBeyondFloat", resummed(body("cash 1e39\n"))},
        {"CashNotANumber", resummed(body("cash lots\n"))},
        {"DifficultyOverflow", resummed(body("difficulty 99999999999999999999\n"))},
        {"ValueMissingAtEnd", resummed(body("earned\n"))},
        {"SumNotHex", goodBody + "sum xyz\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CareerState s = filledState();
        const std::string before = s.toText();
        EXPECT_FALSE(s.fromText(c.text));
        EXPECT_EQ(s.toText(), before);
    }
}

TEST(SaveText, TheLastSumLineCounts) {
    // A "sum " inside the body is just text; the last one is the checksum.
    const std::string text = resummed(body("note sum 00000000\n"));
    CareerState s;
    EXPECT_TRUE(s.fromText(text));
}

TEST(SaveText, StartNewTakesTheStartingMoneyAndPaysForTheCar) {
    CareerState s;
    CareerEvent first;
    first.number = 0;
    first.cash = {5000, 4000, 3000};
    s.events = {first};
    s.garage.parts = {{1, 2}};
    s.levels[3] = 2;
    s.status[5] = kStatusWon;
    s.startNew("FALKE", 9, 1200);
    EXPECT_TRUE(s.active);
    EXPECT_EQ(s.difficulty, 2);
    EXPECT_EQ(s.cash, 1800.0f);
    EXPECT_EQ(s.earned, 3000.0f);
    EXPECT_EQ(s.spent, 1200.0f);
    EXPECT_EQ(s.status[0], kStatusWon);
    EXPECT_EQ(s.status[5], kStatusClosed);
    EXPECT_EQ(s.levels[3], 0);
    EXPECT_TRUE(s.garage.empty());
    EXPECT_EQ(s.car, "FALKE");
}

TEST(SaveText, StatusOutsideTheTableIsNeverWritten) {
    CareerState s;
    s.setStatus(256, kStatusWon);
    s.setStatus(-1, kStatusWon);
    s.setStatus(1u << 31, kStatusWon);
    EXPECT_EQ(s.statusOf(256), kStatusClosed);
    EXPECT_EQ(s.status, (std::array<std::uint8_t, 256>{}));
}

}  // namespace
}  // namespace velk

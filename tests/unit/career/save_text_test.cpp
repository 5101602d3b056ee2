/*
 * Tests how a career is turned into save text by toText and read back by fromText. A save starts
 * with a format line, goes on with lines of a key and its values, and closes with a sum line that
 * holds the FNV-1a hash of the text before it. Texts come from filledState through toText or from
 * saveWith, which puts in the required lines and a matching sum, so that a refusal can be pinned
 * on the one line under test. The last tests leave the text aside and check startNew and setStatus
 * on the state itself.
 */
#include "engine/career/career_state.h"

#include "tools/gamegen/career_save_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

namespace velk {
namespace {

using gamegen::careerSaveText;
using gamegen::careerStatusDigits;

// Cuts at the last "sum ", so an earlier "sum " stays part of the body. The line feed in front of
// the sum line is kept because the hash covers it, and a new sum line can be appended directly, as
// the SumNotHex case does.
std::string bodyOf(const std::string& text) { return text.substr(0, text.rfind("sum ")); }

// A minimal valid save with the given further lines.
std::string saveWith(std::vector<std::string> lines) {
    // A save without its car or status is refused (see NoCar and NoStatus), so both are supplied
    // here. They stand in front, which means that a bad line under test is reached only after a
    // usable car and status have been read.
    lines.insert(lines.begin(), {"velk-career 1", "car RX7", "status " + careerStatusDigits()});
    return careerSaveText(lines);
}

// The values cover the digit ranges the format allows: 0 to 7 in bought, 0 to 3 in levels and 0 to
// 5 in status. The owned slots are deliberately out of order and one ride has no parts, since the
// writer treats both specially.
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

// FNV-1a xors a byte in before it multiplies. FNV-1 does it the other way round and gives
// different results for "a" and "foobar", so a swap of the two steps fails here.
TEST(SaveText, Fnv1aKnownValues) {
    EXPECT_EQ(fnv1a(""), 0x811c9dc5u);
    EXPECT_EQ(fnv1a("a"), 0xe40c292cu);
    EXPECT_EQ(fnv1a("foobar"), 0xbf9cf968u);
}

TEST(SaveText, FreshStateTextAndItsSum) {
    CareerState s;
    const std::string text = s.toText();
    // With a start position of 0, rfind can match only at the very beginning, so this checks what
    // the text starts with.
    EXPECT_EQ(text.rfind("velk-career 1\n", 0), 0u);
    EXPECT_NE(text.find("\nactive 0\n"), std::string::npos);
    EXPECT_NE(text.find("\ncar -\n"), std::string::npos);
    // Searching for the three lines as one string also fixes their order and that nothing comes
    // between them.
    EXPECT_NE(text.find("\nbought 000000000\nlevels 00000000000\nstatus " + careerStatusDigits() + "\n"), std::string::npos);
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
    // Owned pairs are written in slot order although they were given as 18, 0, 255. Parts keep the
    // order they were given in, 6 before 0.
    EXPECT_NE(text.find("\nowned 0:00001001,18:deadbeef,255:ffffffff\n"), std::string::npos);
    EXPECT_NE(text.find("\nparts 6:00002002,0:00001001\n"), std::string::npos);
    // A ride without parts gets no line, so of the three rides set only two can come back.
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
    // Writing the state that was read must give the same bytes, which also covers fields not
    // compared one by one above.
    EXPECT_EQ(r.toText(), text);
}

TEST(SaveText, MoneyAboveAMillionComesBackToTheUnit) {
    // Six significant digits would turn 1000001 into 1e+06 and 123456.78 into 123457. The
    // comparison is exact, so the text must hold enough digits to give back the same float.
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
    // The old name has to be overwritten: a reader that skipped the "-" written for an empty name
    // would leave "OLD" in place.
    r.car = "OLD";
    ASSERT_TRUE(r.fromText(s.toText()));
    EXPECT_TRUE(r.active);
    EXPECT_EQ(r.car, "");
}

TEST(SaveText, ReadsValuesAndDefaults) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        // Lambdas without captures convert to this plain function pointer, so the checks below
        // can't use local variables of the test.
        void (*check)(const CareerState&);
    };
    // Out of range difficulties are clamped to 0..2 rather than refused, and an inactive career
    // drops the RX7 that saveWith puts in. In the owned case "0000000a" and "a" are both hex for
    // 10, so the two pairs are equal and one is left.
    const Case cases[] = {
        {"DefaultsWhenAbsent", {},
         [](const CareerState& s) {
             EXPECT_TRUE(s.active);
             EXPECT_EQ(s.cash, 0.0f);
             EXPECT_EQ(s.difficulty, 1);
             EXPECT_EQ(s.levels, (std::array<std::int32_t, 11>{}));
             EXPECT_EQ(s.bought, (std::array<std::uint8_t, 9>{}));
         }},
        {"DifficultySevenIsTwo", {"difficulty 7"}, [](const CareerState& s) { EXPECT_EQ(s.difficulty, 2); }},
        {"DifficultyMinusOneIsZero", {"difficulty -1"}, [](const CareerState& s) { EXPECT_EQ(s.difficulty, 0); }},
        {"InactiveLosesItsCar", {"active 0"},
         [](const CareerState& s) {
             EXPECT_FALSE(s.active);
             EXPECT_EQ(s.car, "");
         }},
        {"SixDigitMoneyOfOlderSaves", {"cash 1.23457e+06", "earned 500"},
         [](const CareerState& s) {
             EXPECT_EQ(s.cash, 1234570.0f);
             EXPECT_EQ(s.earned, 500.0f);
         }},
        // The unknown key reads nothing, so "cash" after it is a key again.
        {"UnknownKeyTakesNoValue", {"colour cash 77"}, [](const CareerState& s) { EXPECT_EQ(s.cash, 77.0f); }},
        {"DuplicateOwnedPairsCollapse", {"owned 3:0000000a,3:a"},
         [](const CareerState& s) { EXPECT_EQ(s.garage.owned.size(), 1u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CareerState s;
        ASSERT_TRUE(s.fromText(saveWith(c.lines)));
        c.check(s);
    }
}

TEST(SaveText, RefusalsLeaveTheStateAsItWas) {
    const std::string good = filledState().toText();
    const std::string goodBody = bodyOf(good);
    // Most texts carry a sum that fits their body, so it is the content that has to be refused.
    // EditedWithoutNewSum keeps the old sum under a changed body. In CashBeyondFloat, 1e39 is
    // above the largest float, about 3.4e38.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"NoSumLine", goodBody},
        {"EditedWithoutNewSum", "velk-career 1\ncash 999999\n" + good.substr(good.find("earned"))},
        {"VersionTwo", careerSaveText({"velk-career 2", "car RX7", "status " + careerStatusDigits()})},
        {"WrongFormatName", careerSaveText({"velk-carrier 1", "car RX7", "status " + careerStatusDigits()})},
        {"Status255Digits", careerSaveText({"velk-career 1", "car A", "status " + std::string(255, '0')})},
        {"StatusDigitSix", careerSaveText({"velk-career 1", "car A", "status " + careerStatusDigits({0}, '6')})},
        {"NoStatus", careerSaveText({"velk-career 1", "car A"})},
        {"NoCar", careerSaveText({"velk-career 1", "status " + careerStatusDigits()})},
        {"BoughtEightDigits", saveWith({"bought 00000000"})},
        {"BoughtDigitEight", saveWith({"bought 000000008"})},
        {"LevelsDigitFour", saveWith({"levels 00000000004"})},
        {"OwnedSlot300", saveWith({"owned 300:00000001"})},
        {"OwnedPartZero", saveWith({"owned 3:00000000"})},
        {"OwnedEmptyPiece", saveWith({"owned 3:00000001,,4:00000002"})},
        {"OwnedNoColon", saveWith({"owned 3"})},
        {"OwnedTrailingJunk", saveWith({"owned 3:1x"})},
        {"RideWithoutList", saveWith({"ride FALKE"})},
        {"CashInfinite", saveWith({"cash inf"})},
        {"CashNaN", saveWith({"cash nan"})},
        {"CashBeyondFloat", saveWith({"cash 1e39"})},
        {"CashNotANumber", saveWith({"cash lots"})},
        {"DifficultyOverflow", saveWith({"difficulty 99999999999999999999"})},
        {"ValueMissingAtEnd", saveWith({"earned"})},
        {"SumNotHex", goodBody + "sum xyz\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The state starts out filled, so a partial change shows in its text. With "earned"
        // lacking its value at the end, for example, a reader that stored fields as it went would
        // already have put RX7 in place of KESTREL.
        CareerState s = filledState();
        const std::string before = s.toText();
        EXPECT_FALSE(s.fromText(c.text));
        EXPECT_EQ(s.toText(), before);
    }
}

TEST(SaveText, TheLastSumLineCounts) {
    // A "sum " inside the body is just text; the last one is the checksum.
    const std::string text = saveWith({"note sum 00000000"});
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
    // Difficulty 9 is clamped to 2, which picks the third starting sum, 3000. The car costs 1200
    // of it, leaving 1800 in cash with 3000 booked as earned and 1200 as spent. Parts, levels and
    // statuses of the previous career are cleared.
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
    // Cutting these numbers down to eight bits would hit slots 0, 255 and 0, so the whole table is
    // compared at the end, not just the slot asked for.
    s.setStatus(256, kStatusWon);
    s.setStatus(-1, kStatusWon);
    s.setStatus(1u << 31, kStatusWon);
    EXPECT_EQ(s.statusOf(256), kStatusClosed);
    EXPECT_EQ(s.status, (std::array<std::uint8_t, 256>{}));
}

}  // namespace
}  // namespace velk

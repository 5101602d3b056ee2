/*
 * Compares raceTimeText and raceGapText with exact expected strings, from ordinary lap times to
 * values no race can produce. The table tests run through pairs of seconds and text, and a failing
 * pair prints its seconds.
 */
#include "engine/race/time_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace velk {
namespace {

struct TimeCase {
    double seconds;
    const char* text;
};

// Splitting first would turn 59.996 s into 0 minutes and 60.00 seconds; rounded first it is 6000
// hundredths, which split into 1:00.00. NaN and infinity read as zero.
TEST(RaceTimeText, RoundsToHundredthsBeforeSplittingMinutesAndSeconds) {
    const double infinity = std::numeric_limits<double>::infinity();
    for (const TimeCase c : {TimeCase{0, "0:00.00"}, TimeCase{5.25, "0:05.25"}, TimeCase{59.994, "0:59.99"},
                             TimeCase{59.995, "1:00.00"}, TimeCase{59.996, "1:00.00"}, TimeCase{59.999, "1:00.00"},
                             TimeCase{60.0, "1:00.00"}, TimeCase{60.004, "1:00.00"}, TimeCase{60.005, "1:00.01"},
                             TimeCase{75.5, "1:15.50"}, TimeCase{599.999, "10:00.00"},
                             // Past the hour the minutes count on.
                             TimeCase{3599.996, "60:00.00"}, TimeCase{3725.5, "62:05.50"},
                             TimeCase{36000.0, "600:00.00"}, TimeCase{-75.5, "-1:15.50"},
                             // A negative time that rounds to nothing has no sign.
                             TimeCase{-0.004, "0:00.00"}, TimeCase{std::numeric_limits<double>::quiet_NaN(), "0:00.00"},
                             TimeCase{infinity, "0:00.00"}})
        EXPECT_EQ(raceTimeText(c.seconds), c.text) << c.seconds;
}

// Two huge times must give the same text, so beyond some size the input no longer matters. A minus
// sign here would point to an overflowed conversion.
TEST(RaceTimeText, AnAbsurdTimeStaysAFiniteText) {
    const std::string text = raceTimeText(1e300);
    EXPECT_LT(text.size(), 24u) << text;
    EXPECT_EQ(text.find('-'), std::string::npos) << text;
    EXPECT_EQ(text, raceTimeText(1e200));
}

// Gaps round as times do, but a negative one becomes zero and keeps its plus sign.
TEST(RaceTimeText, GapsAreMarkedAndNeverNegative) {
    for (const TimeCase c : {TimeCase{1.234, "+0:01.23"}, TimeCase{61.0, "+1:01.00"}, TimeCase{0, "+0:00.00"},
                             TimeCase{-2.5, "+0:00.00"}, TimeCase{59.996, "+1:00.00"}})
        EXPECT_EQ(raceGapText(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace velk

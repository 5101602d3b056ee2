/*
 * Checks the integer and the floating point reader on the same texts: both take the longest number
 * at the start, ignore the rest and give 0 when there is none.
 */
#include "common/text_number.h"

#include <gtest/gtest.h>

namespace velk {
namespace {

TEST(LenientNumbers, ReadTheLeadingNumberAndIgnoreTheRest) {
    struct Case {
        const char* text;
        int32_t asInt;
        double asDouble;
    };
    // An exponent without digits is dropped, so "2e+" is 2. The integer reader stops at the point
    // or the "e" and clamps to the 32-bit limits.
    const Case cases[] = {
        {"5x", 5, 5.0},
        {"  -3", -3, -3.0},
        {"+7", 7, 7.0},
        {"", 0, 0.0},
        {"abc", 0, 0.0},
        {"-", 0, 0.0},
        {"0.25s", 0, 0.25},
        {"1e3", 1, 1000.0},
        {"2e", 2, 2.0},
        {"2e+", 2, 2.0},
        {".5", 0, 0.5},
        {"-.5e-1", 0, -0.05},
        {"inf", 0, 0.0},
        {"nan", 0, 0.0},
        {"0x10", 0, 0.0},
        {"99999999999999", 2147483647, 99999999999999.0},
        {"-99999999999999", -2147483647 - 1, -99999999999999.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readLenientInt(c.text), c.asInt) << c.text;
        EXPECT_DOUBLE_EQ(readLenientDouble(c.text), c.asDouble) << c.text;
    }
}

}  // namespace
}  // namespace velk

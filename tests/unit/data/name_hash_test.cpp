/*
 * Checks the name hash in its plain and its upper-casing form against fixed values, and that a
 * hash can be continued from that of a prefix.
 */
#include "engine/data/name_hash.h"

#include <gtest/gtest.h>

#include <string>

namespace velk {
namespace {

struct HashCase {
    const char* name;
    std::uint32_t plain;
    std::uint32_t upper;
};

class NameHashCases : public ::testing::TestWithParam<HashCase> {};

TEST_P(NameHashCases, HashesAsTheGameDoes) {
    EXPECT_EQ(nameHash(GetParam().name), GetParam().plain);
    EXPECT_EQ(nameHashUpper(GetParam().name), GetParam().upper);
}

// Each step multiplies by 33 and adds the byte, modulo 2^32, starting at 0xFFFFFFFF. "A" gives -33
// + 65 = 0x20, "AB" gives 32 * 33 + 66 = 0x462. The empty name returns the start value.
INSTANTIATE_TEST_SUITE_P(NameHash, NameHashCases,
                         ::testing::Values(HashCase{"", 0xFFFFFFFFu, 0xFFFFFFFFu}, HashCase{"A", 0x20u, 0x20u},
                                           HashCase{"abc", 0x00011D45u, 0x000090E5u},
                                           HashCase{"ABC", 0x000090E5u, 0x000090E5u},
                                           HashCase{"AB", 0x00000462u, 0x00000462u}));

TEST(NameHash, FoldsOnlyAsciiLettersAndTakesBytesUnsigned) {
    // 0xE9 stays as it is; '{' (just after 'z') and '`' (just before 'a') too.
    EXPECT_EQ(nameHashUpper("\xE9{`"), nameHash("\xE9{`"));
    // Taken as a signed char, 0xE9 would add -23 instead of 233.
    EXPECT_EQ(nameHash("\xE9"), 0xFFFFFFFFu * 33u + 0xE9u);
    EXPECT_EQ(nameHashUpper("az"), nameHash("AZ"));
}

TEST(NameHash, ContinuesFromAPrefixHash) {
    EXPECT_EQ(nameHash("C", nameHash("AB")), nameHash("ABC"));
    EXPECT_EQ(nameHashUpper("_wheel", nameHashUpper("car")), nameHashUpper("CAR_WHEEL"));
    static_assert(nameHash("C", 0x462u) == 0x90E5u);
}

}  // namespace
}  // namespace velk

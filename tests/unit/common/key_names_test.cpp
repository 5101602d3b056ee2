/*
 * Pins how key codes and controller inputs turn into display names, how a typed name turns back
 * into a key code, and which codes may be bound. Code 0 stands for no key: it is named "None", and
 * it is also the answer for a name that cannot be read.
 */
#include "common/key_names.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace velk {
namespace {

struct KeyNameCase {
    int code;
    const char* name;
};

TEST(KeyNames, NamesOfCodes) {
    const KeyNameCase cases[] = {
        {0, "None"},          {65, "A"},          {90, "Z"},          {48, "0"},
        {57, "9"},            {96, "Num 0"},      {104, "Num 8"},     {105, "Num 9"},
        {112, "F1"},          {135, "F24"},       {136, "Key 136"},   {38, "Up"},
        {33, "Page Up"},      {20, "Caps Lock"},  {106, "Num *"},     {109, "Num -"},
        {111, "Num /"},       {186, "Semicolon"}, {219, "Left Bracket"}, {222, "Quote"},
        {18, "Key 18"},       {64, "Key 64"},     {91, "Key 91"},     {255, "Key 255"},
        {-1, "Key -1"},       {1000, "Key 1000"}, {INT_MIN, "Key -2147483648"},
    };
    for (const auto& c : cases) EXPECT_EQ(keyName(c.code), c.name) << "code " << c.code;
}

struct JoystickNameCase {
    JoystickInput input;
    const char* name;
};

// Kind 1 counts buttons from index 0 but shows them from 1, and the INT_MAX case needs that
// addition done in more than 32 signed bits. Kinds 2 and 3 are the plus and minus side of an axis,
// with the index wrapped over six axes: 7 becomes 1 (Y) and -1 becomes 5 (RZ). Kind 4 wraps over
// four directions, so -3 becomes 1 (Right).
TEST(KeyNames, NamesOfControllerInputs) {
    const JoystickNameCase cases[] = {
        {{1, 0}, "Joy 1"},     {{1, 31}, "Joy 32"},   {{2, 0}, "Joy X+"},    {{3, 1}, "Joy Y-"},
        {{2, 3}, "Joy RX+"},   {{3, 5}, "Joy RZ-"},   {{2, 7}, "Joy Y+"},    {{3, -1}, "Joy RZ-"},
        {{4, 0}, "POV Up"},    {{4, 1}, "POV Right"}, {{4, 2}, "POV Down"},  {{4, 3}, "POV Left"},
        {{4, 6}, "POV Down"},  {{4, -3}, "POV Right"}, {{0, 0}, "None"},     {{5, 1}, "None"},
        {{-1, 2}, "None"},     {{1, INT_MAX}, "Joy 2147483648"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(joystickInputName(c.input), c.name) << "kind " << c.input.kind << " index " << c.input.index;
}

// The "Key N" form is accepted where the code has no other name. "Key 18" gives 18, but "Key 65"
// gives 0 because 65 is called "A".
TEST(KeyNames, CodeForNameTrimsAndIgnoresCase) {
    const KeyNameCase cases[] = {
        {38, " up "},     {104, "NUM 8"},  {123, "f12"},     {27, "\tescape\r\n"}, {221, "right bracket"},
        {18, "Key 18"},   {0, "Key 65"},   {0, "Key 255"},   {0, "None"},          {0, ""},
        {0, "Up Arrow"},  {0, "Num 10"},   {0, "F25"},       {0, "   "},
    };
    for (const auto& c : cases) EXPECT_EQ(keyCodeForName(c.name), c.code) << '"' << c.name << '"';
}

TEST(KeyNames, EveryCodeIsFoundByItsOwnName) {
    // Two codes sharing a name would make the second one impossible to bind.
    for (int code = 1; code <= 254; ++code) EXPECT_EQ(keyCodeForName(keyName(code)), code) << keyName(code);
}

TEST(KeyNames, BindableKeys) {
    const struct {
        int code;
        bool bindable;
    } cases[] = {
        {0, false},   {1, false},   {6, false},   {7, true},    {8, false},   {9, true},   {17, true},
        {18, false},  {19, true},   {90, true},   {91, false},  {93, false},  {94, true},  {163, true},
        {164, false}, {165, false}, {166, true},  {254, true},  {255, false}, {256, false}, {-1, false},
        {INT_MIN, false}, {INT_MAX, false},
    };
    for (const auto& c : cases) EXPECT_EQ(isBindableKey(c.code), c.bindable) << "code " << c.code;
}

}  // namespace
}  // namespace velk

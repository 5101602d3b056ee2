/*
 * Turns virtual-key codes and controller inputs into display names, and key names back into codes.
 * keyName works by cases: computed names first, then the kNamedKeys table, then a numbered
 * fallback. The reverse lookup has no table of its own but compares the text with what keyName
 * gives for each searched code, so a row added to the table can be parsed at once.
 */
#include "common/key_names.h"

#include "common/text_util.h"

#include <array>
#include <cstdio>

namespace velk {
namespace {

struct NamedKey {
    int code;
    const char* name;
};

// Read after the computed ranges in keyName, so a row for a letter, digit or function key would
// have no effect. Texts must stay distinct, because keyCodeForName returns the lowest code that
// matches.
constexpr NamedKey kNamedKeys[] = {
    {38, "Up"},          {40, "Down"},       {37, "Left"},         {39, "Right"},
    {45, "Insert"},      {46, "Delete"},     {36, "Home"},         {35, "End"},
    {33, "Page Up"},     {34, "Page Down"},  {16, "Shift"},        {17, "Ctrl"},
    {32, "Space"},       {13, "Enter"},      {27, "Escape"},       {9, "Tab"},
    {20, "Caps Lock"},   {106, "Num *"},     {107, "Num +"},       {109, "Num -"},
    {110, "Num ."},      {111, "Num /"},     {186, "Semicolon"},   {187, "Plus"},
    {188, "Comma"},      {189, "Minus"},     {190, "Period"},      {191, "Slash"},
    {192, "Tilde"},      {219, "Left Bracket"}, {220, "Backslash"}, {221, "Right Bracket"},
    {222, "Quote"},
};

constexpr const char* kAxisNames[6] = {"X", "Y", "Z", "RX", "RY", "RZ"};
constexpr const char* kHatNames[4] = {"Up", "Right", "Down", "Left"};

constexpr int kFirstSearchedCode = 1;
constexpr int kLastSearchedCode = 254;


// Non-negative remainder, so a corrupt negative index still picks a valid name.
int wrapIndex(int32_t index, int count) { return ((index % count) + count) % count; }

// The names of the searched codes, built once: the binding parser looks up
// every part of every binding line against all of them.
const std::array<std::string, kLastSearchedCode + 1>& searchedNames() {
    static const auto names = [] {
        std::array<std::string, kLastSearchedCode + 1> all;
        for (int code = kFirstSearchedCode; code <= kLastSearchedCode; ++code) all[code] = keyName(code);
        return all;
    }();
    return names;
}

}  // namespace

std::string keyName(int code) {
    if (code == 0) return "None";
    // Virtual-key codes of letters and digits equal their ASCII characters, so 65 becomes "A".
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) return std::string(1, static_cast<char>(code));
    if (code >= 96 && code <= 105) return "Num " + std::to_string(code - 96);
    // 112 gives "F1" and 135 gives "F24".
    if (code >= 112 && code <= 135) return "F" + std::to_string(code - 111);
    for (const NamedKey& key : kNamedKeys)
        if (key.code == code) return key.name;
    return "Key " + std::to_string(code);
}

std::string joystickInputName(const JoystickInput& input) {
    switch (input.kind) {
    case 1:
        // Widened so that a corrupt index at the int32 limit cannot overflow.
        return "Joy " + std::to_string(int64_t{input.index} + 1);
    case 2:
    case 3:
        // Kind 3 with index -1 wraps to 5 and gives "Joy RZ-".
        return std::string("Joy ") + kAxisNames[wrapIndex(input.index, 6)] + (input.kind == 2 ? "+" : "-");
    case 4:
        return std::string("POV ") + kHatNames[wrapIndex(input.index, 4)];
    default:
        return "None";
    }
}

// "Key 7" gives 7, but "Key 16" gives 0, since code 16 is named "Shift". "None" gives 0 like any
// unknown text.
int keyCodeForName(std::string_view name) {
    name = trim(name);
    const auto& names = searchedNames();
    for (int code = kFirstSearchedCode; code <= kLastSearchedCode; ++code)
        if (equalsIgnoringCase(names[code], name)) return code;
    return 0;
}

// Code 18 is Alt in general, 164 and 165 are its left and right keys, so the three stay excluded
// together.
bool isBindableKey(int code) {
    return code == 7 || (code >= 9 && code <= 17) || (code >= 19 && code <= 90) || (code >= 94 && code <= 163) ||
           (code >= 166 && code <= 254);
}

}  // namespace velk

#pragma once
// Lenient decimal reading shared by the command line and the settings file:
// leading white space, an optional sign, digits (and for floating values a
// fraction and an exponent); whatever follows is ignored and nothing readable
// gives 0. Unlike atoi/strtod this never overflows into undefined behaviour and
// never accepts "inf", "nan" or hexadecimal forms.
#include <cstdint>
#include <optional>
#include <string_view>

namespace velk {

// Saturates at the limits of int32 instead of wrapping.
int32_t readLenientInt(std::string_view text);
double readLenientDouble(std::string_view text);

// The same grammar, strict: the number must fill the whole text (no blanks, no
// trailing characters); nothing when it does not.
std::optional<double> readWholeDouble(std::string_view text);

}  // namespace velk

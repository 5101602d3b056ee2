#include "common/text_number.h"

#include <cstdlib>
#include <limits>
#include <string>

namespace velk {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

size_t skipSpace(std::string_view t) {
    size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r' ||
                            t[i] == '\v' || t[i] == '\f'))
        ++i;
    return i;
}

}  // namespace

int32_t readLenientInt(std::string_view text) {
    size_t i = skipSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    const int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > limit) value = limit;  // keep reading digits, value stays saturated
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

namespace {

// End of the decimal number that starts at `start`, or `start` itself when no
// digit can be read there.
size_t decimalEnd(std::string_view text, size_t start) {
    size_t i = start;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return start;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j])) ++j;
            i = j;
        }
    }
    return i;
}

// The accepted text is plain decimal, so strtod reads exactly it (the programs
// never change the C locale, so "." is the decimal point).
double decimalValue(std::string_view text) {
    std::string number(text);
    return std::strtod(number.c_str(), nullptr);
}

}  // namespace

double readLenientDouble(std::string_view text) {
    size_t start = skipSpace(text);
    size_t end = decimalEnd(text, start);
    return end == start ? 0.0 : decimalValue(text.substr(start, end - start));
}

std::optional<double> readWholeDouble(std::string_view text) {
    if (text.empty() || decimalEnd(text, 0) != text.size()) return std::nullopt;
    return decimalValue(text);
}

}  // namespace velk

#include "engine/race/time_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace velk {

std::string raceTimeText(double seconds) {
    if (!std::isfinite(seconds)) seconds = 0;
    // Whole hundredths first: splitting 59.996 s into 0 min and 59.996 s
    // would print the seconds as "60.00". Far beyond any race, the count is
    // held where it still fits the integer.
    const double hundredths = std::min(std::round(std::fabs(seconds) * 100.0), 1e15);
    const auto total = static_cast<long long>(hundredths);
    const bool negative = seconds < 0 && total > 0;
    char text[48];
    std::snprintf(text, sizeof text, "%s%lld:%02lld.%02lld", negative ? "-" : "", total / 6000, total % 6000 / 100,
                  total % 100);
    return text;
}

std::string raceGapText(double seconds) { return "+" + raceTimeText(seconds > 0 ? seconds : 0.0); }

}  // namespace velk

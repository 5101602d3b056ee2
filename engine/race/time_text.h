#pragma once
// Race times as the log and the results screens write them: minutes, ":"
// and seconds with two decimals ("%d:%05.2f"), the minutes counting on past
// the hour ("62:05.50").
#include <string>

namespace velk {

// The time is rounded to hundredths before it is split, so 59.996 s is
// "1:00.00"; a negative time gets a "-", a time that is not a number is 0.
std::string raceTimeText(double seconds);

// "+" and the time behind the leader; a negative gap counts as none.
std::string raceGapText(double seconds);

}  // namespace velk

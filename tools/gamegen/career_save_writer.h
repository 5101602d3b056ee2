#pragma once
// Writes career save texts line by line and closes them with their checksum
// line, for the tests and fuzz seeds of the save reader (including texts the
// engine would never write: other versions, hand edits, old number forms).
#include <string>
#include <vector>

namespace velk::gamegen {

// The lines, each ended by a line feed, then "sum " and the FNV-1a hash of
// everything before it as eight lower-case hexadecimal digits.
std::string careerSaveText(const std::vector<std::string>& lines);

// The 256 status digits with the given events set to `digit` and all others "0".
std::string careerStatusDigits(const std::vector<int>& events = {}, char digit = '2');

}  // namespace velk::gamegen

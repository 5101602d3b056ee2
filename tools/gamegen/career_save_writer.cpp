/*
 * Joins lines into a save text closed by a checksum line, and makes the status digits that such a
 * text holds.
 */
#include "tools/gamegen/career_save_writer.h"

#include <cstdint>
#include <cstdio>

namespace velk::gamegen {

std::string careerSaveText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    // FNV-1a, 32 bits: offset basis 0x811c9dc5, prime 0x01000193.
    std::uint32_t sum = 0x811c9dc5u;
    // Taking the characters as unsigned keeps bytes above 127 from being sign-extended into the
    // upper bits of the sum.
    for (unsigned char c : text) sum = (sum ^ c) * 0x01000193u;
    char tail[16];
    std::snprintf(tail, sizeof tail, "sum %08x\n", static_cast<unsigned>(sum));
    return text + tail;
}

std::string careerStatusDigits(const std::vector<int>& events, char digit) {
    std::string digits(256, '0');
    // Event numbers outside 0..255 are skipped silently.
    for (int e : events)
        if (e >= 0 && e < 256) digits[static_cast<std::size_t>(e)] = digit;
    return digits;
}

}  // namespace velk::gamegen

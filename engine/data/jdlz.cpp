#include "engine/data/jdlz.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace velk {
namespace {

[[noreturn]] void fail(const char* message) { throw std::runtime_error(message); }

constexpr const char* kTooShort = "JDLZ-Strom zu kurz";

// Bytes writable past the output's end, so matches can be copied in whole
// 8-byte words; the vector is cut back to the declared size at the end.
constexpr std::size_t kSlack = 16;
constexpr std::size_t kLongestMatch = 4098;
constexpr std::size_t kFirstReady = 8 * 1024;

// The most output the token stream can produce: a two-byte match code yields
// at most 4098 bytes, a literal one. The reservation never exceeds this, so a
// small file claiming two gigabytes cannot make a large allocation.
std::uint64_t producibleBound(std::size_t length) {
    const std::uint64_t tokens = length - kJdlzHeaderSize;
    return tokens / 2 * kLongestMatch + tokens % 2;
}

void copyMatch(std::uint8_t* out, std::size_t distance, std::size_t count) {
    if (distance == 1) {
        std::memset(out, out[-1], count);
        return;
    }
    std::size_t done = 0;
    if (distance < 8) {
        // The match repeats a pattern of `distance` bytes, so copying from any
        // multiple of it back gives the same bytes; the first multiple of at
        // least 8 lets the rest go in whole words once that much is written.
        const std::size_t stride = (8 + distance - 1) / distance * distance;
        const std::uint8_t* from = out - distance;
        for (const std::size_t head = std::min(count, stride - distance); done < head; ++done) out[done] = from[done];
        distance = stride;
    }
    // Each word is read before the write that could overlap it, so copying
    // eight at a time gives the same bytes as one at a time; the last word may
    // write up to seven bytes into the slack.
    for (; done < count; done += 8) std::memcpy(out + done, out + done - distance, 8);
}

}  // namespace

bool isJdlz(const std::uint8_t* bytes, std::size_t length) {
    return length >= kJdlzHeaderSize && std::memcmp(bytes, "JDLZ", 4) == 0;
}

std::vector<std::uint8_t> decompressJdlz(const std::uint8_t* bytes, std::size_t length) {
    if (!isJdlz(bytes, length)) fail("kein JDLZ-Kopf");
    std::uint32_t declared;
    std::memcpy(&declared, bytes + 8, sizeof declared);
    if (declared > kJdlzMaxSize) fail("JDLZ-Größenangabe zu groß");
    if (declared == 0) return {};

    // When the input cannot produce the declared size, decoding still runs to
    // its first error, which tells what is wrong with the stream.
    const std::size_t capacity = static_cast<std::size_t>(std::min<std::uint64_t>(declared, producibleBound(length)));
    // One allocation, but pages are only made ready (zeroed) ahead of the
    // output, so a stream that claims far more than it delivers costs little.
    std::vector<std::uint8_t> output;
    output.reserve(capacity + kSlack);
    output.resize(std::min(capacity, kFirstReady) + kSlack);

    std::uint8_t* const base = output.data();
    std::uint8_t* out = base;
    std::uint8_t* const outEnd = base + capacity;
    // End of the ready part; it is extended before a match could reach it.
    std::uint8_t* readyEnd = base + output.size();
    const std::uint8_t* in = bytes + kJdlzHeaderSize;
    const std::uint8_t* const inEnd = bytes + length;
    // Flag bits sit below a sentinel bit: a value of 1 means none are left.
    unsigned tokenFlags = 1;
    unsigned matchFlags = 1;

    while (out < outEnd && in < inEnd) {
        if (readyEnd - out < static_cast<std::ptrdiff_t>(kLongestMatch + kSlack) && readyEnd < outEnd + kSlack) {
            const std::size_t produced = static_cast<std::size_t>(out - base);
            output.resize(std::min(capacity, std::max(2 * produced, produced + kFirstReady)) + kSlack);
            readyEnd = base + output.size();  // within the reservation, so nothing moves
        }
        if (tokenFlags == 1) tokenFlags = *in++ | 0x100u;
        // Checked for every token, literal or match: the stream places a match
        // flag byte wherever the previous one ran out, used or not.
        if (matchFlags == 1) {
            if (in == inEnd) fail(kTooShort);
            matchFlags = *in++ | 0x100u;
        }
        const unsigned isMatch = tokenFlags & 1;
        tokenFlags >>= 1;
        if (!isMatch) {
            if (in == inEnd) fail(kTooShort);
            *out++ = *in++;
            continue;
        }
        if (inEnd - in < 2) fail(kTooShort);
        const unsigned b0 = in[0];
        const unsigned b1 = in[1];
        in += 2;
        std::size_t matchLength;
        std::size_t distance;
        if (matchFlags & 1) {
            matchLength = ((b0 >> 4) << 8 | b1) + 3;
            distance = (b0 & 0x0Fu) + 1;
        } else {
            matchLength = (b0 & 0x1Fu) + 3;
            distance = ((b0 >> 5) << 8 | b1) + 17;
        }
        matchFlags >>= 1;
        if (distance > static_cast<std::size_t>(out - base)) fail("JDLZ-Rückverweis vor den Anfang");
        // A last match may run past the declared size; what lies beyond is cut.
        const std::size_t count = std::min(matchLength, static_cast<std::size_t>(outEnd - out));
        copyMatch(out, distance, count);
        out += count;
    }
    if (out - base < static_cast<std::ptrdiff_t>(declared)) fail("JDLZ-Strom endet vor der angegebenen Größe");
    output.resize(declared);
    return output;
}

}  // namespace velk

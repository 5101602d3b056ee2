/*
 * Compresses bytes into a JDLZ stream: a 16-byte header, then tokens that are literals or back
 * references. compressJdlz walks the input once, asks MatchFinder for the longest earlier match at
 * each position and passes the choice to TokenWriter, which packs it together with its flag bits.
 * Matching is greedy, so a match is taken as soon as it is found. Each position passed is added to
 * the finder's index only after the search there, in input order, which the distance logic relies
 * on.
 */
#include "tools/gamegen/jdlz_encoder.h"

#include "tools/gamegen/game_folder.h"

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>

namespace velk::gamegen {
namespace {

// The two match forms the decoder knows.
constexpr std::size_t kMinMatch = 3;
// The near form stores distance - 1 in 4 bits and length - 3 in 12 bits, hence 16 and 4095 + 3 =
// 4098.
constexpr std::size_t kNearMaxDistance = 16;
constexpr std::size_t kNearMaxLength = 4098;
constexpr std::size_t kFarMinDistance = 17;
// The far form stores distance - 17 in 11 bits and length - 3 in 5 bits, hence 2047 + 17 = 2064
// and 31 + 3 = 34.
constexpr std::size_t kFarMaxDistance = 2064;
constexpr std::size_t kFarMaxLength = 34;

constexpr int kHashBits = 15;
constexpr std::size_t kWindow = 4096;  // a power of two above the far distance
// Bounds the work per position on repetitive input, at the price of sometimes missing a longer
// match further back.
constexpr int kChainDepth = 48;

// Little-endian on any host. It overwrites four bytes that must already exist.
void putU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Places flag bytes exactly where the decoder loads them: before a token, the
// token flag byte when the previous one is used up, then the match flag byte
// when the previous one is used up, even if the token is a literal.
class TokenWriter {
public:
    explicit TokenWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void literal(std::uint8_t byte) {
        startToken(false);
        out_.push_back(byte);
    }

    // distance 1..16 with length 3..4098, or distance 17..2064 with length 3..34
    void match(std::size_t length, std::size_t distance) {
        startToken(true);
        if (distance <= kNearMaxDistance) {
            // A set match flag bit selects the near form; the far branch leaves its bit at zero.
            out_[matchFlagAt_] |= static_cast<std::uint8_t>(1u << matchBitsUsed_);
            const std::size_t v = length - kMinMatch;
            // Length 300 at distance 5 gives v = 297 = 0x129, so the bytes are 0x14 and 0x29.
            out_.push_back(static_cast<std::uint8_t>((v >> 8) << 4 | (distance - 1)));
            out_.push_back(static_cast<std::uint8_t>(v & 0xFF));
        } else {
            const std::size_t d = distance - kFarMinDistance;
            // Length 10 at distance 1000 gives d = 983 = 0x3D7, so the bytes are 0x67 and 0xD7.
            out_.push_back(static_cast<std::uint8_t>((d >> 8) << 5 | (length - kMinMatch)));
            out_.push_back(static_cast<std::uint8_t>(d & 0xFF));
        }
        // Only matches use up a match bit. A literal may place a new match flag byte but takes no
        // bit from it.
        ++matchBitsUsed_;
    }

private:
    void startToken(bool isMatch) {
        if (tokenBitsUsed_ == 8) {
            tokenFlagAt_ = out_.size();
            out_.push_back(0);
            tokenBitsUsed_ = 0;
        }
        if (matchBitsUsed_ == 8) {
            matchFlagAt_ = out_.size();
            out_.push_back(0);
            matchBitsUsed_ = 0;
        }
        if (isMatch) out_[tokenFlagAt_] |= static_cast<std::uint8_t>(1u << tokenBitsUsed_);
        ++tokenBitsUsed_;
    }

    std::vector<std::uint8_t>& out_;
    // Flag bytes are remembered by offset, not by pointer, because out_ may reallocate while it
    // grows.
    std::size_t tokenFlagAt_ = 0;
    std::size_t matchFlagAt_ = 0;
    // Starting at 8 counts both flag bytes as used up, so the first token places the two of them
    // right after the header.
    unsigned tokenBitsUsed_ = 8;
    unsigned matchBitsUsed_ = 8;
};

// The two ranges may overlap. With a distance of 1 this measures a run of equal bytes, which a
// bytewise copy reproduces.
std::size_t commonLength(const std::uint8_t* a, const std::uint8_t* b, std::size_t limit) {
    std::size_t n = 0;
    while (n < limit && a[n] == b[n]) ++n;
    return n;
}

// Reads three bytes, so callers check that many remain. The multiplication wraps and the top 15
// bits pick the slot.
std::uint32_t hash3(const std::uint8_t* p) {
    const std::uint32_t v = p[0] | p[1] << 8 | p[2] << 16;
    return (v * 2654435761u) >> (32 - kHashBits);
}

// Hash chains over earlier positions: head_ holds the newest position of each hash, and prev_, a
// ring indexed by position modulo 4096, links each to the one before it. -1 ends a chain.
// Positions fit in 32 signed bits because compressJdlz limits the input size.
class MatchFinder {
public:
    explicit MatchFinder(std::span<const std::uint8_t> input) : input_(input) {
        head_.fill(-1);
        prev_.fill(-1);
    }

    // Adds position `i` to the far-match index.
    void insert(std::size_t i) {
        if (input_.size() - i < kMinMatch) return;
        const std::uint32_t h = hash3(input_.data() + i);
        prev_[i & (kWindow - 1)] = head_[h];
        head_[h] = static_cast<std::int32_t>(i);
    }

    // The longest match at `i` over both forms; length 0 when none reaches 3.
    std::pair<std::size_t, std::size_t> longest(std::size_t i) const {
        const std::uint8_t* here = input_.data() + i;
        const std::size_t remaining = input_.size() - i;
        std::size_t bestLength = 0, bestDistance = 0;
        if (remaining < kMinMatch) return {0, 0};

        const std::size_t nearLimit = std::min(remaining, kNearMaxLength);
        // Tries the 16 near distances directly. Only a strictly longer match replaces the best, so
        // the smallest distance wins a tie.
        for (std::size_t d = 1; d <= std::min(i, kNearMaxDistance) && bestLength < nearLimit; ++d) {
            const std::size_t n = commonLength(here, here - d, nearLimit);
            if (n > bestLength) bestLength = n, bestDistance = d;
        }

        const std::size_t farLimit = std::min(remaining, kFarMaxLength);
        // The far form cannot beat a near match that already has the far limit's length, so the
        // chain is skipped then.
        if (bestLength < farLimit) {
            std::int32_t candidate = head_[hash3(here)];
            for (int depth = 0; candidate >= 0 && depth < kChainDepth; ++depth) {
                const std::size_t d = i - static_cast<std::size_t>(candidate);
                // The chain runs from newest to oldest, so all later candidates are further away
                // still. Stopping here also keeps the walk off ring slots that newer positions
                // have reused, since 2064 is below the window of 4096.
                if (d > kFarMaxDistance) break;
                // Distances up to 16 were covered above, but such candidates still count towards
                // the depth.
                if (d >= kFarMinDistance) {
                    const std::size_t n = commonLength(here, here - d, farLimit);
                    if (n > bestLength) bestLength = n, bestDistance = d;
                    if (n == farLimit) break;
                }
                candidate = prev_[static_cast<std::size_t>(candidate) & (kWindow - 1)];
            }
        }
        if (bestLength < kMinMatch) return {0, 0};
        return {bestLength, bestDistance};
    }

private:
    std::span<const std::uint8_t> input_;
    std::array<std::int32_t, std::size_t{1} << kHashBits> head_;
    std::array<std::int32_t, kWindow> prev_;
};

}  // namespace

std::vector<std::uint8_t> compressJdlz(std::span<const std::uint8_t> input, JdlzMode mode) {
    if (input.size() > 0x7FFFFFFFu) throw std::length_error("compressJdlz: input larger than a JDLZ stream holds");
    std::vector<std::uint8_t> out(16, 0);
    // Worst case is all literals: one token flag byte per eight of them, plus the first pair of
    // flag bytes.
    out.reserve(16 + input.size() + input.size() / 8 + 2);
    out[0] = 'J', out[1] = 'D', out[2] = 'L', out[3] = 'Z';
    putU32(out, 8, static_cast<std::uint32_t>(input.size()));

    TokenWriter tokens(out);
    if (mode == JdlzMode::LiteralsOnly) {
        for (std::uint8_t byte : input) tokens.literal(byte);
    } else {
        // On the heap because the two tables take 144 KiB together.
        auto finder = std::make_unique<MatchFinder>(input);
        std::size_t i = 0;
        while (i < input.size()) {
            // The search comes before insert(i), otherwise the newest candidate would be the
            // position itself at distance 0.
            const auto [length, distance] = finder->longest(i);
            if (length == 0) {
                tokens.literal(input[i]);
                finder->insert(i++);
                continue;
            }
            tokens.match(length, distance);
            // Positions inside the match are indexed too, so later matches can start there. 5000
            // equal bytes become one literal and two matches at distance 1, of 4098 and 901 bytes.
            for (std::size_t end = i + length; i < end; ++i) finder->insert(i);
        }
    }
    if (out.size() > UINT32_MAX) throw std::length_error("compressJdlz: stream larger than 4 GiB");
    // The stream length is known only now, so its header field is filled in last.
    putU32(out, 12, static_cast<std::uint32_t>(out.size()));
    return out;
}

void writeJdlzGameFile(const std::filesystem::path& root, std::string_view relative,
                       std::span<const std::uint8_t> bytes) {
    const std::vector<std::uint8_t> stream = compressJdlz(bytes);
    writeGameFile(root, relative,
                  std::string_view(reinterpret_cast<const char*>(stream.data()), stream.size()));
}

}  // namespace velk::gamegen

/*
 * Compresses a byte buffer in one pass and computes the CRC-32 and Adler-32 checksums.
 * zlibCompress finds earlier positions with the same three-byte hash through its head and chain
 * tables, takes the longest match it meets, and sends literals, lengths and distances through a
 * BitWriter into the output string. The writer has to be flushed before the checksum is appended,
 * because those four bytes go straight into the string. Apart from the CRC table, built on first
 * use, no state outlives a call.
 */
#include "common/deflate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace velk {
namespace {

// Must stay a power of two, because positions and hashes are reduced with kWindowMask. hashAt
// yields 15 bits, so the same size fits both tables.
constexpr int kWindow = 32768;
constexpr int kWindowMask = kWindow - 1;
// A chain slot is reused 32768 positions later, so a candidate at most 32767 back still owns its
// slot and its link can be followed.
constexpr int kMaxDistance = 32767;
// Bounds the work per position: a higher value may find longer matches but makes repetitive data
// slower.
constexpr int kMaxChain = 48;
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 258;

// Entry n is n after eight steps through the reflected polynomial, which lets crc32 handle a whole
// byte with one lookup.
std::array<uint32_t, 256> makeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

// Bits go out least significant first, as deflate packs them.
class BitWriter {
public:
    explicit BitWriter(std::string& out) : out_(out) {}

    // `value` must have no bits set above `count`, or they would mix with the bits that follow.
    // Fewer than eight bits stay behind after a call, so the 64-bit buffer has room for the next
    // value.
    void put(uint32_t value, int count) {
        buffer_ |= static_cast<uint64_t>(value) << filled_;
        filled_ += count;
        while (filled_ >= 8) {
            out_.push_back(static_cast<char>(buffer_ & 0xFF));
            buffer_ >>= 8;
            filled_ -= 8;
        }
    }

    // Huffman codes are defined most significant bit first.
    void putCode(uint32_t code, int length) {
        // For example, the 8-bit code 0x30 (00110000) is handed to put as 0x0C (00001100).
        uint32_t reversed = 0;
        for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
        put(reversed, length);
    }

    // The last byte is padded with zero bits.
    void flush() {
        if (filled_ > 0) out_.push_back(static_cast<char>(buffer_ & 0xFF));
        buffer_ = 0;
        filled_ = 0;
    }

private:
    std::string& out_;
    uint64_t buffer_ = 0;
    int filled_ = 0;
};

// The fixed literal/length code of RFC 1951, section 3.2.6.
void putLiteralOrLength(BitWriter& bits, int symbol) {
    if (symbol < 144) bits.putCode(0x30 + symbol, 8);
    else if (symbol < 256) bits.putCode(0x190 + (symbol - 144), 9);
    else if (symbol < 280) bits.putCode(symbol - 256, 7);
    else bits.putCode(0xC0 + (symbol - 280), 8);
}

void putLength(BitWriter& bits, int length) {
    // The longest match has a symbol of its own without extra bits; the formula below would give
    // 284 with extra value 31.
    if (length == kMaxMatch) {
        putLiteralOrLength(bits, 285);
        return;
    }
    const int v = length - 3;
    if (v < 8) {
        putLiteralOrLength(bits, 257 + v);
        return;
    }
    // Each power of two is split into four symbols. Length 20 gives v = 17, top = 4, extraBits = 2
    // and step = 0, hence symbol 269 with extra value 17 - 16 = 1.
    const int top = std::bit_width(static_cast<unsigned>(v)) - 1;  // 3..7
    const int extraBits = top - 2;
    const int step = (v >> extraBits) & 3;
    putLiteralOrLength(bits, 257 + 4 * (top - 1) + step);
    bits.put(static_cast<uint32_t>(v - ((4 + step) << extraBits)), extraBits);
}

void putDistance(BitWriter& bits, int distance) {
    const int v = distance - 1;
    if (v < 4) {
        bits.putCode(static_cast<uint32_t>(v), 5);
        return;
    }
    // Here each power of two has two codes. Distance 100 gives v = 99, top = 6, extraBits = 5 and
    // odd = 1, hence code 13 with extra value 99 - 96 = 3.
    const int top = std::bit_width(static_cast<unsigned>(v)) - 1;  // 2..14
    const int extraBits = top - 1;
    const int odd = (v >> extraBits) & 1;
    bits.putCode(static_cast<uint32_t>(2 * top + odd), 5);
    bits.put(static_cast<uint32_t>(v - ((2 + odd) << extraBits)), extraBits);
}

// How many leading bytes of a and b agree, at most `longest`; eight at a time.
int matchLength(const uint8_t* a, const uint8_t* b, int longest) {
    int length = 0;
    // In little-endian order the first differing byte is the lowest non-zero byte of x ^ y, so its
    // trailing zero bits divided by 8 give its index. Other machines use the byte loop alone.
    if constexpr (std::endian::native == std::endian::little) {
        for (; length + 8 <= longest; length += 8) {
            uint64_t x, y;
            std::memcpy(&x, a + length, 8);
            std::memcpy(&y, b + length, 8);
            if (x != y) return length + std::countr_zero(x ^ y) / 8;
        }
    }
    while (length < longest && a[length] == b[length]) ++length;
    return length;
}

// Reads three bytes, so the caller makes sure they exist. Keeping only five bits of the first byte
// lets zlibCompress roll the hash forward with a shift and a mask and get the same result.
int hashAt(const uint8_t* p) { return ((p[0] & 31) << 10) ^ (p[1] << 5) ^ p[2]; }

}  // namespace

uint32_t crc32(std::span<const uint8_t> data, uint32_t crc) {
    static const std::array<uint32_t, 256> table = makeCrcTable();
    // Undoes the final inversion of an earlier result, so that the calculation can continue from
    // it.
    uint32_t c = ~crc;
    for (uint8_t b : data) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return ~c;
}

uint32_t adler32(std::span<const uint8_t> data, uint32_t adler) {
    constexpr uint32_t kModulus = 65521;
    // 5552 bytes is the longest run whose sums cannot overflow 32 bits.
    constexpr size_t kBlock = 5552;
    uint32_t a = adler & 0xFFFF, b = adler >> 16;
    size_t i = 0;
    while (i < data.size()) {
        const size_t end = std::min(data.size(), i + kBlock);
        for (; i < end; ++i) {
            a += data[i];
            b += a;
        }
        a %= kModulus;
        b %= kModulus;
    }
    return (b << 16) | a;
}

std::string zlibCompress(std::span<const uint8_t> data) {
    std::string out;
    out.reserve(data.size() / 4 + 64);
    // zlib wants the two header bytes, read as one big-endian number, to be a multiple of 31:
    // 0x7801 is 30721 = 31 * 991.
    out.push_back(static_cast<char>(0x78));
    out.push_back(static_cast<char>(0x01));

    BitWriter bits(out);
    bits.put(1, 1);  // final block
    bits.put(1, 2);  // fixed Huffman codes

    const int64_t n = static_cast<int64_t>(data.size());
    const uint8_t* bytes = data.data();
    // `head` holds the newest position for each hash, `chain` the previous position with the same
    // hash for each position modulo the window; -1 ends a chain.
    std::vector<int32_t> head(kWindow, -1), chain(kWindow, -1);
    auto enter = [&](int64_t pos) {
        const int h = hashAt(bytes + pos);
        chain[static_cast<size_t>(pos & kWindowMask)] = head[static_cast<size_t>(h)];
        head[static_cast<size_t>(h)] = static_cast<int32_t>(pos);
    };

    int64_t pos = 0;
    while (pos < n) {
        int bestLength = 0, bestDistance = 0;
        if (n - pos >= kMinMatch) {
            const int longest = static_cast<int>(std::min<int64_t>(kMaxMatch, n - pos));
            int64_t candidate = head[static_cast<size_t>(hashAt(bytes + pos))];
            // Chains run from new to old, so the first candidate that is too far away ends the
            // search. Among equal lengths the nearest wins, as only a longer match replaces the
            // best.
            for (int tries = 0; candidate >= 0 && pos - candidate <= kMaxDistance && tries < kMaxChain; ++tries) {
                const uint8_t* a = bytes + candidate;
                const uint8_t* b = bytes + pos;
                // Only a candidate that also matches at the current best
                // length can beat it; most fail this one byte.
                if (bestLength > 0 && a[bestLength] != b[bestLength]) {
                    candidate = chain[static_cast<size_t>(candidate & kWindowMask)];
                    continue;
                }
                const int length = matchLength(a, b, longest);
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = static_cast<int>(pos - candidate);
                    // Nothing can be longer. Leaving here also keeps bestLength below `longest`,
                    // so the one-byte test above stays inside the data.
                    if (length == longest) break;
                }
                candidate = chain[static_cast<size_t>(candidate & kWindowMask)];
            }
        }
        if (bestLength >= kMinMatch) {
            putLength(bits, bestLength);
            putDistance(bits, bestDistance);
            const int64_t matchEnd = pos + bestLength;
            // Every covered position goes into the tables. Long runs of one
            // byte hit the same head entry again and again, so the newest entry
            // is kept in registers and written back when the hash changes.
            const int64_t end = std::min<int64_t>(pos + bestLength, n - kMinMatch + 1);
            if (pos < end) {
                int hash = hashAt(bytes + pos);
                int cachedHash = hash;
                int32_t cachedPos = head[static_cast<size_t>(hash)];
                for (;;) {
                    if (hash != cachedHash) {
                        head[static_cast<size_t>(cachedHash)] = cachedPos;
                        cachedPos = head[static_cast<size_t>(hash)];
                        cachedHash = hash;
                    }
                    chain[static_cast<size_t>(pos & kWindowMask)] = cachedPos;
                    cachedPos = static_cast<int32_t>(pos);
                    if (++pos == end) break;
                    // The hash of the next three bytes follows from this one.
                    hash = ((hash << 5) ^ bytes[pos + 2]) & kWindowMask;
                }
                head[static_cast<size_t>(cachedHash)] = cachedPos;
            }
            // Near the end of the data the loop stops before the match does. With ten equal bytes,
            // the match at 1 has length 9 and positions 1 to 7 are entered, then pos moves from 8
            // to 10.
            pos = std::max(pos, matchEnd);
        } else {
            putLiteralOrLength(bits, bytes[pos]);
            // Entered only after the search, so a position never finds itself as a candidate.
            if (n - pos >= kMinMatch) enter(pos);
            ++pos;
        }
    }
    // Symbol 256 ends the block and is needed even for empty input.
    putLiteralOrLength(bits, 256);
    bits.flush();

    const uint32_t check = adler32(data);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((check >> shift) & 0xFF));
    return out;
}

}  // namespace velk

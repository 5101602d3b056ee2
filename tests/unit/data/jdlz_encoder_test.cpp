/*
 * Pins the exact bytes compressJdlz emits for small inputs, then sends larger ones through
 * decompressJdlz and expects them back unchanged. The fixed streams show the layout: a 16-byte
 * header, then flag bytes mixed with literals and two-byte match codes. The round trips cover both
 * encoder modes, and with matches enabled they also limit the packed size, so an encoder that is
 * correct but misses matches fails too.
 */
#include "tools/gamegen/jdlz_encoder.h"

#include "engine/data/jdlz.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velk::gamegen {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Both sizes are stored lowest byte first, so 20 becomes 14 00 00 00. The total counts these 16
// header bytes as well.
Bytes header(std::uint32_t declared, std::uint32_t total) {
    Bytes b = {'J', 'D', 'L', 'Z', 0, 0, 0, 0};
    for (std::uint32_t v : {declared, total})
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return b;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

TEST(JdlzEncoder, RunBecomesOneNearMatch) {
    // Token flags 0x02 are read from the lowest bit: a literal, then a match. The match copies 8
    // bytes from distance 1, giving 1 + 8 = 9 bytes; the total is 16 + 5 = 21.
    EXPECT_EQ(compressJdlz(Bytes(9, 0x61)), concat({header(9, 21), {0x02, 0x01, 0x61, 0x00, 0x05}}));
}

TEST(JdlzEncoder, RepeatSeventeenBackBecomesAFarMatch) {
    // After 17 literals the code 00 00 copies 3 bytes from distance 17, which is "abc" at the
    // start. Match flag 0 selects the far form.
    const Bytes expected = concat({header(20, 39), {0x00, 0x00}, text("abcdefgh"), {0x00}, text("ijklmnop"), {0x02},
                                   text("q"), {0x00, 0x00}});
    EXPECT_EQ(compressJdlz(text("abcdefghijklmnopqabc")), expected);
}

TEST(JdlzEncoder, EmptyInputIsTheHeaderAlone) { EXPECT_EQ(compressJdlz({}), header(0, 16)); }

TEST(JdlzEncoder, LiteralModeHasOneMatchFlagByteAndATokenFlagByteEveryEight) {
    const Bytes input = text("literal-only streams");  // 20 bytes
    // Three token flag bytes serve 8 + 8 + 4 literals, so the total is 16 + 1 + 3 + 20 = 40.
    const Bytes expected = concat({header(20, 40), {0x00, 0x00}, text("literal-"), {0x00}, text("only str"), {0x00},
                                   text("eams")});
    EXPECT_EQ(compressJdlz(input, JdlzMode::LiteralsOnly), expected);
}

Bytes pseudoRandom(std::size_t n, std::uint32_t seed) {
    Bytes out(n);
    for (auto& b : out) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so the byte is taken from
        // bits 16 to 23.
        b = static_cast<std::uint8_t>(seed >> 16);
    }
    return out;
}

// Records and noise mixed, so that near matches, far matches and literals
// alternate and the match flag bytes fall in every position of a token group.
Bytes mixed() {
    Bytes out;
    const Bytes noise = pseudoRandom(50000, 7);
    for (std::size_t i = 0; out.size() < 200000; ++i) {
        const std::string record = "CAR_" + std::to_string(i % 37) + std::string(i % 23, 'z') + "|";
        out.insert(out.end(), record.begin(), record.end());
        // The slice ends at 996 + 12 = 1008 at the latest, well inside the noise.
        out.insert(out.end(), noise.begin() + static_cast<std::ptrdiff_t>(i % 997),
                   noise.begin() + static_cast<std::ptrdiff_t>(i % 997 + i % 13));
    }
    return out;
}

struct RoundTrip {
    const char* name;
    Bytes input;
    double maxRatio;  // compressed stream size over input size with matches
};

class JdlzRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(JdlzRoundTrip, DecoderRestoresTheInputInBothModes) {
    const Bytes& input = GetParam().input;
    for (JdlzMode mode : {JdlzMode::Matches, JdlzMode::LiteralsOnly}) {
        const Bytes packed = compressJdlz(input, mode);
        EXPECT_EQ(decompressJdlz(packed.data(), packed.size()), input);
        if (mode == JdlzMode::Matches) {
            // The extra 20 bytes cover the header and the first flag bytes: one input byte packs
            // to 16 + 2 + 1 = 19, within 1 + 20. Incompressible data needs one flag byte per 8
            // literals, a ratio of 1.125, just under its limit of 1.13.
            EXPECT_LE(static_cast<double>(packed.size()), GetParam().maxRatio * static_cast<double>(input.size()) + 20);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, JdlzRoundTrip,
    ::testing::Values(
        RoundTrip{"OneByte", {0x42}, 1.0},
        // Only the near form reaches: runs up to its longest length.
        RoundTrip{"LongRun", Bytes(100000, 0x00), 0.002},
        // Period 100: only the far form reaches.
        RoundTrip{"FarPeriod", [] {
                      Bytes b = pseudoRandom(100, 3);
                      while (b.size() < 30000) b.push_back(b[b.size() - 100]);
                      return b;
                  }(), 0.08},
        RoundTrip{"Incompressible", pseudoRandom(70000, 11), 1.13},
        RoundTrip{"Mixed", mixed(), 0.7}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velk::gamegen

#include "engine/data/jdlz.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace velk {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A JDLZ stream from its declared size and hand-written token bytes.
Bytes stream(std::uint32_t declared, const Bytes& tokens) {
    Bytes b = {'J', 'D', 'L', 'Z', 0x02, 0x10, 0x00, 0x00};
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(declared >> (8 * i)));
    b.insert(b.end(), 4, 0xEE);  // not read
    b.insert(b.end(), tokens.begin(), tokens.end());
    return b;
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes truncated(Bytes b, std::size_t length) {
    b.resize(length);
    return b;
}

Bytes decode(const Bytes& b) { return decompressJdlz(b.data(), b.size()); }

struct Golden {
    const char* name;
    Bytes input;
    Bytes expected;
};

class JdlzGolden : public ::testing::TestWithParam<Golden> {};

TEST_P(JdlzGolden, DecodesToTheExpectedBytes) { EXPECT_EQ(decode(GetParam().input), GetParam().expected); }

Bytes periodic(const std::string& period, std::size_t length) {
    Bytes out;
    while (out.size() < length) out.push_back(static_cast<std::uint8_t>(period[out.size() % period.size()]));
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Streams, JdlzGolden,
    ::testing::Values(
        // The match flag byte (0xAB) is read although no match follows.
        Golden{"EightLiterals", stream(8, concat({{0x00, 0xAB}, text("ABCDEFGH")})), text("ABCDEFGH")},
        // A ninth literal needs a new token flag byte, but no new match flag byte.
        Golden{"NinthLiteral", stream(9, concat({{0x00, 0xAB}, text("ABCDEFGH"), {0x00}, text("I")})),
               text("ABCDEFGHI")},
        // Flag 1, b0 0x00, b1 0x05: length 8 at distance 1 repeats the byte.
        Golden{"NearMatchRepeats", stream(9, {0x02, 0x01, 0x61, 0x00, 0x05}), Bytes(9, 0x61)},
        // Flag 0, b0 0x00, b1 0x00: length 3 at distance 17.
        Golden{"FarMatchAtDistance17",
               stream(20, concat({{0x00, 0x00}, text("abcdefgh"), {0x00}, text("ijklmnop"), {0x02}, text("q"),
                                  {0x00, 0x00}})),
               text("abcdefghijklmnopqabc")},
        // Upper bits of both forms: length 2048 at distance 16, then length 34
        // at distance 2064.
        Golden{"LongestFormsAndFarthestDistance",
               stream(2098, concat({{0x00, 0x01}, text("01234567"), {0x00}, text("89ABCDEF"), {0x03},
                                    {0x7F, 0xFD}, {0xFF, 0xFF}})),
               periodic("0123456789ABCDEF", 2098)},
        Golden{"LongestNearMatch", stream(4099, {0x02, 0x01, 0x61, 0xF0, 0xFF}), Bytes(4099, 0x61)},
        // Eight matches use up the first match flag byte; the ninth match
        // loads the next one right before its code.
        Golden{"MatchFlagReloadedBeforeTheNinthMatch",
               stream(30, concat({{0xFE, 0xFF, 0x61}, Bytes(14, 0x00), {0x03, 0x00, 0x00, 0x00, 0x02, 0x00}})),
               Bytes(30, 0x61)},
        // A final match past the declared size is cut; later input is ignored.
        Golden{"LastMatchIsCutAndTrailingBytesIgnored", stream(5, {0x02, 0x01, 0x61, 0x00, 0x05, 0x99, 0x98}),
               Bytes(5, 0x61)},
        Golden{"DeclaredSizeZeroReadsNoToken", stream(0, {0xFF}), Bytes{}},
        Golden{"DeclaredSizeZeroHeaderOnly", stream(0, {}), Bytes{}}),
    [](const auto& info) { return std::string(info.param.name); });

struct Malformed {
    const char* name;
    Bytes input;
    const char* message;
};

class JdlzMalformed : public ::testing::TestWithParam<Malformed> {};

TEST_P(JdlzMalformed, FailsWithItsMessage) {
    try {
        decode(GetParam().input);
        FAIL() << "decoded a malformed stream";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), GetParam().message);
    }
}

const char* const kNoHeader = "kein JDLZ-Kopf";
const char* const kTooShort = "JDLZ-Strom zu kurz";
const char* const kBeforeStart = "JDLZ-Rückverweis vor den Anfang";
const char* const kEndsEarly = "JDLZ-Strom endet vor der angegebenen Größe";

INSTANTIATE_TEST_SUITE_P(
    Streams, JdlzMalformed,
    ::testing::Values(
        Malformed{"Empty", {}, kNoHeader},
        Malformed{"FifteenBytes", truncated(stream(1, {}), 15), kNoHeader},
        Malformed{"WrongMagic", concat({text("JDLz"), Bytes(14, 0)}), kNoHeader},
        Malformed{"SizeAbove2GiB", stream(0x80000000u, {0x00, 0x00, 0x61}), "JDLZ-Größenangabe zu groß"},
        Malformed{"EndsBeforeMatchFlags", stream(1, {0x00}), kTooShort},
        Malformed{"LiteralMissing", stream(1, {0x00, 0x00}), kTooShort},
        Malformed{"MatchCodeHalfMissing", stream(4, {0x02, 0x01, 0x61, 0x00}), kTooShort},
        Malformed{"NearMatchAtStart", stream(3, {0x01, 0x01, 0x00, 0x00}), kBeforeStart},
        Malformed{"FarMatchAfterSixteenBytes",
                  stream(19, concat({{0x00, 0x00}, text("abcdefgh"), {0x00}, text("ijklmnop"), {0x01, 0x00, 0x00}})),
                  kBeforeStart},
        Malformed{"OneLiteralShort", stream(9, concat({{0x00, 0x00}, text("ABCDEFGH")})), kEndsEarly},
        Malformed{"HeaderOnly", stream(1, {}), kEndsEarly},
        // Two gigabytes claimed by a few bytes: must end in the error, not in
        // an attempt to reserve the claimed size.
        Malformed{"HugeClaimTinyStream", stream(0x7FFFFFFFu, {0x00, 0x00, 0x61}), kEndsEarly}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Jdlz, IsJdlzNeedsSixteenBytesAndTheMagic) {
    const Bytes header = stream(0, {});
    EXPECT_TRUE(isJdlz(header.data(), 16));
    EXPECT_FALSE(isJdlz(header.data(), 15));
    const Bytes other = concat({text("JDLX"), Bytes(12, 0)});
    EXPECT_FALSE(isJdlz(other.data(), other.size()));
}

}  // namespace
}  // namespace velk

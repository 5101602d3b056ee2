/*
 * Checks the bounds-checked view over raw bytes: little-endian reads at any offset, and sub-views
 * that share the parent's memory. Reads and sub-views outside the range must throw
 * std::out_of_range with a fixed message, even for offsets that would wrap around in 32 or 64
 * bits. The tests share one ten-byte array, so the expected values can be read off it.
 */
#include "engine/data/byte_view.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace velk {
namespace {

const std::uint8_t kBytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x80, 0x3F, 0xFF};
const ByteView kView(kBytes, sizeof kBytes);

// FAIL returns from this function after recording the failure. An exception of another type is not
// caught here and fails the test through the framework.
void expectOutOfRange(const std::function<void()>& call, const std::string& message) {
    try {
        call();
        FAIL() << "no exception, expected " << message;
    } catch (const std::out_of_range& error) {
        EXPECT_EQ(error.what(), message);
    }
}

TEST(ByteView, ReadsLittleEndianValuesAtAnyAlignment) {
    EXPECT_EQ(kView.u8(9), 0xFF);
    EXPECT_EQ(kView.u16(1), 0x0302);
    EXPECT_EQ(kView.u32(3), 0x07060504u);
    EXPECT_EQ(kView.i16(8), static_cast<std::int16_t>(0xFF3F));
    // Bytes 6 to 9 are 07 80 3F FF, lowest first, which gives 0xFF3F8007 and a negative number.
    EXPECT_EQ(kView.i32(6), static_cast<std::int32_t>(0xFF3F8007u));
    const std::uint8_t one[] = {0x00, 0x00, 0x80, 0x3F};
    EXPECT_EQ(ByteView(one, 4).f32(0), 1.0f);
}

struct ReadBound {
    const char* name;
    // Ten bytes minus the width of the value: a u32 may start at 6 and then covers bytes 6 to 9.
    std::uint64_t lastGoodOffset;
    std::function<void(std::uint64_t)> read;
};

class ByteViewReadBounds : public ::testing::TestWithParam<ReadBound> {};

TEST_P(ByteViewReadBounds, LastValueFitsAndOneFurtherFails) {
    const ReadBound& bound = GetParam();
    EXPECT_NO_THROW(bound.read(bound.lastGoodOffset));
    // The large offsets look valid after a careless calculation. 0xFFFFFFFE plus 4 is 2 in 32
    // bits, 0x100000002 cut to 32 bits is 2, and the largest 64-bit value wraps when the width is
    // added.
    for (std::uint64_t offset : {bound.lastGoodOffset + 1, std::uint64_t{sizeof kBytes},
                                 std::uint64_t{sizeof kBytes} + 1, std::uint64_t{0xFFFFFFFFu},
                                 std::uint64_t{0xFFFFFFFEu}, std::uint64_t{0x100000000u} + 2, ~std::uint64_t{0}})
        expectOutOfRange([&] { bound.read(offset); }, "ByteView::read außerhalb des Bereichs");
}

INSTANTIATE_TEST_SUITE_P(
    Widths, ByteViewReadBounds,
    ::testing::Values(ReadBound{"u8", 9, [](std::uint64_t o) { kView.u8(o); }},
                      ReadBound{"u16", 8, [](std::uint64_t o) { kView.u16(o); }},
                      ReadBound{"u32", 6, [](std::uint64_t o) { kView.u32(o); }},
                      ReadBound{"f32", 6, [](std::uint64_t o) { kView.f32(o); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ByteView, EmptyViewRefusesEveryRead) {
    const ByteView empty;
    expectOutOfRange([&] { empty.u8(0); }, "ByteView::read außerhalb des Bereichs");
    EXPECT_TRUE(empty.sub(0, 0).empty());
}

TEST(ByteView, SubIsAViewOfTheSameBytes) {
    const ByteView middle = kView.sub(2, 5);
    EXPECT_EQ(middle.data(), kBytes + 2);
    EXPECT_EQ(middle.length(), 5u);
    EXPECT_EQ(middle.u32(1), 0x07060504u);
    // The parent still has bytes at that place, but the limit is the sub-view's own length: 2 plus
    // 4 is more than 5.
    expectOutOfRange([&] { middle.u32(2); }, "ByteView::read außerhalb des Bereichs");
    // An empty sub-view may start exactly at the end, while offset 11 is refused below even with
    // length 0.
    EXPECT_EQ(kView.sub(10, 0).length(), 0u);
    EXPECT_EQ(kView.sub(0, 10).length(), 10u);
}

TEST(ByteView, SubOutsideTheViewFailsWithoutWrapping) {
    // A check written as offset plus length would let some of these through: 1 plus 0xFFFFFFFF is
    // 0 in 32 bits, and 2 plus the largest 64-bit value is 1.
    const std::pair<std::uint64_t, std::uint64_t> bad[] = {
        {11, 0}, {0, 11}, {9, 2}, {1, 0xFFFFFFFFu}, {0xFFFFFFFFu, 2}, {2, ~std::uint64_t{0}}, {0x100000000u, 0}};
    for (const auto& [offset, length] : bad)
        expectOutOfRange([&] { kView.sub(offset, length); }, "ByteView::sub außerhalb des Bereichs");
}

}  // namespace
}  // namespace velk

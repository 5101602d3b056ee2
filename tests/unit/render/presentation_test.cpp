/*
 * Checks the arithmetic that places a 640 by 480 picture in a window, and the writing of
 * screenshots as 24-bit BMP files. The placement tests cover the picture's rectangle, the initial
 * window size, the bars left around the picture and the choice of a display mode, with plain
 * numbers and no device. The BMP tests encode a generated image and read it back through
 * decodeBmp(), which shares no code with the encoder, so the same mistake is unlikely to hide on
 * both sides.
 */
#include "engine/render/presentation.h"

#include "engine/render/bmp_writer.h"
#include "engine/render/graphics_device.h"

#include <gtest/gtest.h>

#include <vector>

namespace velk {
namespace {

TEST(PresentedRect, ScalesAndCentresThePicture) {
    struct Case {
        float W, H;
        bool integer;
        RectF expected;
    };
    // The free scale is the smaller of W / 640 and H / 480. For 1400x1000 that is min(2.1875,
    // 2.0833); whole scaling makes it 2, so the margins are (1400 - 1280) / 2 = 60 and (1000 -
    // 960) / 2 = 20. Without whole scaling the width is 1333.33 and the margin of 33.33 is cut to
    // 33. A window without a positive area yields an all-zero rectangle.
    const Case cases[] = {
        {1280, 960, true, {0, 0, 1280, 960}},
        {1216, 912, true, {-32, -24, 1280, 960}},     // rounds up to 2 and is cropped
        {960, 720, true, {0, 0, 960, 720}},           // 1 is too far below 1.5: stays free
        {600, 450, true, {0, 0, 600, 450}},           // below 1: never whole
        {1400, 1000, true, {60, 20, 1280, 960}},
        {1400, 1000, false, {33, 0, 1333.3334f, 1000}},
        {1920, 1200, true, {320, 120, 1280, 960}},
        {640, 480, false, {0, 0, 640, 480}},
        {0, 480, true, {0, 0, 0, 0}},
        {640, -1, false, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const RectF r = presentedRect(c.W, c.H, c.integer);
        EXPECT_FLOAT_EQ(r.x, c.expected.x) << c.W << "x" << c.H;
        EXPECT_FLOAT_EQ(r.y, c.expected.y) << c.W << "x" << c.H;
        EXPECT_FLOAT_EQ(r.width, c.expected.width) << c.W << "x" << c.H;
        EXPECT_FLOAT_EQ(r.height, c.expected.height) << c.W << "x" << c.H;
    }
}

TEST(DefaultWindowSize, LargestWholeMultipleThatFits) {
    // The last two arguments are taken off the available size first: 1904 / 640 and 1001 / 480
    // both allow a factor of 2.
    EXPECT_EQ(defaultWindowSize(1920, 1040, 16, 39), std::make_pair(1280, 960));
    // Not even one multiple fits here, yet the result does not drop below 640x480.
    EXPECT_EQ(defaultWindowSize(600, 400, 16, 39), std::make_pair(640, 480));
    EXPECT_EQ(defaultWindowSize(1936, 1479, 16, 39), std::make_pair(1920, 1440));
    // One pixel less than the line above leaves 1919, just short of 3 * 640 = 1920, so the factor
    // falls from 3 to 2.
    EXPECT_EQ(defaultWindowSize(1935, 1479, 16, 39), std::make_pair(1280, 960));
    EXPECT_EQ(defaultWindowSize(2147483647, 2147483647, 0, 0).first % 640, 0);  // no overflow, no endless loop
}

TEST(BorderRectangles, AroundTheRoundedPicture) {
    std::array<RectI, 4> out;
    ASSERT_EQ(borderRectangles({60, 20, 1280, 960}, 1400, 1000, out), 4);
    // The results are left, top, right and bottom edges, unlike the input with its width and
    // height. The side bars take the full window height, and the top and bottom bars fill just the
    // span between them, so no pixel is painted twice.
    EXPECT_EQ(out[0], (RectI{0, 0, 60, 1000}));
    EXPECT_EQ(out[1], (RectI{1340, 0, 1400, 1000}));
    EXPECT_EQ(out[2], (RectI{60, 0, 1340, 20}));
    EXPECT_EQ(out[3], (RectI{60, 980, 1340, 1000}));

    EXPECT_EQ(borderRectangles({0, 0, 640, 480}, 640, 480, out), 0);
    EXPECT_EQ(borderRectangles({-32, -24, 1280, 960}, 1216, 912, out), 0);  // cropped: nothing to paint

    ASSERT_EQ(borderRectangles({33, 0, 1333.33f, 1000}, 1400, 1000, out), 2);
    EXPECT_EQ(out[0], (RectI{0, 0, 33, 1000}));
    // The right edge 33 + 1333.33 = 1366.33 is brought to the whole pixel 1366, where the bar
    // begins.
    EXPECT_EQ(out[1], (RectI{1366, 0, 1400, 1000}));
}

TEST(NearestDisplayMode, LeastDistanceThenHigherRefresh) {
    const std::vector<DisplayMode> modes{{1280, 1024, 60}, {1920, 1080, 60}, {1920, 1080, 75}, {1920, 1080, 75},
                                         {1920, 1200, 144}};
    EXPECT_EQ(nearestDisplayMode(modes, 1920, 1080), (DisplayMode{1920, 1080, 75}));
    EXPECT_EQ(nearestDisplayMode(modes, 1900, 1150), (DisplayMode{1920, 1200, 144}));  // 20+50 beats 20+70
    // The distance is the sum of both differences: 1280 + 1024 = 2304 is the smallest in the list,
    // although its refresh rate is not the highest.
    EXPECT_EQ(nearestDisplayMode(modes, 0, 0), (DisplayMode{1280, 1024, 60}));
    EXPECT_FALSE(nearestDisplayMode({}, 1920, 1080));
}

// A small reader, independent of the writer, for the BMP checks.
struct Decoded {
    int width, height;
    std::vector<uint8_t> bgr;  // top row first, no padding
};

Decoded decodeBmp(const std::vector<uint8_t>& f) {
    // The bytes are widened to unsigned before shifting, because a byte of 0x80 or more shifted by
    // 24 would not fit a signed int.
    auto u32 = [&](size_t at) { return uint32_t(f[at]) | uint32_t(f[at + 1]) << 8 | uint32_t(f[at + 2]) << 16 | uint32_t(f[at + 3]) << 24; };
    auto u16 = [&](size_t at) { return uint32_t(f[at]) | uint32_t(f[at + 1]) << 8; };
    EXPECT_EQ(f[0], 'B');
    EXPECT_EQ(f[1], 'M');
    EXPECT_EQ(u32(2), f.size());
    EXPECT_EQ(u32(6), 0u);
    EXPECT_EQ(u32(10), 54u);
    EXPECT_EQ(u32(14), 40u);
    EXPECT_EQ(u16(26), 1u);
    EXPECT_EQ(u16(28), 24u);
    for (size_t i = 30; i < 54; ++i) EXPECT_EQ(f[i], 0) << i;
    Decoded d{int(u32(18)), int(u32(22)), {}};
    // Rounds the row length up to a multiple of four: width 1 takes 3 bytes and becomes 4, width 4
    // takes exactly 12, width 5 takes 15 and becomes 16.
    const size_t row = (size_t(d.width) * 3 + 3) / 4 * 4;
    EXPECT_EQ(f.size(), 54 + row * size_t(d.height));
    // A positive height in a BMP means that the bottom row is stored first, so reading from the
    // last stored row backwards gives the top row first.
    for (int y = d.height - 1; y >= 0; --y)
        for (int x = 0; x < d.width * 3; ++x) d.bgr.push_back(f[54 + row * size_t(y) + size_t(x)]);
    return d;
}

TEST(Bmp24, RowsBottomUpPaddedToFourBytes) {
    for (int width : {1, 2, 3, 4, 5}) {
        const int height = 3, pitch = width * 4 + 8;  // a pitch wider than the row, as locked surfaces have
        // The filler 0xEE and the alpha 0x77 never occur among the colour values written below, so
        // a byte taken from the wrong place shows up in the comparison.
        std::vector<uint8_t> pixels(size_t(pitch) * height, 0xEE);
        std::vector<uint8_t> expected;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t* p = &pixels[size_t(y * pitch + x * 4)];
                p[0] = uint8_t(10 * x + 1);  // blue
                p[1] = uint8_t(20 * y + 2);  // green
                p[2] = uint8_t(x + y + 3);   // red
                p[3] = 0x77;                 // unused alpha
                expected.insert(expected.end(), {p[0], p[1], p[2]});
            }
        const Decoded d = decodeBmp(encodeBmp24(pixels.data(), width, height, pitch));
        EXPECT_EQ(d.width, width);
        EXPECT_EQ(d.height, height);
        EXPECT_EQ(d.bgr, expected) << "width " << width;
    }
}

TEST(Bmp24, WritingReportsFailure) {
    const std::vector<uint8_t> bytes(100, 1);
    EXPECT_FALSE(writeBytesToFile("/nonexistent-folder/x.bmp", bytes));
#if defined(__linux__)
    // This Linux device opens normally and reports a full disk on writing, so success must not be
    // reported before the data has gone out.
    EXPECT_FALSE(writeBytesToFile("/dev/full", bytes));  // the flush fails, not the open
#endif
}

}  // namespace
}  // namespace velk

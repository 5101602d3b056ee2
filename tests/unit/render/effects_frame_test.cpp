/*
 * Checks the arithmetic behind the speed blur and its full-screen passes without drawing anything.
 * A BlurState keeps the last eye position and the boost fade between calls, so a speed needs two
 * frames and separate cases start with a fresh state. Its strength sets the steps, the steps
 * become four texture taps per corner of a quad, and the quad tests follow such taps to single
 * texels. Target sizes and the statistics line are checked on their own.
 */
#include "engine/render/effects_frame.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>

namespace velk {
namespace {

constexpr float kDt = 1.0f / 60.0f;

BlurParameters blurOn(float strength) {
    BlurParameters p;
    p.on = true;
    p.strength = strength;
    return p;
}

// Two frames with the eye moving straight ahead at `speed`; returns the second.
BlurParameters atSpeed(BlurState& state, float speed, bool boost = false) {
    const ViewAxes axes;  // forward along world y
    // The first call only leaves a position behind and its result is dropped. The second moves by
    // speed * kDt, 1.25 m at 75 m/s, so dividing by the step gives the speed back.
    state.parameters({0, 0, 0}, axes, kDt, boost);
    return state.parameters({0, speed * kDt, 0}, axes, kDt, boost);
}

TEST(EffectsFrame, BlurAmountsFollowEyeSpeedWithoutBoost) {
    // The rows fit strength = (speed - 25) / 100, held between 0 and 0.65, and blendFactor =
    // strength * 382.5 cut to a whole number: 75 gives 0.5 and 191, while 100 gives 0.65 instead
    // of 0.75 and so 248. At exactly 25 the blur is still off.
    struct Case {
        float speed;
        float strength;
        std::uint32_t blendFactor;
        bool on;
    } cases[] = {
        {0, 0, 0, false},        {25, 0, 0, false},      {26, 0.01f, 3, true},
        {75, 0.5f, 191, true},   {89, 0.64f, 244, true}, {100, 0.65f, 248, true},
        {125, 0.65f, 248, true}, {400, 0.65f, 248, true},
    };
    for (const Case& c : cases) {
        BlurState state;
        const BlurParameters p = atSpeed(state, c.speed);
        EXPECT_NEAR(p.eyeSpeed, c.speed, 0.01f) << c.speed;
        EXPECT_NEAR(p.strength, c.strength, 1e-4f) << c.speed;
        EXPECT_EQ(p.blendFactor, c.blendFactor) << c.speed;
        EXPECT_EQ(p.on, c.on) << c.speed;
    }
}

TEST(EffectsFrame, FadeRisesInFiveFramesAndFallsInTenWithinZeroToOne) {
    BlurState state;
    const ViewAxes axes;
    int frames = 0;
    BlurParameters p;
    // The limit of 100 frames ends the loop if the fade never gets there. Five frames are about
    // 0.083 s; the way down takes twice as long.
    while (state.fade() < 1.0f && frames < 100) {
        p = state.parameters({0, 0, 0}, axes, kDt, true);
        ++frames;
        EXPECT_LE(state.fade(), 1.0f);
    }
    EXPECT_EQ(frames, 5);
    // Standing still at full boost: the cap still holds.
    EXPECT_FLOAT_EQ(p.strength, 0.65f);
    EXPECT_EQ(p.blendFactor, 248u);
    EXPECT_FLOAT_EQ(state.parameters({0, 0, 0}, axes, kDt, true).strength, 0.65f);

    frames = 0;
    while (state.fade() > 0.0f && frames < 100) {
        p = state.parameters({0, 0, 0}, axes, kDt, false);
        ++frames;
        EXPECT_GE(state.fade(), 0.0f);
    }
    EXPECT_EQ(frames, 10);
    EXPECT_EQ(p.strength, 0.0f);
    EXPECT_FALSE(p.on);
}

TEST(EffectsFrame, StandingStillOrWithoutTimeGivesNoBlur) {
    BlurState state;
    const ViewAxes axes;
    // The first frame has no last position; a zero step cannot make a speed.
    EXPECT_FALSE(state.parameters({100, 200, 3}, axes, kDt, false).on);
    // The eye jumps 400 m here with no time passed. The next frame, at the same place, counts as
    // standing only if this one stored its position; otherwise it would see 400 m in 1/60 s.
    EXPECT_FALSE(state.parameters({500, 200, 3}, axes, 0, false).on);
    const BlurParameters p = state.parameters({500, 200, 3}, axes, kDt, false);
    EXPECT_FALSE(p.on);
    EXPECT_EQ(p.first.left, 0.0f);
    EXPECT_EQ(p.blendFactor, 0u);
}

TEST(EffectsFrame, StepsFollowTheViewSpaceDirection) {
    // Moving straight ahead (view z): left = z, top = z, right = -z, bottom = -z, times h × 1.2.
    BlurState state;
    const BlurParameters p = atSpeed(state, 75);
    // At 75 m/s the strength is 0.5, and the view z is 1, so the step is 0.00625 * 0.5 * 1.2 =
    // 0.00375 in texture coordinates.
    const float step = 1.0f * 0.00625f * 0.5f * 1.2f;
    EXPECT_NEAR(p.first.left, step, 1e-6f);
    EXPECT_NEAR(p.first.top, step, 1e-6f);
    EXPECT_NEAR(p.first.right, -step, 1e-6f);
    EXPECT_NEAR(p.first.bottom, -step, 1e-6f);
    // The second set steps four times as far: its taps at 0, 4, 8 and 12 small steps each start a
    // new group where the first set's taps at 0 to 3 end.
    EXPECT_NEAR(p.second.left, 4 * step, 1e-6f);
    EXPECT_NEAR(p.second.bottom, -4 * step, 1e-6f);

    // Moving sideways along the camera's right axis, which here is world x.
    BlurState side;
    side.parameters({0, 0, 0}, ViewAxes{}, kDt, false);
    const BlurParameters q = side.parameters({75 * kDt, 0, 0}, ViewAxes{}, kDt, false);
    EXPECT_NEAR(q.first.left, step, 1e-6f);
    EXPECT_NEAR(q.first.top, 0, 1e-6f);
    EXPECT_NEAR(q.first.right, step, 1e-6f);
    EXPECT_NEAR(q.first.bottom, 0, 1e-6f);
}

TEST(EffectsFrame, TargetSizesAreHalvedAndNeverEmpty) {
    // Halves are rounded down, 601 to 300, but no side goes below 1, so even a window of no size
    // gives targets with a texel in them.
    struct Case {
        std::uint32_t width, height;
        TargetSizes sizes;
    } cases[] = {
        {1280, 960, {1280, 960, 640, 480}},
        {801, 601, {801, 601, 400, 300}},
        {1, 1, {1, 1, 1, 1}},
        {0, 0, {1, 1, 1, 1}},
        {3, 1, {3, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        const TargetSizes s = effectsTargetSizes(c.width, c.height);
        EXPECT_EQ(s.sceneWidth, c.sizes.sceneWidth) << c.width << "x" << c.height;
        EXPECT_EQ(s.sceneHeight, c.sizes.sceneHeight) << c.width << "x" << c.height;
        EXPECT_EQ(s.halfWidth, c.sizes.halfWidth) << c.width << "x" << c.height;
        EXPECT_EQ(s.halfHeight, c.sizes.halfHeight) << c.width << "x" << c.height;
    }
}

// Where tap `k` of a quad samples at the centre of pixel (px, py) of a
// width x height target, as the rasteriser interpolates it: u follows the
// screen x between the left and right corners, v the screen y.
std::array<float, 2> sampleAt(const PostQuad& q, std::size_t k, float px, float py, float width, float height) {
    // Turns clip coordinates into pixels; y is flipped, since clip +1 is row 0. Pixel centres are
    // at whole numbers here, so a quad that copies texel for texel has to start at -0.5: of 640
    // pixels, pixel 0 then gets u = 0.5 / 640, the centre of the first texel.
    const float x0 = (q[0].x + 1) / 2 * width, x1 = (q[1].x + 1) / 2 * width;
    const float y0 = (1 - q[0].y) / 2 * height, y1 = (1 - q[2].y) / 2 * height;
    const float tx = (px - x0) / (x1 - x0), ty = (py - y0) / (y1 - y0);
    return {q[0].taps[k][0] + tx * (q[1].taps[k][0] - q[0].taps[k][0]),
            q[0].taps[k][1] + ty * (q[2].taps[k][1] - q[0].taps[k][1])};
}

TEST(EffectsFrame, CopyQuadSamplesEveryTexelAtItsCentre) {
    struct Case {
        std::uint32_t width, height;
    } cases[] = {{640, 480}, {1280, 960}, {3, 5}, {1, 1}};
    for (const Case& c : cases) {
        const float w = static_cast<float>(c.width), h = static_cast<float>(c.height);
        const PostQuad q = postQuad(c.width, c.height, kNoOffsets);
        // First, last and an inner pixel: an offset error shows at all three, a scale error as a
        // difference between them. For 1 x 1 they are the same pixel.
        for (const auto [px, py] : {std::array<float, 2>{0, 0}, {w - 1, h - 1}, {std::floor(w / 2), std::floor(h / 3)}}) {
            for (std::size_t k = 0; k < 4; ++k) {
                const auto uv = sampleAt(q, k, px, py, w, h);
                EXPECT_NEAR(uv[0] * w, px + 0.5f, 1e-3f) << c.width << "x" << c.height << " pixel " << px;
                EXPECT_NEAR(uv[1] * h, py + 0.5f, 1e-3f) << c.width << "x" << c.height << " pixel " << py;
            }
        }
        // The quad is flat and unprojected.
        for (const PostVertex& v : q) {
            EXPECT_EQ(v.z, 0.0f);
            EXPECT_EQ(v.w, 1.0f);
        }
    }
}

TEST(EffectsFrame, DownSampleReadsTheCentresOfTheTwoByTwoBlockUnderEachHalfPixel) {
    const std::uint32_t sw = 640, sh = 480;
    const TargetSizes sizes = effectsTargetSizes(sw, sh);
    const PostQuad q = postQuad(sizes.halfWidth, sizes.halfHeight, downsampleTaps(sw, sh));
    for (const auto [px, py] : {std::array<float, 2>{0, 0}, {100, 37}, {319, 239}}) {
        // A set, so two taps on one texel leave it short of four. Pixel (100, 37) must gather
        // columns 200 and 201 in rows 74 and 75.
        std::set<std::pair<int, int>> texels;
        for (std::size_t k = 0; k < 4; ++k) {
            const auto uv = sampleAt(q, k, px, py, static_cast<float>(sizes.halfWidth), static_cast<float>(sizes.halfHeight));
            // In source texel coordinates (texel centres at whole numbers)
            // each tap sits on a centre, so nearest sampling reads exactly
            // that texel.
            const float sx = uv[0] * sw - 0.5f, sy = uv[1] * sh - 0.5f;
            EXPECT_NEAR(sx, std::round(sx), 1e-2f) << px << "," << py << " tap " << k;
            EXPECT_NEAR(sy, std::round(sy), 1e-2f) << px << "," << py << " tap " << k;
            const int tx = static_cast<int>(std::lround(sx)), ty = static_cast<int>(std::lround(sy));
            EXPECT_TRUE(tx == 2 * px || tx == 2 * px + 1) << px << " tap " << k << " at " << tx;
            EXPECT_TRUE(ty == 2 * py || ty == 2 * py + 1) << py << " tap " << k << " at " << ty;
            texels.insert({tx, ty});
        }
        EXPECT_EQ(texels.size(), 4u) << px << "," << py;  // all four texels of the block, once each
    }
}

TEST(EffectsFrame, BlurTapsStepAlongTheCornerOffsets) {
    // Four different values, so an offset put on the wrong side cannot pass. Tap 0 stays on the
    // corner and tap 3 moves by three steps, 0.03 on the left.
    const BlurSteps steps{0.01f, 0.02f, -0.03f, -0.04f};
    const PostQuad q = postQuad(320, 240, stepTaps(steps));
    for (std::size_t k = 0; k < 4; ++k) {
        const float f = static_cast<float>(k);
        // Top left, top right, bottom left, bottom right.
        EXPECT_FLOAT_EQ(q[0].taps[k][0], 0 + f * steps.left);
        EXPECT_FLOAT_EQ(q[0].taps[k][1], 0 + f * steps.top);
        EXPECT_FLOAT_EQ(q[1].taps[k][0], 1 + f * steps.right);
        EXPECT_FLOAT_EQ(q[1].taps[k][1], 0 + f * steps.top);
        EXPECT_FLOAT_EQ(q[2].taps[k][0], 0 + f * steps.left);
        EXPECT_FLOAT_EQ(q[2].taps[k][1], 1 + f * steps.bottom);
        EXPECT_FLOAT_EQ(q[3].taps[k][0], 1 + f * steps.right);
        EXPECT_FLOAT_EQ(q[3].taps[k][1], 1 + f * steps.bottom);
    }
}

TEST(EffectsFrame, StatisticsLineOncePerRaceSecond) {
    EffectsStatisticsClock clock;
    int lines = 0;
    for (int frame = 0; frame < 180; ++frame) lines += clock.advance(kDt) ? 1 : 0;
    EXPECT_EQ(lines, 3);
    EXPECT_FALSE(clock.advance(0));

    EffectsStatistics s;
    // 75.04 prints as 75.0: the line gives the speed with one decimal.
    s.eyeSpeed = 75.04f;
    s.strength = 0.5f;
    s.blendFactor = 191;
    s.state = blurStateText(blurOn(0.5f), false, false);
    s.particles = 12;
    s.particleGroups = 3;
    s.playerSlip = 4.3f;
    s.smoke = 0.5f;
    s.glowQuads = 8;
    s.blurPasses = 42;
    EXPECT_EQ(effectsStatisticsLine(s),
              "Effekte: Auge 75.0 m/s, Unschärfe t 0.500 Blendfaktor 191 (an), Partikel 12 in 3 Gruppen, "
              "Schlupf Spieler max 4.3 m/s, Qualm 0.50, Lichtschein 8 Vierecke, Unschärfe-Durchläufe 42");
    EXPECT_EQ(blurStateText(BlurParameters{}, false, false), "aus");
    // The second argument turns the plain on state into Schub, and the third overrides both.
    EXPECT_EQ(blurStateText(blurOn(0.65f), true, false), "Schub");
    EXPECT_EQ(blurStateText(blurOn(0.65f), true, true), "ohne Ziele");
}

}  // namespace
}  // namespace velk

/*
 * Works out the speed blur's numbers and geometry without touching a device. BlurState::parameters
 * turns the eye's movement into a velocity along the view axes, combines its speed with the boost
 * fade into a strength, and derives two step sets and a blend factor. The step sets become tap
 * offsets in stepTaps, and postQuad adds such offsets to the quad's texture coordinates. The last
 * eye position and the fade carry over between calls, so parameters has to be called once per
 * frame, in order.
 */
#include "engine/render/effects_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace velk {

namespace {

constexpr float kFadeEpsilon = 1.0f / 255.0f;
constexpr float kFadeUp = 0.2f;
constexpr float kFadeDown = 0.1f;
constexpr float kMaxStrength = 0.65f;

}  // namespace

TargetSizes effectsTargetSizes(std::uint32_t backBufferWidth, std::uint32_t backBufferHeight) {
    TargetSizes sizes;
    sizes.sceneWidth = std::max<std::uint32_t>(1, backBufferWidth);
    sizes.sceneHeight = std::max<std::uint32_t>(1, backBufferHeight);
    sizes.halfWidth = std::max<std::uint32_t>(1, sizes.sceneWidth / 2);
    sizes.halfHeight = std::max<std::uint32_t>(1, sizes.sceneHeight / 2);
    return sizes;
}

PostQuad postQuad(std::uint32_t targetWidth, std::uint32_t targetHeight, const TapOffsets& taps) {
    const float w = static_cast<float>(std::max<std::uint32_t>(1, targetWidth));
    const float h = static_cast<float>(std::max<std::uint32_t>(1, targetHeight));
    // Screen x = (clip x + 1) / 2 * w and screen y = (1 - clip y) / 2 * h; the
    // corners are at screen -0.5 and size - 0.5.
    const float left = -1 - 1 / w, right = 1 - 1 / w, top = 1 + 1 / h, bottom = -1 + 1 / h;
    PostQuad quad;
    for (std::size_t corner = 0; corner < 4; ++corner) {
        const bool isRight = corner % 2 == 1, isBottom = corner >= 2;
        PostVertex& v = quad[corner];
        v.x = isRight ? right : left;
        v.y = isBottom ? bottom : top;
        v.z = 0;
        v.w = 1;
        for (std::size_t k = 0; k < 4; ++k) {
            const BlurSteps& o = taps[k];
            // Interpolation from 0 to 1 over the shifted quad gives the first pixel u = 0.5 / w,
            // the centre of the first texel, before the tap's offset is added.
            v.taps[k] = {(isRight ? 1.0f : 0.0f) + (isRight ? o.right : o.left),
                         (isBottom ? 1.0f : 0.0f) + (isBottom ? o.bottom : o.top)};
        }
    }
    return quad;
}

TapOffsets downsampleTaps(std::uint32_t sourceWidth, std::uint32_t sourceHeight) {
    // Texel offsets of the four taps, the same at every corner: the centres
    // of the 2 x 2 source texels around the point a half-size pixel maps to.
    constexpr float kCorners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}};
    const float du = 1.0f / static_cast<float>(std::max<std::uint32_t>(1, sourceWidth));
    const float dv = 1.0f / static_cast<float>(std::max<std::uint32_t>(1, sourceHeight));
    TapOffsets taps;
    for (std::size_t k = 0; k < 4; ++k) {
        const float u = kCorners[k][0] * du, v = kCorners[k][1] * dv;
        // Equal offsets on opposite corners keep the shift constant over the quad. With a source
        // 1280 wide, the first half-size pixel maps to u = 1/1280, the edge between texels 0 and
        // 1, and the taps land on 0.5/1280 and 1.5/1280.
        taps[k] = {u, v, u, v};
    }
    return taps;
}

TapOffsets stepTaps(const BlurSteps& steps) {
    TapOffsets taps;
    for (std::size_t k = 0; k < 4; ++k) {
        const float f = static_cast<float>(k);
        taps[k] = {steps.left * f, steps.top * f, steps.right * f, steps.bottom * f};
    }
    return taps;
}

float blurSpeedShare(float eyeSpeed) {
    if (eyeSpeed <= 25.0f) return 0.0f;
    if (eyeSpeed >= 125.0f) return 1.0f;
    return (eyeSpeed - 25.0f) / 100.0f;
}

BlurParameters BlurState::parameters(const Vec3& eyePosition, const ViewAxes& axes, float dt, bool boost) {
    Vec3 velocity;
    if (dt > 0 && lastEye_) velocity = (eyePosition - *lastEye_) / dt;
    // Stored even when dt is zero, so the next velocity covers only the movement since this call.
    lastEye_ = eyePosition;
    const Vec3 view{dot(velocity, axes.right), dot(velocity, axes.up), dot(velocity, axes.forward)};
    const float speed = length(view);

    const float target = boost ? 1.0f : 0.0f;
    if (std::fabs(fade_ - target) > kFadeEpsilon) {
        // The fade moves per call, not by dt: five calls from 0 to 1, ten calls back. Boosting
        // again at 0.9 overshoots to 1.1, which the clamp below brings back to 1.
        fade_ = fade_ < target ? fade_ + kFadeUp : fade_ - kFadeDown;
    }
    // Steps of 0.1 and 0.2 do not land on 0 and 1 exactly in floats; the fade is
    // a weight and must stay within 0..1.
    if (std::fabs(fade_ - target) <= kFadeEpsilon) fade_ = target;
    fade_ = std::clamp(fade_, 0.0f, 1.0f);

    BlurParameters p;
    p.eyeSpeed = std::isfinite(speed) ? speed : 0.0f;
    // Without boost the cap is reached at 90 m/s, where the speed share is 0.65; with boost a fade
    // of 0.6 already gives 0.66 and is capped.
    p.strength = std::min(kMaxStrength, 1.1f * fade_ + blurSpeedShare(p.eyeSpeed));
    p.on = p.strength >= kFadeEpsilon;

    const float h = (0.5f * fade_ + 1.0f) * 0.00625f * p.strength;
    Vec3 unit;
    // The division is skipped for an eye at rest, which has no direction.
    if (p.eyeSpeed > 0.00001f) unit = view / p.eyeSpeed;
    const float scale = h * 1.2f;
    // Forward motion gives the left and right corners opposite offsets, so the taps run towards
    // the middle; sideways motion gives both the same offset and smears the picture in one
    // direction.
    p.first = {(unit.z + unit.x) * scale, (unit.z + unit.y) * scale, (unit.x - unit.z) * scale,
               (unit.y - unit.z) * scale};
    // The first pass samples at 0 to 3 steps and the second at 0, 4, 8 and 12, so together they
    // cover 16 evenly spaced positions, 0 to 15.
    p.second = {p.first.left * 4, p.first.top * 4, p.first.right * 4, p.first.bottom * 4};
    // At the capped strength of 0.65 this is 0.975 * 255, cut to 248, so a little of the sharp
    // scene remains.
    p.blendFactor = static_cast<std::uint32_t>(std::min(1.0f, 1.5f * p.strength) * 255.0f);
    return p;
}

std::string blurStateText(const BlurParameters& parameters, bool boost, bool noTargets) {
    if (noTargets) return "ohne Ziele";
    if (!parameters.on) return "aus";
    return boost ? "Schub" : "an";
}

std::string effectsStatisticsLine(const EffectsStatistics& s) {
    char line[512];
    std::snprintf(line, sizeof line,
                  "Effekte: Auge %.1f m/s, Unschärfe t %.3f Blendfaktor %u (%s), Partikel %u in %u Gruppen, "
                  "Schlupf Spieler max %.1f m/s, Qualm %.2f, Lichtschein %u Vierecke, Unschärfe-Durchläufe %d",
                  s.eyeSpeed, s.strength, s.blendFactor, s.state.c_str(), s.particles, s.particleGroups, s.playerSlip,
                  s.smoke, s.glowQuads, s.blurPasses);
    return line;
}

bool EffectsStatisticsClock::advance(float dt) {
    // Written as a negation so that a NaN dt is rejected too and cannot spoil the running sum.
    if (!(dt > 0)) return false;
    sinceLine_ += dt;
    // The small tolerance lets sixty steps of 1/60 count as a full second despite rounding.
    if (sinceLine_ + 1e-4f < 1.0f) return false;
    // The remainder is kept, so the rhythm does not drift; after a dt of 2.5 the next call is due
    // as well. The lower bound covers a sum that passed only through the tolerance.
    sinceLine_ = std::max(0.0f, sinceLine_ - 1.0f);
    return true;
}

}  // namespace velk

#pragma once
// The race's effects frame without the device: how strong the speed blur is for
// the eye's motion and the boost, how big its targets are, and what the
// once-a-second statistics line says. The Direct3D side only carries these out.
#include "engine/world/vec3.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace velk {

// Offsets of one blur step, in texture units of the half-size targets.
struct BlurSteps {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

struct BlurParameters {
    bool on = false;
    float strength = 0;       // g
    BlurSteps first;
    BlurSteps second;         // four times the first
    std::uint32_t blendFactor = 0;  // 0..255
    float eyeSpeed = 0;       // s, m/s
};

// The camera's axes in world space; the eye velocity is expressed along them.
struct ViewAxes {
    Vec3 right{1, 0, 0};
    Vec3 up{0, 0, 1};
    Vec3 forward{0, 1, 0};
};

struct TargetSizes {
    std::uint32_t sceneWidth = 0;
    std::uint32_t sceneHeight = 0;
    std::uint32_t halfWidth = 0;
    std::uint32_t halfHeight = 0;
};

// Half of each side, never below one pixel, so a minimised window's one-pixel
// back buffer still gives targets that can be made and sampled.
TargetSizes effectsTargetSizes(std::uint32_t backBufferWidth, std::uint32_t backBufferHeight);

// One vertex of the post program's full-target quad: the position already in
// clip space, then a texture coordinate for each of the four taps.
struct PostVertex {
    float x = 0, y = 0, z = 0, w = 1;
    std::array<std::array<float, 2>, 4> taps{};
};
// Top left, top right, bottom left, bottom right: a triangle strip.
using PostQuad = std::array<PostVertex, 4>;

// Where each of the four taps samples, as offsets at the quad's corners: a
// corner on the left takes `left`, on the top `top`, and so on.
using TapOffsets = std::array<BlurSteps, 4>;
using TapWeights = std::array<float, 4>;

inline constexpr TapWeights kQuarterTaps{0.25f, 0.25f, 0.25f, 0.25f};
// Copies and the final blend read tap 0 alone; whatever the other samplers
// hold adds nothing.
inline constexpr TapWeights kFirstTapOnly{1, 0, 0, 0};

// The quad that covers a target of the given size texel for texel: Direct3D 9
// puts pixel centres on whole screen positions, so the corners sit half a
// pixel up and left of the target's edges and a copy of a same-size texture
// samples every texel at its centre.
PostQuad postQuad(std::uint32_t targetWidth, std::uint32_t targetHeight, const TapOffsets& taps);

// The down-sample's taps: the centres of the 2 x 2 source texels around the
// point each half-size pixel maps to, so that four nearest samples average
// exactly the block the pixel covers.
TapOffsets downsampleTaps(std::uint32_t sourceWidth, std::uint32_t sourceHeight);
// A blur pass: tap k at k times the step set's corner offsets.
TapOffsets stepTaps(const BlurSteps& steps);
// All four taps on the corners themselves (copies).
inline constexpr TapOffsets kNoOffsets{};

// f(s): no blur up to 25 m/s, full blur from 125 m/s.
float blurSpeedShare(float eyeSpeed);

// The state the blur keeps from frame to frame.
class BlurState {
public:
    BlurParameters parameters(const Vec3& eyePosition, const ViewAxes& axes, float dt, bool boost);

    float fade() const { return fade_; }
    void countPass() { ++passes_; }
    int passes() const { return passes_; }

private:
    std::optional<Vec3> lastEye_;
    float fade_ = 0;  // e, always within 0..1
    int passes_ = 0;
};

struct EffectsStatistics {
    float eyeSpeed = 0;
    float strength = 0;
    std::uint32_t blendFactor = 0;
    std::string state;
    std::uint32_t particles = 0;
    std::uint32_t particleGroups = 0;
    float playerSlip = 0;
    float smoke = 0;
    std::uint32_t glowQuads = 0;
    int blurPasses = 0;
};

// "aus" without blur, "Schub" while boosting, "an" otherwise; "ohne Ziele"
// once the targets could not be made.
std::string blurStateText(const BlurParameters& parameters, bool boost, bool noTargets);

std::string effectsStatisticsLine(const EffectsStatistics& statistics);

// Counts race time and says when the statistics line is due (once per second).
class EffectsStatisticsClock {
public:
    bool advance(float dt);

private:
    float sinceLine_ = 0;
};

}  // namespace velk

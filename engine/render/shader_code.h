#pragma once
// The token streams of the world's shader programs and the race's post
// program (vertex and pixel shader of shader model 2), assembled from
// engine/render/shaders by scripts/shaders.
#include <array>
#include <cstddef>
#include <cstdint>

namespace velk {

inline constexpr std::size_t kWorldProgramCount = 5;

struct ShaderProgramCode {
    const std::uint32_t* vertex;
    std::size_t vertexTokens;
    const std::uint32_t* pixel;
    std::size_t pixelTokens;
};

// Programs 0 unlit, 1 mirror, 2 lamp, 3 lamp and mirror, 4 skinned.
const std::array<ShaderProgramCode, kWorldProgramCount>& worldProgramCode();

// The race's four-tap post program (its effects frame), and the same with a
// pixel side that reads tap 0 alone, for copies, and one that mixes taps 0
// and 1, for the last pass of a blurred frame.
const ShaderProgramCode& postProgramCode();
const ShaderProgramCode& postCopyProgramCode();
const ShaderProgramCode& postMixProgramCode();

}  // namespace velk

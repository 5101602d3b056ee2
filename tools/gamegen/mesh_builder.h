#pragma once
// Builds models for the demo city out of quads and triangles, one draw group
// per texture, in the 36-byte vertex format (position, normal, colour, uv).
#include "tools/gamegen/model_writer.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace velk::gamegen {

using V3 = std::array<float, 3>;
using UV = std::array<float, 2>;

// The world's programs double texel times vertex colour: 0x80 is neutral.
inline constexpr std::uint32_t kNeutral = 0xFF808080;

class MeshBuilder {
public:
    // A quad a, b, c, d (counter-clockwise seen from its front).
    void quad(std::uint32_t texture, const V3& a, const V3& b, const V3& c, const V3& d, const UV& uvA,
              const UV& uvB, const UV& uvC, const UV& uvD, std::uint32_t colour = kNeutral);
    void triangle(std::uint32_t texture, const V3& a, const V3& b, const V3& c, const UV& uvA, const UV& uvB,
                  const UV& uvC, std::uint32_t colour = kNeutral);
    // An axis-aligned box without a bottom; sides tile their texture every
    // `tile` units, the top takes `roofTexture`. Each face's colour is
    // shaded by its direction to a low evening sun, baked into the vertices.
    void box(std::uint32_t sideTexture, std::uint32_t roofTexture, const V3& minimum, const V3& maximum, float tile,
             std::uint32_t colour = kNeutral);

    bool empty() const { return groups_.empty(); }
    std::size_t vertexCount() const;
    ModelSpec build(const std::string& name) const;

private:
    struct Group {
        VertexBuilder vertices;
        std::vector<std::uint16_t> indices;
    };
    std::map<std::uint32_t, Group> groups_;  // by texture hash, so the output is the same every run
};

}  // namespace velk::gamegen

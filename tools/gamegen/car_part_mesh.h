#pragma once
// A mesh builder for car parts: every face is given with the direction it
// faces and is wound counter-clockwise as seen from there; painted faces take
// their texture coordinates from the car's skin layout.
#include "tools/gamegen/car_shape.h"
#include "tools/gamegen/mesh_builder.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velk::gamegen {

class PartMesh {
public:
    PartMesh(const CarShape& shape, std::uint32_t skinTexture) : shape_(shape), skin_(skinTexture) {}

    void quad(std::uint32_t texture, V3 a, V3 b, V3 c, V3 d, const V3& outward, UV uvA = {0, 1}, UV uvB = {1, 1},
              UV uvC = {1, 0}, UV uvD = {0, 0});
    // A painted quad (the skin texture, coordinates from the skin layout).
    void skinQuad(const V3& a, const V3& b, const V3& c, const V3& d, const V3& outward);
    void triangle(std::uint32_t texture, V3 a, V3 b, V3 c, const V3& outward, UV uvA, UV uvB, UV uvC);
    // A box without a bottom, every face with the whole texture.
    void box(std::uint32_t texture, const V3& minimum, const V3& maximum, bool painted = false);

    const CarShape& shape() const { return shape_; }
    std::uint32_t skin() const { return skin_; }
    bool empty() const { return builder_.empty(); }
    // The model with each group's material chosen by its texture.
    ModelSpec build(const std::string& name, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& materials) const;

private:
    const CarShape& shape_;
    std::uint32_t skin_;
    MeshBuilder builder_;
};

// Cross product and normal of a triangle, for the builders.
V3 faceNormal(const V3& a, const V3& b, const V3& c);

}  // namespace velk::gamegen

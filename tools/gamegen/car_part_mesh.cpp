/*
 * Turns faces with a stated outward direction into evenly wound quads and triangles for the mesh
 * builder. Boxes and painted faces end up in quad, which settles the winding; painted ones first
 * get their texture coordinates from the car shape. Once the faces are in, build makes the model
 * and gives its draw groups their materials by texture.
 */
#include "tools/gamegen/car_part_mesh.h"

#include <cmath>

namespace velk::gamegen {
namespace {

float dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

// Corners in one line give a zero vector instead of a division by zero; its dot product is 0,
// which the winding tests read as not reversed.
V3 faceNormal(const V3& a, const V3& b, const V3& c) {
    const V3 u{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    V3 n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const float l = std::sqrt(dot(n, n));
    if (l > 0) n = {n[0] / l, n[1] / l, n[2] / l};
    return n;
}

void PartMesh::quad(std::uint32_t texture, V3 a, V3 b, V3 c, V3 d, const V3& outward, UV uvA, UV uvB, UV uvC,
                    UV uvD) {
    // Turned round when the corners were given clockwise as seen from outside.
    if (dot(faceNormal(a, b, c), outward) < 0 || dot(faceNormal(a, c, d), outward) < 0) {
        // Gives the order a, d, c, b; the coordinates must move along with their corners.
        std::swap(b, d);
        std::swap(uvB, uvD);
    }
    builder_.quad(texture, a, b, c, d, uvA, uvB, uvC, uvD);
}

void PartMesh::skinQuad(const V3& a, const V3& b, const V3& c, const V3& d, const V3& outward) {
    const V3 n = faceNormal(a, b, c);
    const V3 facing = dot(n, outward) < 0 ? V3{-n[0], -n[1], -n[2]} : n;
    quad(skin_, a, b, c, d, outward, shape_.skinUv(a, facing), shape_.skinUv(b, facing), shape_.skinUv(c, facing),
         shape_.skinUv(d, facing));
}

void PartMesh::triangle(std::uint32_t texture, V3 a, V3 b, V3 c, const V3& outward, UV uvA, UV uvB, UV uvC) {
    if (dot(faceNormal(a, b, c), outward) < 0) {
        std::swap(b, c);
        std::swap(uvB, uvC);
    }
    builder_.triangle(texture, a, b, c, uvA, uvB, uvC);
}

void PartMesh::box(std::uint32_t texture, const V3& lo, const V3& hi, bool painted) {
    // The digits stand for x, y and z, 0 for low and 1 for high: p101 has high x, low y and high
    // z.
    const V3 p000{lo[0], lo[1], lo[2]}, p100{hi[0], lo[1], lo[2]}, p110{hi[0], hi[1], lo[2]}, p010{lo[0], hi[1], lo[2]};
    const V3 p001{lo[0], lo[1], hi[2]}, p101{hi[0], lo[1], hi[2]}, p111{hi[0], hi[1], hi[2]}, p011{lo[0], hi[1], hi[2]};
    const auto face = [&](const V3& a, const V3& b, const V3& c, const V3& d, const V3& out) {
        if (painted)
            skinQuad(a, b, c, d, out);
        else
            quad(texture, a, b, c, d, out);
    };
    face(p000, p100, p101, p001, {0, -1, 0});
    face(p100, p110, p111, p101, {1, 0, 0});
    face(p110, p010, p011, p111, {0, 1, 0});
    face(p010, p000, p001, p011, {-1, 0, 0});
    face(p001, p101, p111, p011, {0, 0, 1});
}

// A group whose texture has no pair keeps the slot it came with. Materials already listed are
// reused, so two textures with the same material share one slot.
ModelSpec PartMesh::build(const std::string& name,
                          const std::vector<std::pair<std::uint32_t, std::uint32_t>>& materials) const {
    ModelSpec model = builder_.build(name);
    for (DrawGroupSpec& group : model.groups) {
        const std::uint32_t texture = model.textureHashes[group.textureSlot];
        for (const auto& [textureHash, material] : materials) {
            if (textureHash != texture) continue;
            std::size_t slot = 0;
            while (slot < model.materialHashes.size() && model.materialHashes[slot] != material) ++slot;
            if (slot == model.materialHashes.size()) model.materialHashes.push_back(material);
            group.materialSlot = static_cast<std::uint8_t>(slot);
        }
    }
    return model;
}

}  // namespace velk::gamegen

/*
 * Gathers quads and triangles into one vertex and index list per texture, then joins the lists
 * into a single ModelSpec. Boxes are made of quads, and each face gets its own corners with one
 * flat normal, so neighbouring faces share no vertices. Indices count from the start of their
 * group until build shifts them past the vertices of the groups before it. build leaves the groups
 * untouched, so more faces can follow and it can run again.
 */
#include "tools/gamegen/mesh_builder.h"

#include "engine/data/name_hash.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace velk::gamegen {
namespace {

V3 sub(const V3& a, const V3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
// Cross product of b - a and c - a, so the winding decides the side: (0,0,0), (1,0,0), (0,1,0)
// gives (0,0,1). Corners on one line give a zero normal, kept as it is to avoid dividing by zero.
V3 unitNormal(const V3& a, const V3& b, const V3& c) {
    const V3 u = sub(b, a), v = sub(c, a);
    V3 n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (l > 0) n = {n[0] / l, n[1] / l, n[2] / l};
    return n;
}

// The colour of a face turned towards `n`: full towards the sun, 0.55 away.
std::uint32_t shaded(std::uint32_t colour, const V3& n) {
    // The direction has length 1, so with a unit normal the dot product is the cosine of the angle
    // to the sun; the max below stops faces turned away from going darker than 0.55.
    const float l[3] = {0.48f, 0.36f, 0.8f};
    const float lit = std::max(0.0f, n[0] * l[0] + n[1] * l[1] + n[2] * l[2]);
    const float f = 0.55f + 0.45f * lit;
    // Alpha passes through unshaded. For 0xFF808080 facing up, lit is 0.8 and f is 0.91, so each
    // channel goes from 128 to 116 and the result is 0xFF747474.
    std::uint32_t out = colour & 0xFF000000;
    for (int shift : {0, 8, 16}) {
        const auto c = static_cast<std::uint32_t>(static_cast<float>((colour >> shift) & 0xFF) * f);
        out |= std::min<std::uint32_t>(c, 255) << shift;
    }
    return out;
}

}  // namespace

// The normal comes from a, b and c alone, so d should lie in their plane.
void MeshBuilder::quad(std::uint32_t texture, const V3& a, const V3& b, const V3& c, const V3& d, const UV& uvA,
                       const UV& uvB, const UV& uvC, const UV& uvD, std::uint32_t colour) {
    Group& g = groups_[texture];
    // Checked before anything is added, so a refused face leaves no partial vertices behind.
    if (g.vertices.count + 4 > 65535) throw std::logic_error("model beyond 16-bit indices");
    const V3 n = unitNormal(a, b, c);
    const auto i0 = static_cast<std::uint16_t>(g.vertices.add(a, n, colour, uvA));
    const auto i1 = static_cast<std::uint16_t>(g.vertices.add(b, n, colour, uvB));
    const auto i2 = static_cast<std::uint16_t>(g.vertices.add(c, n, colour, uvC));
    const auto i3 = static_cast<std::uint16_t>(g.vertices.add(d, n, colour, uvD));
    // Both halves share the diagonal a-c and keep the quad's winding.
    g.indices.insert(g.indices.end(), {i0, i1, i2, i0, i2, i3});
}

void MeshBuilder::triangle(std::uint32_t texture, const V3& a, const V3& b, const V3& c, const UV& uvA,
                           const UV& uvB, const UV& uvC, std::uint32_t colour) {
    Group& g = groups_[texture];
    if (g.vertices.count + 3 > 65535) throw std::logic_error("model beyond 16-bit indices");
    const V3 n = unitNormal(a, b, c);
    const auto i0 = static_cast<std::uint16_t>(g.vertices.add(a, n, colour, uvA));
    const auto i1 = static_cast<std::uint16_t>(g.vertices.add(b, n, colour, uvB));
    const auto i2 = static_cast<std::uint16_t>(g.vertices.add(c, n, colour, uvC));
    g.indices.insert(g.indices.end(), {i0, i1, i2});
}

// The digits in the corner names stand for x, y and z, 0 at lo and 1 at hi. lo must be below hi on
// every axis, or faces turn inside out, and tile must not be zero. A wall 20 wide with tile 4 runs
// u from 0 to 5.
void MeshBuilder::box(std::uint32_t side, std::uint32_t roof, const V3& lo, const V3& hi, float tile,
                      std::uint32_t colour) {
    const float w = (hi[0] - lo[0]) / tile, d = (hi[1] - lo[1]) / tile, h = (hi[2] - lo[2]) / tile;
    const V3 p000{lo[0], lo[1], lo[2]}, p100{hi[0], lo[1], lo[2]}, p110{hi[0], hi[1], lo[2]}, p010{lo[0], hi[1], lo[2]};
    const V3 p001{lo[0], lo[1], hi[2]}, p101{hi[0], lo[1], hi[2]}, p111{hi[0], hi[1], hi[2]}, p011{lo[0], hi[1], hi[2]};
    // On the sides v is 0 at the top edge and h at the bottom. The normal given to shaded must
    // match the one quad derives from the corner order.
    quad(side, p000, p100, p101, p001, {0, h}, {w, h}, {w, 0}, {0, 0}, shaded(colour, {0, -1, 0}));  // facing -y
    quad(side, p100, p110, p111, p101, {0, h}, {d, h}, {d, 0}, {0, 0}, shaded(colour, {1, 0, 0}));  // +x
    quad(side, p110, p010, p011, p111, {0, h}, {w, h}, {w, 0}, {0, 0}, shaded(colour, {0, 1, 0}));  // +y
    quad(side, p010, p000, p001, p011, {0, h}, {d, h}, {d, 0}, {0, 0}, shaded(colour, {-1, 0, 0}));  // -x
    quad(roof, p001, p101, p111, p011, {0, 0}, {w, 0}, {w, d}, {0, d}, shaded(colour, {0, 0, 1}));
}

std::size_t MeshBuilder::vertexCount() const {
    std::size_t n = 0;
    for (const auto& [texture, g] : groups_) n += g.vertices.count;
    return n;
}

ModelSpec MeshBuilder::build(const std::string& name) const {
    ModelSpec m;
    m.name = name;
    m.nameHash = nameHash(name);
    VertexBuilder all;
    for (const auto& [texture, g] : groups_) {
        // Each group fits on its own, but the joined model shares one 16-bit index range, so the
        // sum is checked again.
        if (all.count + g.vertices.count > 65535) throw std::logic_error("model beyond 16-bit indices: " + name);
        DrawGroupSpec group;
        group.firstIndex = static_cast<std::uint32_t>(m.indices.size());
        group.indexCount = static_cast<std::uint32_t>(g.indices.size());
        group.textureSlot = static_cast<std::uint8_t>(m.textureHashes.size());
        m.textureHashes.push_back(texture);
        // With 4 vertices already placed, a group's indices 0, 1, 2 become 4, 5, 6. all.count may
        // grow only after this loop.
        for (std::uint16_t i : g.indices) m.indices.push_back(static_cast<std::uint16_t>(i + all.count));
        all.bytes.insert(all.bytes.end(), g.vertices.bytes.begin(), g.vertices.bytes.end());
        all.count += g.vertices.count;
        m.groups.push_back(group);
    }
    // Slots are cut to one byte inside the loop, but a model with too many textures throws here
    // before it can be returned.
    if (m.textureHashes.size() > 255) throw std::logic_error("more than 255 textures in " + name);
    m.vertexCount = all.count;
    m.vertices = std::move(all.bytes);
    return m;
}

}  // namespace velk::gamegen

#pragma once
// What drawing a package needs of the device: textured, coloured quads in
// screen pixels, each a fan of four corners with its own texture. Direct3D
// implements it; tests record the quads.
#include <array>
#include <cstdint>
#include <utility>

namespace velk::frontend {

struct QuadVertex {
    float x = 0, y = 0;       // back-buffer pixels
    std::uint32_t colour = 0;  // alpha, red, green, blue bytes
    float u = 0, v = 0;
};

struct Quad {
    std::uint32_t texture = 0;  // hash in the texture set; 0 = its default entry
    // Top left, top right, bottom right, bottom left of the object.
    std::array<QuadVertex, 4> corners{};
};

// The texture set as the drawing sees it.
class QuadTextures {
public:
    virtual ~QuadTextures() = default;
    virtual bool contains(std::uint32_t hash) const = 0;
    // Width and height of the texture drawn for `hash` (the fallback's when
    // the set lacks it).
    virtual std::pair<std::uint32_t, std::uint32_t> size(std::uint32_t hash) const = 0;
};

class QuadDevice {
public:
    virtual ~QuadDevice() = default;
    // The states of a frame's quads, and the defaults restored afterwards.
    virtual void beginQuads() = 0;
    virtual void drawQuad(const Quad& quad) = 0;
    virtual void endQuads() = 0;
};

}  // namespace velk::frontend

#pragma once
// What the world renderer asks of the device, one call per state change, so
// that the renderer's choices run and are counted without Direct3D.
#include "engine/render/model.h"
#include "engine/world/mat4.h"

#include <array>
#include <cstdint>

namespace velk {

enum class BlendMode : std::uint8_t { none, normal, additive };

struct QuadVertex {
    float x = 0, y = 0, z = 0;
    std::uint32_t colour = 0xFFFFFFFF;
    float u = 0, v = 0;
};

class WorldDevice {
public:
    virtual ~WorldDevice() = default;

    // The fixed-function view and projection (the cars' hooks draw with them).
    virtual void setViewProjection(const Mat4& view, const Mat4& projection) = 0;
    // Shaders of the program and its samplers: program 1 and 3 take the
    // mirror texture (when `mirror`), 2 and 3 the cone and the ramp.
    virtual void setProgram(int program, bool mirror) = 0;
    // `count` four-float registers from `first`.
    virtual void setVertexConstants(std::uint32_t first, const float* values, std::uint32_t count) = 0;
    virtual void setPixelConstants(std::uint32_t first, const float* values, std::uint32_t count) = 0;
    // Buffers of the mesh and the vertex declaration for its vertex size.
    virtual void bindMesh(std::int32_t mesh, std::uint32_t vertexSize) = 0;
    virtual void setAlpha(bool alphaTest, BlendMode blend) = 0;
    virtual bool hasTexture(std::uint32_t hash) const = 0;
    virtual void setSurfaceTexture(std::uint32_t hash) = 0;
    virtual void drawGroup(std::int32_t mesh, const DrawGroup& group) = 0;
    virtual void drawQuad(const std::array<QuadVertex, 4>& quad) = 0;  // a fan, 24-byte vertices
    virtual void setDepth(bool test, bool write) = 0;
    // Culling off and the alpha function greater-or-equal.
    virtual void setPassDefaults() = 0;
    // Makes the 320 x 240 reflection target on first use, sets and clears it;
    // false when it cannot be made.
    virtual bool beginReflection() = 0;
    // Restores the frame's target; the reflection becomes the mirror texture.
    virtual void endReflection() = 0;
    virtual void releaseTargets() = 0;
    // Shaders unset, stages 1..3 empty and wrapping, depth on, blending and
    // alpha test off, alpha reference 64.
    virtual void resetState() = 0;
};

}  // namespace velk

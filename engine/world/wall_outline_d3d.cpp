/*
 * Draws the parts of a wall outline near a point as coloured lines without texture. The chosen
 * segments become vertex pairs, the device is set up for plain vertex colours, and the lines go
 * out in batches.
 */
#include "engine/world/wall_outline_d3d.h"

#include <algorithm>

namespace velk {
namespace {

// The layout must match the FVF set below: three position floats, then the diffuse colour.
struct LineVertex {
    float x, y, z;
    DWORD colour;
};

}  // namespace

void drawWallOutline(IDirect3DDevice9* device, const std::vector<OutlineSegment>& outline, float x, float y,
                     float radius) {
    const std::vector<OutlineSegment> nearby = outlineNear(outline, x, y, radius);
    if (nearby.empty()) return;
    std::vector<LineVertex> vertices;
    vertices.reserve(nearby.size() * 2);
    for (const OutlineSegment& s : nearby) {
        vertices.push_back({s.from.position.x, s.from.position.y, s.from.position.z, s.from.colour});
        vertices.push_back({s.to.position.x, s.to.position.y, s.to.position.z, s.to.colour});
    }
    // The segment positions go to the device unchanged, so the world transform must not move them.
    D3DMATRIX identity{};
    identity._11 = identity._22 = identity._33 = identity._44 = 1;
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    // The device takes at most this many primitives per call on some drivers.
    constexpr std::size_t kChunk = 30000;
    // The count is in lines, but the array holds two vertices for each, hence first * 2. 70000
    // segments go out as 30000, 30000 and 10000.
    for (std::size_t first = 0; first < nearby.size(); first += kChunk) {
        const std::size_t count = std::min(kChunk, nearby.size() - first);
        device->DrawPrimitiveUP(D3DPT_LINELIST, static_cast<UINT>(count), &vertices[first * 2], sizeof(LineVertex));
    }
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
}

}  // namespace velk

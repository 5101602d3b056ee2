/*
 * Draws flat textured quads through the Direct3D 9 fixed-function pipeline and reads texture sizes
 * from the same texture store. A batch runs beginQuads, then the drawQuad calls, then endQuads:
 * the first sets the device state that drawQuad relies on but does not set itself, and the last
 * puts part of it back. The texture is looked up by hash for each quad.
 */
#include "engine/frontend/d3d_quad_device.h"

namespace velk::frontend {
namespace {

// The member order has to follow kScreenVertexFormat: position with rhw, diffuse colour, one pair
// of texture coordinates. Direct3D reads the bytes by that layout, so a moved member would garble
// the vertices.
struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
constexpr DWORD kScreenVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

}  // namespace

std::pair<std::uint32_t, std::uint32_t> StoreTextures::size(std::uint32_t hash) const {
    IDirect3DTexture9* texture = store_.find(hash);
    D3DSURFACE_DESC desc{};
    // An unknown hash or a failed query counts as 1 by 1, so the fallback can still serve as a
    // divisor.
    if (!texture || FAILED(texture->GetLevelDesc(0, &desc))) return {1, 1};
    return {desc.Width, desc.Height};
}

void D3DQuadDevice::beginQuads() {
    IDirect3DDevice9* d = device_;
    d->SetVertexShader(nullptr);
    d->SetPixelShader(nullptr);
    d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_FOGENABLE, FALSE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    d->SetFVF(kScreenVertexFormat);
}

void D3DQuadDevice::drawQuad(const Quad& quad) {
    ScreenVertex vertices[4];
    for (std::size_t k = 0; k < 4; ++k) {
        const QuadVertex& c = quad.corners[k];
        vertices[k] = {c.x, c.y, 0.0f, 1.0f, c.colour, c.u, c.v};
    }
    device_->SetTexture(0, store_.find(quad.texture));
    // The fan makes the triangles 0-1-2 and 0-2-3, so the corners must run round the outline. The
    // vertices are consumed during the call, which is why a local array is enough.
    device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, vertices, sizeof(ScreenVertex));
}

void D3DQuadDevice::endQuads() {
    IDirect3DDevice9* d = device_;
    d->SetTexture(0, nullptr);
    // These are fixed values, not the ones that held before beginQuads; lighting, fog, filters and
    // the vertex format stay as beginQuads set them.
    d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
}

}  // namespace velk::frontend

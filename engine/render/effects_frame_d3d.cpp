#include "engine/render/effects_frame_d3d.h"

#include "common/log.h"

namespace velk {

namespace {

struct QuadVertex {
    float x, y, z, rhw;
    float u, v;
};
constexpr DWORD kQuadFvf = D3DFVF_XYZRHW | D3DFVF_TEX1;

// Weight of each of the four taps of a blur pass, as the texture factor.
constexpr DWORD kQuarter = 0x40404040;

}  // namespace

bool EffectsFrame::makeTargets(std::uint32_t width, std::uint32_t height) {
    releaseTargets();
    sizes_ = effectsTargetSizes(width, height);
    auto make = [&](std::uint32_t w, std::uint32_t h, ComPtr<IDirect3DTexture9>& texture,
                    ComPtr<IDirect3DSurface9>& surface) {
        return SUCCEEDED(device_->CreateTexture(w, h, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                                texture.put(), nullptr)) &&
               SUCCEEDED(texture->GetSurfaceLevel(0, surface.put()));
    };
    if (!make(sizes_.sceneWidth, sizes_.sceneHeight, scene_, sceneSurface_) ||
        !make(sizes_.halfWidth, sizes_.halfHeight, half_[0], halfSurface_[0]) ||
        !make(sizes_.halfWidth, sizes_.halfHeight, half_[1], halfSurface_[1])) {
        releaseTargets();
        logLine("Effekte: Render-Targets nicht anlegbar, zeichne ohne Nachbearbeitung");
        noTargets_ = true;
        return false;
    }
    logLine("Effekte: Szenenziel %ux%u, Unschärfeziele %ux%u (A8R8G8B8)", sizes_.sceneWidth, sizes_.sceneHeight,
            sizes_.halfWidth, sizes_.halfHeight);
    return true;
}

void EffectsFrame::releaseTargets() {
    // A reference held on the back buffer would make the reset fail.
    kept_.reset();
    active_ = false;
    for (auto& surface : halfSurface_) surface.reset();
    for (auto& texture : half_) texture.reset();
    sceneSurface_.reset();
    scene_.reset();
}

bool EffectsFrame::begin(std::uint32_t clearColour) {
    active_ = false;
    if (noTargets_) return false;
    if (device_->TestCooperativeLevel() == D3DERR_DEVICENOTRESET) {
        releaseTargets();
        return false;
    }
    ComPtr<IDirect3DSurface9> current;
    if (FAILED(device_->GetRenderTarget(0, current.put()))) return false;
    D3DSURFACE_DESC desc{};
    current->GetDesc(&desc);
    const TargetSizes wanted = effectsTargetSizes(desc.Width, desc.Height);
    if (!scene_ || wanted.sceneWidth != sizes_.sceneWidth || wanted.sceneHeight != sizes_.sceneHeight) {
        if (!makeTargets(desc.Width, desc.Height)) return false;
    }
    kept_ = std::move(current);
    device_->SetRenderTarget(0, sceneSurface_.get());
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clearColour, 1.0f, 0);
    active_ = true;
    return true;
}

void EffectsFrame::drawQuad(IDirect3DTexture9* source, IDirect3DSurface9* target, std::uint32_t width,
                            std::uint32_t height, const BlurSteps& offsets) {
    device_->SetRenderTarget(0, target);
    device_->SetTexture(0, source);
    const float w = static_cast<float>(width) - 0.5f, h = static_cast<float>(height) - 0.5f;
    const QuadVertex quad[4] = {
        {-0.5f, -0.5f, 0, 1, 0 + offsets.left, 0 + offsets.top},
        {w, -0.5f, 0, 1, 1 + offsets.right, 0 + offsets.top},
        {-0.5f, h, 0, 1, 0 + offsets.left, 1 + offsets.bottom},
        {w, h, 0, 1, 1 + offsets.right, 1 + offsets.bottom},
    };
    device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(QuadVertex));
}

namespace {

// The fixed pipeline as a texture copy scaled by the texture factor on stage 0
// only, so nothing left bound on the other stages reaches the picture.
void copyStates(IDirect3DDevice9* device) {
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetFVF(kQuadFvf);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    for (DWORD stage = 1; stage < 4; ++stage) device->SetTexture(stage, nullptr);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
}

}  // namespace

void EffectsFrame::blur(const BlurParameters& parameters) {
    if (!active_ || !parameters.on) return;
    ComPtr<IDirect3DStateBlock9> saved;
    if (FAILED(device_->CreateStateBlock(D3DSBT_ALL, saved.put()))) return;
    copyStates(device_);

    // Down-sample: the filtered copy averages the four texels under each pixel.
    device_->StretchRect(sceneSurface_.get(), nullptr, halfSurface_[0].get(), nullptr, D3DTEXF_LINEAR);

    // Two passes of four taps spread along the eye's motion, summed at a quarter each.
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device_->SetRenderState(D3DRS_TEXTUREFACTOR, kQuarter);
    const BlurSteps* steps[2] = {&parameters.first, &parameters.second};
    for (int pass = 0; pass < 2; ++pass) {
        IDirect3DSurface9* target = halfSurface_[1 - pass].get();
        device_->SetRenderTarget(0, target);
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        for (int k = 0; k < 4; ++k) {
            const BlurSteps& s = *steps[pass];
            const float f = static_cast<float>(k);
            drawQuad(half_[pass].get(), target, sizes_.halfWidth, sizes_.halfHeight,
                     {s.left * f, s.top * f, s.right * f, s.bottom * f});
        }
    }

    // The blurred picture over the scene by the blend factor.
    device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
    device_->SetRenderState(D3DRS_BLENDFACTOR, parameters.blendFactor * 0x01010101u);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_BLENDFACTOR);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVBLENDFACTOR);
    drawQuad(half_[0].get(), sceneSurface_.get(), sizes_.sceneWidth, sizes_.sceneHeight, {});
    state_.countPass();

    device_->SetTexture(0, nullptr);
    saved->Apply();
}

void EffectsFrame::end() {
    if (!active_) return;
    active_ = false;
    ComPtr<IDirect3DStateBlock9> saved;
    const bool restore = SUCCEEDED(device_->CreateStateBlock(D3DSBT_ALL, saved.put()));
    copyStates(device_);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
    drawQuad(scene_.get(), kept_.get(), sizes_.sceneWidth, sizes_.sceneHeight, {});
    device_->SetTexture(0, nullptr);
    if (restore) saved->Apply();
    device_->SetRenderTarget(0, kept_.get());
    kept_.reset();
}

std::string EffectsFrame::statisticsLine(const BlurParameters& parameters, bool boost, float playerSlip) const {
    EffectsStatistics s;
    s.eyeSpeed = parameters.eyeSpeed;
    s.strength = parameters.strength;
    s.blendFactor = parameters.blendFactor;
    s.state = blurStateText(parameters, boost, noTargets_);
    s.playerSlip = playerSlip;
    s.blurPasses = state_.passes();
    return effectsStatisticsLine(s);
}

}  // namespace velk

#include "engine/render/effects_frame_d3d.h"

#include "common/log.h"
#include "engine/render/shader_code.h"

#include <cstddef>

namespace velk {

namespace {

// The post program's vertex: clip-space position, then four tap coordinates.
static_assert(sizeof(PostVertex) == 48);
constexpr D3DVERTEXELEMENT9 kPostDeclaration[] = {
    {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 16, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
    {0, 32, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 2},
    {0, 40, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 3},
    D3DDECL_END()};

constexpr DWORD kTaps = 4;

}  // namespace

bool EffectsFrame::makeProgram() {
    if (vertexShader_ && pixelShader_ && copyShader_ && mixShader_ && declaration_) return true;
    const ShaderProgramCode& code = postProgramCode();
    const ShaderProgramCode& copy = postCopyProgramCode();
    const ShaderProgramCode& mix = postMixProgramCode();
    return SUCCEEDED(device_->CreateVertexShader(reinterpret_cast<const DWORD*>(code.vertex), vertexShader_.put())) &&
           SUCCEEDED(device_->CreatePixelShader(reinterpret_cast<const DWORD*>(code.pixel), pixelShader_.put())) &&
           SUCCEEDED(device_->CreatePixelShader(reinterpret_cast<const DWORD*>(copy.pixel), copyShader_.put())) &&
           SUCCEEDED(device_->CreatePixelShader(reinterpret_cast<const DWORD*>(mix.pixel), mixShader_.put())) &&
           SUCCEEDED(device_->CreateVertexDeclaration(kPostDeclaration, declaration_.put()));
}

bool EffectsFrame::makeTargets(std::uint32_t width, std::uint32_t height) {
    releaseTargets();
    sizes_ = effectsTargetSizes(width, height);
    auto make = [&](std::uint32_t w, std::uint32_t h, ComPtr<IDirect3DTexture9>& texture,
                    ComPtr<IDirect3DSurface9>& surface) {
        return SUCCEEDED(device_->CreateTexture(w, h, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                                texture.put(), nullptr)) &&
               SUCCEEDED(texture->GetSurfaceLevel(0, surface.put()));
    };
    // Without the program the targets could not be used either: the race
    // draws straight into the back buffer just the same.
    if (!makeProgram() || !make(sizes_.sceneWidth, sizes_.sceneHeight, scene_, sceneSurface_) ||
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
    pendingBlend_ = 0;
    for (auto& surface : halfSurface_) surface.reset();
    for (auto& texture : half_) texture.reset();
    sceneSurface_.reset();
    scene_.reset();
}

bool EffectsFrame::begin(std::uint32_t clearColour) {
    active_ = false;
    pendingBlend_ = 0;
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

// The post program over whole targets: no depth, no culling, no fixed-function
// extras, clamped linear sampling on all four samplers.
void EffectsFrame::postStates() {
    device_->SetVertexShader(vertexShader_.get());
    device_->SetVertexDeclaration(declaration_.get());
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device_->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    device_->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
    device_->SetRenderState(D3DRS_SRGBWRITEENABLE, FALSE);
    device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    for (DWORD stage = 0; stage < kTaps; ++stage) {
        device_->SetSamplerState(stage, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        device_->SetSamplerState(stage, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        device_->SetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device_->SetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        device_->SetSamplerState(stage, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
        device_->SetSamplerState(stage, D3DSAMP_SRGBTEXTURE, FALSE);
    }
}

// Nearest sampling reads one texel where the filter reads four, which a
// software rasteriser feels.
void EffectsFrame::filter(DWORD firstStage, DWORD endStage, D3DTEXTUREFILTERTYPE type) {
    for (DWORD stage = firstStage; stage < endStage; ++stage) {
        device_->SetSamplerState(stage, D3DSAMP_MINFILTER, type);
        device_->SetSamplerState(stage, D3DSAMP_MAGFILTER, type);
    }
}

void EffectsFrame::pass(IDirect3DPixelShader9* program, const Sources& sources, IDirect3DSurface9* target,
                        std::uint32_t width, std::uint32_t height, const TapOffsets& taps,
                        const TapWeights& weights) {
    device_->SetRenderTarget(0, target);
    device_->SetPixelShader(program);
    for (DWORD stage = 0; stage < kTaps; ++stage) device_->SetTexture(stage, sources[stage]);
    device_->SetPixelShaderConstantF(0, weights.data(), 1);
    const PostQuad quad = postQuad(width, height, taps);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.data(), sizeof(PostVertex));
}

void EffectsFrame::blur(const BlurParameters& parameters) {
    if (!active_ || !parameters.on) return;
    ComPtr<IDirect3DStateBlock9> saved;
    if (FAILED(device_->CreateStateBlock(D3DSBT_ALL, saved.put()))) return;
    postStates();

    // Down-sample, then two passes spreading four taps along the eye's motion.
    // Every tap samples nearest: the down-sample's taps sit on texel centres,
    // and a step tap moved to the nearest half-size texel shifts the smear by
    // at most one texel, which the mix's filtered enlargement smooths away. A
    // software rasteriser spends about as much on filtered step taps as on
    // the rest of the blur.
    filter(0, kTaps, D3DTEXF_POINT);
    IDirect3DTexture9* scene = scene_.get();
    IDirect3DTexture9* first = half_[0].get();
    IDirect3DTexture9* second = half_[1].get();
    pass(pixelShader_.get(), {scene, scene, scene, scene}, halfSurface_[0].get(), sizes_.halfWidth,
         sizes_.halfHeight, downsampleTaps(sizes_.sceneWidth, sizes_.sceneHeight), kQuarterTaps);
    pass(pixelShader_.get(), {first, first, first, first}, halfSurface_[1].get(), sizes_.halfWidth,
         sizes_.halfHeight, stepTaps(parameters.first), kQuarterTaps);
    pass(pixelShader_.get(), {second, second, second, second}, halfSurface_[0].get(), sizes_.halfWidth,
         sizes_.halfHeight, stepTaps(parameters.second), kQuarterTaps);

    // The blurred picture goes over the scene by the blend factor on its way
    // to the back buffer (see end): blending it into the scene target first
    // would cost a whole extra full-size pass, the dearest of the blur.
    pendingBlend_ = parameters.blendFactor;
    state_.countPass();

    for (DWORD stage = 0; stage < kTaps; ++stage) device_->SetTexture(stage, nullptr);
    saved->Apply();
}

void EffectsFrame::end() {
    if (!active_) return;
    active_ = false;
    ComPtr<IDirect3DStateBlock9> saved;
    const bool restore = SUCCEEDED(device_->CreateStateBlock(D3DSBT_ALL, saved.put()));
    postStates();
    // The scene is read one texel per pixel, centre on centre; the half-size
    // picture is enlarged with the filter.
    filter(0, 1, D3DTEXF_POINT);
    IDirect3DTexture9* scene = scene_.get();
    if (pendingBlend_ > 0) {
        // Source blend by the factor, destination by its inverse, in the pass
        // that copies the scene out.
        const float factor = static_cast<float>(pendingBlend_) / 255.0f;
        pass(mixShader_.get(), {scene, half_[0].get(), nullptr, nullptr}, kept_.get(), sizes_.sceneWidth,
             sizes_.sceneHeight, kNoOffsets, {1.0f - factor, factor, 0.0f, 0.0f});
        pendingBlend_ = 0;
    } else {
        pass(copyShader_.get(), {scene, nullptr, nullptr, nullptr}, kept_.get(), sizes_.sceneWidth,
             sizes_.sceneHeight, kNoOffsets, kFirstTapOnly);
    }
    for (DWORD stage = 0; stage < kTaps; ++stage) device_->SetTexture(stage, nullptr);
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

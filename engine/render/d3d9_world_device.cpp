/*
 * Carries out the world renderer's drawing commands on Direct3D 9 with shader programs, and
 * renders into two kinds of off-screen target: a flat reflection and an environment cube map. A
 * pass picks a program, binds a mesh and textures and draws groups; resetState then returns to the
 * fixed pipeline. The reflection is drawn between beginReflection and endReflection, after which
 * mirror_ points to it and setProgram can bind it. Both targets save the previous target, depth
 * surface and viewport on begin and restore them on end, so each successful begin needs its end
 * before the next one.
 */
#include "engine/render/d3d9_world_device.h"

#include "engine/render/d3d9_device.h"
#include "engine/render/shader_code.h"
#include "engine/render/world_renderer.h"

#include <cstring>
#include <stdexcept>

namespace velk {
namespace {

// 24 bytes per vertex: position 12, colour 4, texture coordinates 8. QuadVertex is drawn with it
// too.
constexpr D3DVERTEXELEMENT9 kDeclarationA[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    {0, 16, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END()};
// 60 bytes per vertex; the last element starts at 48 and takes 12.
constexpr D3DVERTEXELEMENT9 kDeclarationB[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    {0, 28, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 36, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDWEIGHT, 0},
    {0, 48, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDINDICES, 0},
    D3DDECL_END()};
// 36 bytes per vertex. Bytes 12 to 23 are skipped, so no shader input comes from them.
constexpr D3DVERTEXELEMENT9 kDeclarationC[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 24, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    {0, 28, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END()};

constexpr UINT kReflectionWidth = 320, kReflectionHeight = 240;

void sampler(IDirect3DDevice9* d, DWORD stage, DWORD address) {
    d->SetSamplerState(stage, D3DSAMP_ADDRESSU, address);
    d->SetSamplerState(stage, D3DSAMP_ADDRESSV, address);
    d->SetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(stage, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
}

}  // namespace

// Creates what survives a device reset: shaders, declarations and the managed ramp texture. The
// default-pool reflection targets wait for beginReflection. A throw releases the objects already
// made, because their owning members are destroyed.
D3D9WorldDevice::D3D9WorldDevice(IDirect3DDevice9* device, D3DTrackAssets& assets) : device_(device), assets_(assets) {
    const auto& code = worldProgramCode();
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (FAILED(device_->CreateVertexShader(reinterpret_cast<const DWORD*>(code[i].vertex), vertexShaders_[i].put())))
            throw std::runtime_error("CreateVertexShader fehlgeschlagen (Shader Model 2 vorhanden?)");
        if (FAILED(device_->CreatePixelShader(reinterpret_cast<const DWORD*>(code[i].pixel), pixelShaders_[i].put())))
            throw std::runtime_error("CreatePixelShader fehlgeschlagen (Shader Model 2 vorhanden?)");
    }
    if (FAILED(device_->CreateVertexDeclaration(kDeclarationA, declarationA_.put())) ||
        FAILED(device_->CreateVertexDeclaration(kDeclarationB, declarationB_.put())) ||
        FAILED(device_->CreateVertexDeclaration(kDeclarationC, declarationC_.put())))
        throw std::runtime_error("Vertexdeklaration der Welt nicht anlegbar");
    if (FAILED(device_->CreateTexture(64, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, ramp_.put(), nullptr)))
        throw std::runtime_error("Scheinwerfer-Rampe nicht anlegbar");
    D3DLOCKED_RECT locked{};
    if (FAILED(ramp_->LockRect(0, &locked, nullptr, 0))) throw std::runtime_error("Scheinwerfer-Rampe nicht sperrbar");
    const auto ramp = headlightRamp();
    // The texture is a single row, so the copy needs no regard for the pitch.
    std::memcpy(locked.pBits, ramp.data(), sizeof ramp);
    ramp_->UnlockRect(0);
}

// Picks the layout by vertex size alone: 60 gives B, 36 gives C, and every other size, such as 24,
// gives A. A new vertex format of a size already used would be read with the wrong layout.
IDirect3DVertexDeclaration9* D3D9WorldDevice::declarationFor(std::uint32_t vertexSize) const {
    return vertexSize == 60 ? declarationB_.get() : vertexSize == 36 ? declarationC_.get() : declarationA_.get();
}

void D3D9WorldDevice::setViewProjection(const Mat4& view, const Mat4& projection) {
    velk::setViewProjection(device_, view, projection);
}

void D3D9WorldDevice::setProgram(int program, bool mirror) {
    // A negative number becomes a huge index, so at() throws for it just as for one past the end.
    const auto i = static_cast<std::size_t>(program);
    device_->SetVertexShader(vertexShaders_.at(i).get());
    device_->SetPixelShader(pixelShaders_.at(i).get());
    sampler(device_, 0, D3DTADDRESS_WRAP);
    // Null until endReflection has run, even when the caller asks for the mirror.
    IDirect3DTexture9* mirrorTexture = mirror ? mirror_ : nullptr;
    // Stage 1 serves different textures in different programs, so its addressing is set again on
    // each change. Other programs leave stages 1 to 3 as they were.
    if (program == 1) {
        device_->SetTexture(1, mirrorTexture);
        sampler(device_, 1, D3DTADDRESS_WRAP);
    } else if (program == 2 || program == 3) {
        device_->SetTexture(1, assets_.textures().find(kConeTextureHash));
        // Clamping repeats the edge texel outside the 0 to 1 range instead of tiling the image.
        sampler(device_, 1, D3DTADDRESS_CLAMP);
        device_->SetTexture(2, ramp_.get());
        sampler(device_, 2, D3DTADDRESS_CLAMP);
        if (program == 3) {
            device_->SetTexture(3, mirrorTexture);
            sampler(device_, 3, D3DTADDRESS_WRAP);
        }
    }
}

// first and count are in registers of four floats: count 4 reads 16 values. The same holds for the
// pixel constants.
void D3D9WorldDevice::setVertexConstants(std::uint32_t first, const float* values, std::uint32_t count) {
    device_->SetVertexShaderConstantF(first, values, count);
}

void D3D9WorldDevice::setPixelConstants(std::uint32_t first, const float* values, std::uint32_t count) {
    device_->SetPixelShaderConstantF(first, values, count);
}

void D3D9WorldDevice::bindMesh(std::int32_t mesh, std::uint32_t vertexSize) {
    assets_.mesh(mesh).bind(device_);
    // Has to match the stride of the mesh just bound, since the declaration decides where each
    // attribute is read.
    device_->SetVertexDeclaration(declarationFor(vertexSize));
}

void D3D9WorldDevice::setAlpha(bool alphaTest, BlendMode blend) {
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, alphaTest);
    // With the comparison from setPassDefaults, alpha 170 passes and 169 is dropped. resetState
    // puts the frame's 64 back.
    device_->SetRenderState(D3DRS_ALPHAREF, 170);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, blend != BlendMode::none);
    if (blend != BlendMode::none) {
        device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        // With source 200, alpha 0.25 and background 100, additive gives 50 + 100 = 150, ordinary
        // blending 50 + 75 = 125.
        device_->SetRenderState(D3DRS_DESTBLEND, blend == BlendMode::additive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
    }
}

bool D3D9WorldDevice::hasTexture(std::uint32_t hash) const { return assets_.textures().contains(hash); }

void D3D9WorldDevice::setSurfaceTexture(std::uint32_t hash) { device_->SetTexture(0, assets_.textures().find(hash)); }

void D3D9WorldDevice::drawGroup(std::int32_t mesh, const DrawGroup& group) { assets_.mesh(mesh).drawGroup(device_, group); }

// Replaces the declaration, and DrawPrimitiveUP clears vertex stream 0, so bindMesh must be called
// again before the next drawGroup.
void D3D9WorldDevice::drawQuad(const std::array<QuadVertex, 4>& quad) {
    static_assert(sizeof(QuadVertex) == 24, "quads are given as 24-byte vertices");
    device_->SetVertexDeclaration(declarationA_.get());
    device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad.data(), sizeof(QuadVertex));
}

// Direct3D 9 writes no depth while the test is off, so write matters only together with test.
void D3D9WorldDevice::setDepth(bool test, bool write) {
    device_->SetRenderState(D3DRS_ZENABLE, test ? D3DZB_TRUE : D3DZB_FALSE);
    device_->SetRenderState(D3DRS_ZWRITEENABLE, write);
}

// Matches the values of D3D9Device::setFrameDefaults, which is why resetState need not undo them.
void D3D9WorldDevice::setPassDefaults() {
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
}

// Creates the targets on first use and after releaseTargets. On false the device still has its old
// targets and endReflection must not be called; the next call tries again.
bool D3D9WorldDevice::beginReflection() {
    // A texture must not be sampled while it is drawn into, so programs set during this pass get
    // no mirror.
    mirror_ = nullptr;
    if (!reflection_) {
        if (FAILED(device_->CreateTexture(kReflectionWidth, kReflectionHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                          D3DPOOL_DEFAULT, reflection_.put(), nullptr)) ||
            FAILED(reflection_->GetSurfaceLevel(0, reflectionSurface_.put())) ||
            FAILED(device_->CreateDepthStencilSurface(kReflectionWidth, kReflectionHeight, D3DFMT_D24S8,
                                                      D3DMULTISAMPLE_NONE, 0, TRUE, reflectionDepth_.put(), nullptr))) {
            // Removes a partial set; otherwise the next call would find the texture and assume
            // that its surfaces exist.
            releaseTargets();
            return false;
        }
    }
    device_->GetRenderTarget(0, savedTarget_.put());
    device_->GetDepthStencilSurface(savedDepth_.put());
    device_->GetViewport(&savedViewport_);
    device_->SetRenderTarget(0, reflectionSurface_.get());
    device_->SetDepthStencilSurface(reflectionDepth_.get());
    D3DVIEWPORT9 viewport{0, 0, kReflectionWidth, kReflectionHeight, 0.0f, 1.0f};
    device_->SetViewport(&viewport);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    return true;
}

void D3D9WorldDevice::endReflection() {
    device_->SetRenderTarget(0, savedTarget_.get());
    device_->SetDepthStencilSurface(savedDepth_.get());
    // Comes after SetRenderTarget, which resets the viewport to the full target.
    device_->SetViewport(&savedViewport_);
    // Held references to the back buffer or its depth surface would make a device reset fail.
    savedTarget_.reset();
    savedDepth_.reset();
    mirror_ = reflection_.get();
}

// Needed before each device reset. mirror_ is a plain pointer into reflection_ and is cleared so
// that it cannot dangle.
void D3D9WorldDevice::releaseTargets() {
    mirror_ = nullptr;
    reflectionSurface_.reset();
    reflectionDepth_.reset();
    reflection_.reset();
}

void D3D9WorldDevice::resetState() {
    device_->SetVertexShader(nullptr);
    device_->SetPixelShader(nullptr);
    // These are the stages setProgram fills. Unbinding them also frees the reflection texture to
    // be a render target again.
    for (DWORD stage = 1; stage <= 3; ++stage) {
        device_->SetTexture(stage, nullptr);
        device_->SetSamplerState(stage, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
        device_->SetSamplerState(stage, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    }
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device_->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device_->SetRenderState(D3DRS_ALPHAREF, 64);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    // The next frame has no mirror until its own reflection has been drawn.
    mirror_ = nullptr;
}

// Cube and depth surface are in the default pool, so both must be gone before a device reset. One
// depth surface serves all six faces, because beginFace clears it each time.
EnvironmentCubeMap::EnvironmentCubeMap(IDirect3DDevice9* device, unsigned size) : device_(device), size_(size) {
    if (FAILED(device_->CreateCubeTexture(size, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, cube_.put(),
                                          nullptr)))
        throw std::runtime_error("Umgebungs-Cubemap nicht anlegbar (CreateCubeTexture)");
    if (FAILED(device_->CreateDepthStencilSurface(size, size, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, TRUE, depth_.put(),
                                                  nullptr)))
        throw std::runtime_error("Tiefenfläche der Umgebungs-Cubemap nicht anlegbar");
}

// face runs from 0 to 5 in Direct3D's order +X, -X, +Y, -Y, +Z, -Z. On false nothing was changed,
// and endFace must not follow.
bool EnvironmentCubeMap::beginFace(int face, std::uint32_t clearColour) {
    ComPtr<IDirect3DSurface9> surface;
    if (FAILED(cube_->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), 0, surface.put()))) return false;
    device_->GetRenderTarget(0, savedTarget_.put());
    device_->GetDepthStencilSurface(savedDepth_.put());
    device_->GetViewport(&savedViewport_);
    // The device keeps its own reference to the face, so the local one may end with this method.
    device_->SetRenderTarget(0, surface.get());
    device_->SetDepthStencilSurface(depth_.get());
    D3DVIEWPORT9 viewport{0, 0, size_, size_, 0.0f, 1.0f};
    device_->SetViewport(&viewport);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clearColour, 1.0f, 0);
    return true;
}

// Restores in the same order as endReflection, with the viewport after the target, and drops the
// saved references.
void EnvironmentCubeMap::endFace() {
    device_->SetRenderTarget(0, savedTarget_.get());
    device_->SetDepthStencilSurface(savedDepth_.get());
    device_->SetViewport(&savedViewport_);
    savedTarget_.reset();
    savedDepth_.reset();
}

}  // namespace velk

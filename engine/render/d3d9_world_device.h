#pragma once
// The world renderer's device on Direct3D 9: the five shader programs, the
// three vertex declarations, the headlight ramp and the road reflection's
// render target.
#include "engine/render/com_ptr.h"
#include "engine/render/world_assets.h"
#include "engine/render/world_device.h"
#include "engine/render/world_renderer.h"

#include <d3d9.h>

#include <array>

namespace velk {

class D3D9WorldDevice final : public WorldDevice {
public:
    // Throws with the texts of the device layer when a program, declaration
    // or the ramp cannot be made.
    D3D9WorldDevice(IDirect3DDevice9* device, D3DTrackAssets& assets);

    void setViewProjection(const Mat4& view, const Mat4& projection) override;
    void setProgram(int program, bool mirror) override;
    void setVertexConstants(std::uint32_t first, const float* values, std::uint32_t count) override;
    void setPixelConstants(std::uint32_t first, const float* values, std::uint32_t count) override;
    void bindMesh(std::int32_t mesh, std::uint32_t vertexSize) override;
    void setAlpha(bool alphaTest, BlendMode blend) override;
    bool hasTexture(std::uint32_t hash) const override;
    void setSurfaceTexture(std::uint32_t hash) override;
    void drawGroup(std::int32_t mesh, const DrawGroup& group) override;
    void drawQuad(const std::array<QuadVertex, 4>& quad) override;
    void setDepth(bool test, bool write) override;
    void setPassDefaults() override;
    bool beginReflection() override;
    void endReflection() override;
    void releaseTargets() override;
    void resetState() override;

    IDirect3DTexture9* reflectionTexture() const { return reflection_.get(); }

private:
    IDirect3DVertexDeclaration9* declarationFor(std::uint32_t vertexSize) const;

    IDirect3DDevice9* device_;
    D3DTrackAssets& assets_;
    std::array<ComPtr<IDirect3DVertexShader9>, 5> vertexShaders_;
    std::array<ComPtr<IDirect3DPixelShader9>, 5> pixelShaders_;
    ComPtr<IDirect3DVertexDeclaration9> declarationA_, declarationB_, declarationC_;
    ComPtr<IDirect3DTexture9> ramp_;
    ComPtr<IDirect3DTexture9> reflection_;
    ComPtr<IDirect3DSurface9> reflectionSurface_;
    ComPtr<IDirect3DSurface9> reflectionDepth_;
    ComPtr<IDirect3DSurface9> savedTarget_;
    ComPtr<IDirect3DSurface9> savedDepth_;
    D3DVIEWPORT9 savedViewport_{};
    IDirect3DTexture9* mirror_ = nullptr;  // the reflection of this frame, once drawn
};

// A cube map the cars reflect, drawn around a point.
class EnvironmentCubeMap {
public:
    // Throws "Umgebungs-Cubemap nicht anlegbar (CreateCubeTexture)" or
    // "Tiefenfläche der Umgebungs-Cubemap nicht anlegbar".
    EnvironmentCubeMap(IDirect3DDevice9* device, unsigned size);

    // Draws the six faces; `drawScene` gets each face's view and projection.
    template <class DrawScene>
    void render(const Vec3& centre, DrawScene&& drawScene, std::uint32_t clearColour) {
        for (int face = 0; face < 6; ++face)
            if (beginFace(face, clearColour)) {
                drawScene(cubeFaceView(face, centre), cubeFaceProjection());
                endFace();
            }
    }
    IDirect3DCubeTexture9* texture() const { return cube_.get(); }

private:
    bool beginFace(int face, std::uint32_t clearColour);
    void endFace();

    IDirect3DDevice9* device_;
    unsigned size_;
    ComPtr<IDirect3DCubeTexture9> cube_;
    ComPtr<IDirect3DSurface9> depth_;
    ComPtr<IDirect3DSurface9> savedTarget_, savedDepth_;
    D3DVIEWPORT9 savedViewport_{};
};

}  // namespace velk

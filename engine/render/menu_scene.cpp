/*
 * Draws the menu's road scene through Direct3D 9. The constructor hands the loader an adapter that
 * fills the texture store and the mesh list; what comes back refers to meshes by their index in
 * that list. draw uses those indices to put the sky and then the repeated road segments on the
 * screen, and drawShot wraps it with a camera shot and a temporary viewport.
 */
#include "engine/render/menu_scene.h"

#include "engine/render/d3d9_device.h"

namespace velk {
namespace {

// Holds references to the scene's own store and mesh list, so it must not outlive them; the
// constructor keeps it only while loading.
class D3DSceneAssets final : public SceneAssets {
public:
    D3DSceneAssets(IDirect3DDevice9* device, TextureStore& textures, std::vector<Mesh>& meshes)
        : device_(device), textures_(textures), meshes_(meshes) {}

    void addImage(const TextureImage& image) override { textures_.add(image); }
    bool hasTexture(std::uint32_t nameHash) const override { return textures_.contains(nameHash); }
    std::int32_t addMesh(const Model& model) override {
        meshes_.push_back(Mesh::create(device_, model));
        // The index stays right because meshes are only appended, never removed or reordered.
        return static_cast<std::int32_t>(meshes_.size() - 1);
    }
    std::size_t textureCount() const override { return textures_.size(); }

private:
    IDirect3DDevice9* device_;
    TextureStore& textures_;
    std::vector<Mesh>& meshes_;
};

void setViewport(IDirect3DDevice9* device, int left, int top, int width, int height) {
    D3DVIEWPORT9 viewport{static_cast<DWORD>(left), static_cast<DWORD>(top), static_cast<DWORD>(width),
                          static_cast<DWORD>(height), 0.0f, 1.0f};
    device->SetViewport(&viewport);
}

}  // namespace

MenuScene::MenuScene(IDirect3DDevice9* device, const std::string& gameFolder) : textures_(device) {
    D3DSceneAssets assets(device, textures_, meshes_);
    content_ = loadMenuSceneContent(assets, gameFolder);
    // Keeps just the alpha test and blend settings of each entry, as the table that the mesh draws
    // are given.
    for (const auto& [hash, scroll] : content_.alpha) alpha_[hash] = TextureAlpha{scroll.alphaTest, scroll.blend};
}

void MenuScene::draw(GraphicsDevice& graphics, const Mat4& view, const Mat4& projection) const {
    graphics.setFrameDefaults();
    IDirect3DDevice9* device = direct3dOf(graphics);
    // Null shaders select the fixed-function pipeline.
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    setViewProjection(device, view, projection);

    if (content_.sky >= 0) {
        // With depth off the sky neither tests nor writes it, so the road drawn afterwards covers
        // it whatever the dome's distance. This holds only while the sky comes first.
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        meshes_[static_cast<std::size_t>(content_.sky)].draw(device, textures_, toD3D(Mat4::identity()), &alpha_, 0);
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    }
    const std::array<float, 5> places = roadPlacements(motion_.offset);
    // Pass 0 is finished at all five places before pass 1 begins, so what pass 1 draws comes after
    // the whole road's pass 0. Nine segments make 5 x 9 = 45 mesh draws a pass.
    for (int pass = 0; pass < 2; ++pass)
        for (const float x : places) {
            Mat4 at;
            at.at(3, 0) = x;
            at.at(3, 2) = kRoadHeight;
            const D3DMATRIX world = toD3D(at);
            for (const std::int32_t segment : content_.segments)
                meshes_[static_cast<std::size_t>(segment)].draw(device, textures_, world, &alpha_, pass);
        }
}

void MenuScene::drawShot(GraphicsDevice& graphics, const CameraShot& shot, const RectF& picture) const {
    const int backWidth = graphics.backBufferWidth(), backHeight = graphics.backBufferHeight();
    const RectI visible = sceneViewport(picture, backWidth, backHeight);
    const std::optional<Mat4> projection = shotProjection(shot, picture, static_cast<float>(visible.right - visible.left),
                                                          static_cast<float>(visible.bottom - visible.top));
    // Leaves before any device state is touched, so there is nothing to restore on this path.
    if (visible.empty() || !projection) return;
    IDirect3DDevice9* device = direct3dOf(graphics);
    setViewport(device, visible.left, visible.top, visible.right - visible.left, visible.bottom - visible.top);
    draw(graphics, shotView(shot), *projection);
    setViewport(device, 0, 0, backWidth, backHeight);
    // draw leaves culling, lighting and fog switched off and the shaders null; the defaults are
    // set again for whatever is drawn next.
    graphics.setFrameDefaults();
}

}  // namespace velk

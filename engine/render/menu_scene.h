#pragma once
// The road scene behind the menus on Direct3D 9: a sky dome and up to nine
// road segment models repeated along x and scrolled as if driven along.
#include "engine/render/graphics_device.h"
#include "engine/render/menu_scene_camera.h"
#include "engine/render/menu_scene_content.h"
#include "engine/render/mesh.h"
#include "engine/render/texture_store.h"

#include <d3d9.h>

#include <string>
#include <vector>

namespace velk {

class MenuScene {
public:
    // Loads the scene; failures are exceptions (the menu goes on without it).
    MenuScene(IDirect3DDevice9* device, const std::string& gameFolder);

    void advance(float dt, float targetSpeed) { advanceRoad(motion_, dt, targetSpeed); }
    // Sky and road with the frame's default state and these transforms.
    void draw(GraphicsDevice& device, const Mat4& view, const Mat4& projection) const;
    // The scene through a camera shot into the part of the picture rectangle
    // inside the back buffer, which becomes the viewport; nothing when that
    // part is empty. The whole back buffer is the viewport again afterwards.
    void drawShot(GraphicsDevice& device, const CameraShot& shot, const RectF& picture) const;

    const RoadMotion& motion() const { return motion_; }

private:
    TextureStore textures_;
    std::vector<Mesh> meshes_;
    MenuSceneContent content_;
    AlphaTable alpha_;
    RoadMotion motion_;
};

}  // namespace velk

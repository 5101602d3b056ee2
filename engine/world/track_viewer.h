/*
 * Declares the mode that owns a loaded city, the device-side objects that draw it, one car and a
 * free camera. The application drives it through update and draw, while camera gives other code
 * read-only access to the viewpoint.
 */
#pragma once
// The mode "track": a free camera over a city, the world drawn as in a race.
#include "engine/app/app_context.h"
#include "engine/app/mode.h"
#include "engine/render/d3d9_world_device.h"
#include "engine/render/texture_store.h"
#include "engine/render/world_assets.h"
#include "engine/render/world_renderer.h"
#include "engine/vehicle/car_catalog.h"
#include "engine/vehicle/car_visual.h"
#include "engine/world/track_collision.h"
#include "engine/world/track_world.h"
#include "engine/world/viewer_camera.h"

#include <memory>
#include <string>
#include <vector>

namespace velk {

class TrackViewer final : public app::Mode {
public:
    TrackViewer(app::AppContext& context, const std::string& trackText);
    ~TrackViewer() override;

    const char* name() const override { return "track"; }
    void update(float dt) override;
    void draw() override;
    std::uint32_t clearColor() const override { return 0xFF000000u; }
    void releaseDeviceResources() override;
    bool capturesMouse() const override { return false; }

    const ViewerCamera& camera() const { return camera_; }

private:
    void drawEnvironment(const WorldFrameView& view);

    app::AppContext& context_;
    IDirect3DDevice9* device_;
    std::unique_ptr<TextureStore> textures_;
    // TrackWorld keeps a plain reference to the TrackAssets it was built with, so that object has
    // to outlive the world. Members are destroyed in reverse order of declaration, so moving these
    // lines changes which object goes first.
    std::unique_ptr<D3DTrackAssets> assets_;
    std::unique_ptr<TrackWorld> world_;
    std::unique_ptr<D3D9WorldDevice> worldDevice_;
    std::unique_ptr<WorldRenderer> renderer_;
    std::unique_ptr<EnvironmentCubeMap> environment_;
    std::unique_ptr<CarCatalog> catalog_;
    std::unique_ptr<CarVisual> car_;
    float groundAtStart_ = 0;
    std::vector<OutlineSegment> outline_;
    Mat4 carTransform_;
    ViewerCamera camera_;
    // A double, because a float running clock would lose fine frame steps as it grows.
    double time_ = 0;
};

}  // namespace velk

/*
 * Shows one track with a parked car and a camera moved by the keyboard. The constructor loads the
 * world, the car and a starting place; after that update moves the camera and advances the time,
 * and draw renders the frame from both. Each frame first fills a cube map around the camera,
 * because the car drawn later in the world pass uses it as its reflection. The car is drawn
 * through hooks that the world renderer calls, once mirrored and once upright.
 */
#include "engine/world/track_viewer.h"

#include "common/log.h"
#include "common/paths.h"
#include "engine/data/file_access.h"
#include "engine/data/track_routes.h"
#include "engine/render/d3d9_device.h"
#include "engine/render/game_window.h"
#include "engine/vehicle/car_viewer.h"
#include "engine/world/wall_outline_d3d.h"

#include <cstring>
#include <stdexcept>

namespace velk {
namespace {

// 13020 / 65536 of 360 degrees is about 71.5 degrees.
constexpr int kFieldOfView = 13020;  // 1/65536 of a turn
// Used both to create the cube map and as the viewport size of its faces, so the two must stay
// equal.
constexpr unsigned kCubeMapSize = 128;

}  // namespace

TrackViewer::TrackViewer(app::AppContext& context, const std::string& trackText)
    : context_(context), device_(direct3dOf(context.device)) {
    const std::string& folder = context.options.dataFolder;
    const int number = trackNumberOf(trackText);
    // Each of these objects takes references to ones made before it, so the order of creation
    // matters.
    textures_ = std::make_unique<TextureStore>(device_);
    assets_ = std::make_unique<D3DTrackAssets>(device_, *textures_);
    worldDevice_ = std::make_unique<D3D9WorldDevice>(device_, *assets_);
    world_ = std::make_unique<TrackWorld>(*assets_, folder, number);
    renderer_ = std::make_unique<WorldRenderer>(*worldDevice_);
    renderer_->keepTargets(true);

    catalog_ = std::make_unique<CarCatalog>(folder);
    // The catalogue's textures go into the store before the car is built on top of it.
    uploadCatalogTextures(*textures_, *catalog_);
    CarOptions options;
    options.paint = context.options.paint.empty() ? kDefaultCarPaint : context.options.paint;
    options.rim = context.options.rim;
    car_ = std::make_unique<CarVisual>(device_, *textures_, buildCar(*catalog_, context.options.car, options));

    const ChunkFile bundle = loadChunkFile(joinPath(joinPath(folder, "Tracks"), "TRACKB" + trackText + ".lzc"));
    const RouteNetwork routes = loadRoutes(bundle);
    // The collision lives only as long as the constructor; what is needed later is kept as the
    // start height and the outline.
    const TrackCollision collision(bundle);
    std::vector<std::pair<float, float>> nodes;
    for (const RouteNode& node : routes.nodes) nodes.emplace_back(node.x, node.y);
    const ViewerStart start = viewerStart(
        nodes, [&](float x, float y) { return collision.groundHeight(x, y); },
        [&](float x, float y) { return world_->sceneryHeight(x, y); }, car_->restHeight());
    groundAtStart_ = start.point.z;
    carTransform_ = start.carTransform;
    camera_ = start.camera;
    if (start.onRoute)
        logLine("Strecke %d: Start (%.1f, %.1f, %.1f)", number, start.point.x, start.point.y, start.point.z);
    // A camera given as an option replaces only the viewpoint; the car stays at the start.
    if (const auto fixed = cameraFromOption(context.options.cam)) camera_ = *fixed;
    if (context.options.walls) outline_ = collision.wallOutline();
}

TrackViewer::~TrackViewer() {
    // The device objects go before the store and the meshes they point into.
    environment_.reset();
    // Runs against the order of construction, so that no object outlives one it refers to, however
    // the members are declared.
    car_.reset();
    renderer_.reset();
    world_.reset();
    worldDevice_.reset();
    assets_.reset();
    textures_.reset();
}

void TrackViewer::update(float dt) {
    time_ += dt;
    const GameWindow& w = context_.window;
    ViewerKeys keys;
    keys.left = w.isDown(VK_LEFT);
    keys.right = w.isDown(VK_RIGHT);
    keys.up = w.isDown(VK_UP);
    keys.down = w.isDown(VK_DOWN);
    keys.shift = w.isDown(VK_SHIFT);
    keys.forward = w.isDown('W');
    keys.back = w.isDown('S');
    keys.strafeRight = w.isDown('D');
    keys.strafeLeft = w.isDown('A');
    keys.rise = w.isDown('E');
    keys.sink = w.isDown('Q');
    updateViewerCamera(camera_, keys, dt);
}

// Creates the cube map on first use. If that fails, the frame goes on without it and the next one
// tries again. The faces get only matrices, position, size and time, so the car's hooks are not
// handed on to them.
void TrackViewer::drawEnvironment(const WorldFrameView& view) {
    if (!environment_) {
        try {
            environment_ = std::make_unique<EnvironmentCubeMap>(device_, kCubeMapSize);
        } catch (const std::exception& error) {
            logLine("Strecke: keine Cubemap (%s)", error.what());
            return;
        }
    }
    environment_->render(
        view.position,
        [&](const Mat4& faceView, const Mat4& faceProjection) {
            renderer_->drawWorld(*world_, cubeFaceFrame(faceView, faceProjection, view.position,
                                                        static_cast<int>(kCubeMapSize), view.time));
        },
        0xFF000000);
}

void TrackViewer::draw() {
    WorldFrameView view;
    view.position = camera_.position;
    view.direction = viewerDirection(camera_);
    view.view = viewerView(camera_);
    const int width = context_.device.backBufferWidth(), height = context_.device.backBufferHeight();
    view.projection = viewerPerspective(kFieldOfView, width, height, 0.5f, 3000.0f);
    view.viewportWidth = width;
    view.passFlags = 0x12 | 0x08;
    view.maxDistance = 0;
    view.reflection = 2;
    view.animateTextures = true;
    view.time = time_;
    view.headlights = true;
    view.headlightSource = carTransform_;
    // The car in the wet road and on it; the reflection's own view is set by then.
    view.reflectionHook = [&] {
        car_->drawBoth(device_, mirroredInGround(carTransform_, groundAtStart_));
    };
    view.mainHook = [&] {
        car_->drawBoth(device_, carTransform_, environment_ ? environment_->texture() : nullptr);
    };

    // Must come before the world pass, whose main hook reads the cube map's texture, or passes
    // null if there is none.
    drawEnvironment(view);
    renderer_->drawWorld(*world_, view);
    // Null shaders put Direct3D 9 back on its fixed-function pipeline before the frame defaults
    // are set.
    device_->SetVertexShader(nullptr);
    device_->SetPixelShader(nullptr);
    context_.device.setFrameDefaults();

    // Filled only when the walls option is on. The lines use the same matrices as the world so
    // that they fall on the walls.
    if (!outline_.empty()) {
        setViewProjection(device_, view.view, view.projection);
        drawWallOutline(device_, outline_, camera_.position.x, camera_.position.y, 150.0f);
    }
}

void TrackViewer::releaseDeviceResources() {
    // The next draw finds no cube map and builds a new one.
    environment_.reset();
    worldDevice_->releaseTargets();
}

}  // namespace velk

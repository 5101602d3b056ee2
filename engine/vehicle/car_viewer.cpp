/*
 * Shows one car on a turntable. The constructor loads the catalog, fills the texture store,
 * assembles the chosen car and makes its visual; after that update feeds the arrow keys to the
 * camera and draw renders the car from it.
 */
#include "engine/vehicle/car_viewer.h"

#include "common/log.h"
#include "engine/render/d3d9_device.h"
#include "engine/render/game_window.h"

#include <cstring>
#include <stdexcept>

namespace velk {
void uploadCatalogTextures(TextureStore& store, const CarCatalog& catalog) {
    for (const auto& [hash, image] : catalog.textures) store.add(image);
}

CarViewer::CarViewer(app::AppContext& context) : context_(context), device_(direct3dOf(context.device)) {
    catalog_ = std::make_unique<CarCatalog>(context.options.dataFolder);
    textures_ = std::make_unique<TextureStore>(device_);
    uploadCatalogTextures(*textures_, *catalog_);
    CarOptions options;
    options.lod = 0;
    // An empty paint option keeps the default that CarOptions brings along.
    if (!context.options.paint.empty()) options.paint = context.options.paint;
    options.rim = context.options.rim;
    // Only needed while constructing: the visual keeps its own meshes and a copy of the instances.
    const CarAssembly car = buildCar(*catalog_, context.options.car, options);
    car_ = std::make_unique<CarVisual>(device_, *textures_, car);
    logLine("Auto %s: %u Modelle, %u Teile, Lack %s%s%s", context.options.car.c_str(),
            static_cast<unsigned>(car.models.size()), static_cast<unsigned>(car.instances.size()),
            options.paint.c_str(), options.rim.empty() ? "" : ", Felge ", options.rim.c_str());
}

CarViewer::~CarViewer() {
    // The visual holds a reference to the store, so it has to go first.
    car_.reset();
    textures_.reset();
}

void CarViewer::update(float dt) {
    const GameWindow& w = context_.window;
    turntable_.update(w.isDown(VK_LEFT), w.isDown(VK_RIGHT), w.isDown(VK_UP), w.isDown(VK_DOWN), dt);
}

void CarViewer::draw() {
    const Mat4 view = turntable_.view();
    const Mat4 projection =
        CarTurntable::projection(context_.device.backBufferWidth(), context_.device.backBufferHeight());
    // Must precede drawBoth, which sets world matrices but relies on the device's current view and
    // projection.
    setViewProjection(device_, view, projection);
    // The car stands on the turntable's floor at its rest height.
    Mat4 world;
    // Row 3 holds the translation, so this raises the car along z.
    world.at(3, 2) = car_->restHeight();
    car_->drawBoth(device_, world);
    context_.device.setFrameDefaults();
}

}  // namespace velk

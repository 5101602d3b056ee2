#pragma once
// The mode "car": the car of the run options on a turntable.
#include "engine/app/app_context.h"
#include "engine/app/mode.h"
#include "engine/render/texture_store.h"
#include "engine/vehicle/car_catalog.h"
#include "engine/vehicle/car_turntable.h"
#include "engine/vehicle/car_visual.h"

#include <memory>

namespace velk {

inline constexpr std::uint32_t kCarViewerClearColour = 0xFF3C4250;

// The shared textures of a catalog into a mode's store.
void uploadCatalogTextures(TextureStore& store, const CarCatalog& catalog);

class CarViewer final : public app::Mode {
public:
    explicit CarViewer(app::AppContext& context);
    ~CarViewer() override;

    const char* name() const override { return "car"; }
    void update(float dt) override;
    void draw() override;
    std::uint32_t clearColor() const override { return kCarViewerClearColour; }

private:
    app::AppContext& context_;
    IDirect3DDevice9* device_;
    std::unique_ptr<CarCatalog> catalog_;
    std::unique_ptr<TextureStore> textures_;
    std::unique_ptr<CarVisual> car_;
    CarTurntable turntable_;
};

}  // namespace velk

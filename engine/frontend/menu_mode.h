#pragma once
// The mode "menu": runs the front end, feeds it the scripted keys and the
// window's menu keys, draws its players into the picture rectangle, and turns
// what it decides into mode requests.
#include "engine/app/app_context.h"
#include "engine/app/mode.h"
#include "engine/frontend/front_end.h"
#include "engine/frontend/menu_input.h"
#include "engine/render/border_painter.h"
#include "engine/render/menu_scene.h"
#include "engine/render/texture_store.h"

#include <memory>

namespace velk::app {

class MenuMode final : public Mode {
public:
    MenuMode(AppContext& context, const ModeRequest& request);
    ~MenuMode() override;

    const char* name() const override { return "menu"; }
    void update(float dt) override;
    void draw() override;
    std::uint32_t clearColor() const override { return 0xFF000000u; }
    void releaseDeviceResources() override { border_.release(); }
    bool capturesMouse() const override { return false; }

private:
    void takeScriptedKey(float dt);
    void takeDecisions();

    AppContext& context_;
    IDirect3DDevice9* device_;
    std::unique_ptr<TextureStore> textures_;
    std::unique_ptr<frontend::FrontEnd> frontEnd_;
    frontend::KeyScript keys_;
    std::unique_ptr<MenuScene> scene_;  // none when it could not be loaded
    ShotBlend camera_{kWideShot};
    BorderPainter border_;
};

}  // namespace velk::app

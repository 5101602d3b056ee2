#pragma once
// What the race's own screens (the pause menu, the screens after a race) draw
// with on Direct3D 9: the menu packages of FrontEnd\FrontB.lzc with their
// textures, fonts and language, over the picture of the race.
#include "engine/data/language_table.h"
#include "engine/frontend/package_player.h"
#include "engine/frontend/screen_actions.h"
#include "engine/render/font_set.h"
#include "engine/render/presentation.h"
#include "engine/render/texture_store.h"

#include <d3d9.h>

#include <memory>
#include <string>

namespace velk {

class RaceScreenData {
public:
    // Never throws: without the menu data the screens still decide, they only
    // show nothing.
    RaceScreenData(IDirect3DDevice9* device, const std::string& gameFolder);
    ~RaceScreenData();
    RaceScreenData(const RaceScreenData&) = delete;
    RaceScreenData& operator=(const RaceScreenData&) = delete;

    const frontend::ScreenResources& resources() const { return resources_; }
    // Draws the player's visible objects; nothing without a player or the data.
    void draw(const frontend::PackagePlayer* player, const RectF& picture);

private:
    IDirect3DDevice9* device_;
    std::unique_ptr<TextureStore> textures_;
    FontSet fonts_;
    std::unique_ptr<LanguageTable> language_;
    frontend::ScreenResources resources_;
};

}  // namespace velk

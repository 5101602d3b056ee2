#pragma once
// The in-race display on Direct3D 9: the race kind's package of the in-game
// bundle with its textures, the fonts, the language and the track map, fed
// from the race world each frame and drawn over the picture.
#include "engine/data/language_table.h"
#include "engine/race/race_display.h"
#include "engine/render/font_set.h"
#include "engine/render/texture_store.h"

#include <d3d9.h>

#include <memory>
#include <string>
#include <vector>

namespace velk {

class RaceHud {
public:
    // Never throws: a display that cannot be loaded is logged and the race
    // runs without it.
    RaceHud(IDirect3DDevice9* device, const std::string& gameFolder, const std::string& kind, int track,
            const Route& route);
    ~RaceHud();

    void update(const RaceWorld& world, float dt);
    void draw(const RectF& picture);

private:
    void load(const std::string& gameFolder, int track, const Route& route);

    IDirect3DDevice9* device_;
    std::string kind_;
    std::shared_ptr<const std::vector<frontend::FEngPackage>> packages_;
    std::unique_ptr<TextureStore> textures_;
    FontSet fonts_;
    std::unique_ptr<LanguageTable> language_;
    std::unique_ptr<frontend::PackagePlayer> player_;
    std::unique_ptr<RaceDisplay> display_;
    std::array<float, 4> mapBounds_{0, 0, 1, 1};
    bool map_ = false;
};

}  // namespace velk

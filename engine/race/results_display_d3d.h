#pragma once
// The screens after a race on Direct3D 9: the menu packages of
// FrontEnd\FrontB.lzc with their textures, fonts and language drawn over the
// last picture of the race.
#include "engine/data/language_table.h"
#include "engine/frontend/results_screens.h"
#include "engine/render/font_set.h"
#include "engine/render/presentation.h"
#include "engine/render/texture_store.h"

#include <d3d9.h>

#include <memory>
#include <string>

namespace velk {

class RaceResultsDisplay {
public:
    // Never throws for the menu data: screens whose packages cannot be read
    // still decide, they only show nothing.
    RaceResultsDisplay(IDirect3DDevice9* device, const std::string& gameFolder, frontend::RaceOutcome outcome,
                       Career* career, float automaticSeconds);
    ~RaceResultsDisplay();

    frontend::ResultsDecision update(const frontend::ResultsActions& actions, float dt) {
        return screens_->update(actions, dt);
    }
    void draw(const RectF& picture);

private:
    IDirect3DDevice9* device_;
    std::unique_ptr<TextureStore> textures_;
    FontSet fonts_;
    std::unique_ptr<LanguageTable> language_;
    std::unique_ptr<frontend::ResultsScreens> screens_;
};

}  // namespace velk

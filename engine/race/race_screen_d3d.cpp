/*
 * Loads the menu packages, textures, language and fonts once and draws a package player's objects
 * with them. When a load throws, the constructor drops packages, textures and language, and draw
 * then finds no textures and shows nothing.
 */
#include "engine/race/race_screen_d3d.h"

#include "common/log.h"
#include "common/paths.h"
#include "engine/data/file_access.h"
#include "engine/frontend/d3d_quad_device.h"

namespace velk {
namespace {

// The screens' language until the settings choose one.
constexpr const char* kLanguage = "English";

}  // namespace

RaceScreenData::RaceScreenData(IDirect3DDevice9* device, const std::string& gameFolder)
    : device_(device) {
    try {
        resources_.packages = std::make_shared<const std::vector<frontend::FEngPackage>>(
            frontend::loadPackages(loadChunkFile(joinPath(gameFolder, "FrontEnd\\FrontB.lzc"))));
        textures_ = frontendTextures(device_, gameFolder);
        language_ = std::make_unique<LanguageTable>(
            LanguageTable::load(loadChunkFile(languageFilePath(gameFolder, kLanguage))));
        fonts_ = loadFontSet(gameFolder, kLanguage);
        resources_.language = language_.get();
    } catch (const std::exception& error) {
        logLine("Frontend: Rennseiten ohne Menüdaten (%s)", error.what());
        // resources_ points into language_, so it is emptied before the table goes.
        resources_ = {};
        language_.reset();
        textures_.reset();
    }
}

// The textures are released ahead of the other members, whatever their declared order.
RaceScreenData::~RaceScreenData() { textures_.reset(); }

void RaceScreenData::draw(const frontend::PackagePlayer* player, const RectF& picture) {
    if (!textures_ || !player) return;
    const frontend::StoreTextures textures(*textures_);
    frontend::D3DQuadDevice device(device_, *textures_);
    player->draw(device, textures, fonts_, resources_.language, picture);
}

}  // namespace velk

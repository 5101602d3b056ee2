/*
 * Loads the display's package, textures, fonts and language once, then each frame turns race
 * values into display state and draws the resulting quads through Direct3D 9. update hands the
 * world's values to display_, which works on player_; draw takes the quads from player_ and adds
 * the car dots after them. display_ also tells whether loading succeeded: without it both calls
 * return at once. Textures must be in the store before the map lookup, which decides through map_
 * whether the map appears.
 */
#include "engine/race/race_display_d3d.h"

#include "common/log.h"
#include "common/paths.h"
#include "engine/data/file_access.h"
#include "engine/data/name_hash.h"
#include "engine/frontend/d3d_quad_device.h"

#include <stdexcept>

namespace velk {
namespace {

// The display's language until the settings choose one.
constexpr const char* kLanguage = "English";

}  // namespace

RaceHud::RaceHud(IDirect3DDevice9* device, const std::string& gameFolder, const std::string& kind, int track,
                 const Route& route)
    : device_(device), kind_(kind) {
    // An exception can leave the display half built, so the catch empties both pointers; display_
    // goes first because it holds a reference to the player.
    try {
        load(gameFolder, track, route);
    } catch (const std::exception& error) {
        logLine("HUD: nicht geladen (%s)", error.what());
        display_.reset();
        player_.reset();
    }
}

RaceHud::~RaceHud() {
    display_.reset();
    player_.reset();
    textures_.reset();
}

void RaceHud::load(const std::string& gameFolder, int track, const Route& route) {
    packages_ = std::make_shared<const std::vector<frontend::FEngPackage>>(
        frontend::loadPackages(loadChunkFile(joinPath(gameFolder, "Global\\INGAMEB.BUN"))));
    const frontend::FEngPackage* package = chooseDisplayPackage(*packages_, kind_);
    // Returning here leaves display_ null, so update and draw do nothing for this race.
    if (!package) return;

    textures_ = std::make_unique<TextureStore>(device_);
    for (const char* relative : {"Global\\INGAMEB.BUN", "Global\\GLOBALB.BUN", "Languages\\LanguageTextures.bin"}) {
        // Each file has its own try, so one that fails costs only its textures; the language file
        // below has none, and its failure ends the whole load.
        try {
            textures_->addAll(loadTextureImages(loadChunkFile(joinPath(gameFolder, relative))));
        } catch (const std::exception& error) {
            logLine("HUD: %s", error.what());
        }
    }
    const std::string languageFile = languageFilePath(gameFolder, kLanguage);
    const ChunkFile languageChunks = loadChunkFile(languageFile);
    language_ = std::make_unique<LanguageTable>(LanguageTable::load(languageChunks));
    textures_->addAll(loadTextureImages(languageChunks));
    fonts_ = loadFontSet(gameFolder, kLanguage);

    // This shared_ptr points at one package but shares ownership of the whole vector, which
    // therefore lives at least as long as the pointer.
    player_ = std::make_unique<frontend::PackagePlayer>(
        std::shared_ptr<const frontend::FEngPackage>(packages_, package));
    display_ = std::make_unique<RaceDisplay>(*player_);
    const std::uint32_t mapHash = nameHash(trackMapName(track));
    map_ = textures_->contains(mapHash);
    const std::int32_t placeholder = player_->objectNamed(kMapPlaceholder);
    if (map_ && placeholder >= 0) {
        player_->setTexture(placeholder, mapHash);
        mapBounds_ = mapBoundsOf(route);
    }
    if (!map_) logLine("HUD: keine Karte für Strecke %d", track);
    logLine("%s", displayLoadedLine(static_cast<unsigned>(textures_->size()), static_cast<unsigned>(fonts_.size()), map_)
                      .c_str());
}

void RaceHud::update(const RaceWorld& world, float dt) {
    if (!display_) return;
    // dt is in seconds and the display takes milliseconds: 0.02 becomes 20.
    display_->update(displayInputOf(world, kind_, mapBounds_), dt * 1000.0f);
    // Without its map the placeholder stays empty: no picture and no cars.
    if (!map_) player_->setVisible(player_->objectNamed(kMapPlaceholder), false);
}

void RaceHud::draw(const RectF& picture) {
    if (!display_) return;
    const frontend::StoreTextures textures(*textures_);
    frontend::D3DQuadDevice device(device_, *textures_);
    std::vector<frontend::Quad> quads = player_->quads(textures, fonts_, language_.get(), picture);
    if (map_)
        for (const frontend::Quad& q : display_->mapQuads(picture)) quads.push_back(q);
    device.beginQuads();
    for (const frontend::Quad& q : quads) device.drawQuad(q);
    device.endQuads();
}

}  // namespace velk

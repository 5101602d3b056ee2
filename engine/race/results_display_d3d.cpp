/*
 * Loads the menu packages, textures, language table and fonts for the screens after a race and
 * draws those screens through a quad device. If loading throws a standard exception, the
 * constructor goes on with empty resources and still builds the screens, so a decision can be
 * reached without a picture.
 */
#include "engine/race/results_display_d3d.h"

#include "common/log.h"
#include "common/paths.h"
#include "engine/data/file_access.h"
#include "engine/frontend/d3d_quad_device.h"

namespace velk {
namespace {

// The screens' language until the settings choose one.
constexpr const char* kLanguage = "English";

}  // namespace

RaceResultsDisplay::RaceResultsDisplay(IDirect3DDevice9* device, const std::string& gameFolder,
                                       frontend::RaceOutcome outcome, Career* career, float automaticSeconds)
    : device_(device) {
    frontend::ResultsResources resources;
    try {
        resources.packages = std::make_shared<const std::vector<frontend::FEngPackage>>(
            frontend::loadPackages(loadChunkFile(joinPath(gameFolder, "FrontEnd\\FrontB.lzc"))));
        textures_ = frontendTextures(device_, gameFolder);
        language_ = std::make_unique<LanguageTable>(LanguageTable::load(loadChunkFile(languageFilePath(gameFolder, kLanguage))));
        fonts_ = loadFontSet(gameFolder, kLanguage);
        // A bare pointer into language_, so the table has to outlive the screens; the destructor
        // therefore drops the screens first.
        resources.language = language_.get();
    } catch (const std::exception& error) {
        logLine("Frontend: Ergebnisseiten ohne Menüdaten (%s)", error.what());
        // The resources may already point into language_, so both are emptied together.
        resources = {};
        language_.reset();
    }
    screens_ = std::make_unique<frontend::ResultsScreens>(std::move(outcome), career, resources, automaticSeconds);
}

RaceResultsDisplay::~RaceResultsDisplay() {
    screens_.reset();
    textures_.reset();
}

void RaceResultsDisplay::draw(const RectF& picture) {
    if (!textures_ || !screens_->player()) return;
    const frontend::StoreTextures textures(*textures_);
    frontend::D3DQuadDevice device(device_, *textures_);
    screens_->draw(device, textures, fonts_, picture);
}

}  // namespace velk

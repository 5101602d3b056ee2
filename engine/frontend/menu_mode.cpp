/*
 * Runs the front end as a mode and links it to the window, the audio, the career and the
 * background scene. An update feeds in the keys first, advances the front end, and only then reads
 * back sounds, screen and decisions, so what a key causes is picked up in the same frame.
 * Decisions leave as mode requests, while drawing stacks scene, menu quads and border.
 */
#include "engine/frontend/menu_mode.h"

#include "common/log.h"
#include "engine/audio/audio_system.h"
#include "engine/career/career.h"
#include "engine/frontend/d3d_quad_device.h"
#include "engine/render/d3d9_device.h"
#include "engine/render/display_settings.h"
#include "engine/render/game_window.h"
#include "engine/render/graphics_device.h"

#include <windows.h>

namespace velk::app {
namespace {

// Polled in this order on each update, after the scripted key; several clicks can reach the front
// end in one frame.
constexpr int kMenuKeys[] = {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_RETURN, VK_BACK};

}  // namespace

MenuMode::MenuMode(AppContext& context, const ModeRequest& request)
    : context_(context), device_(direct3dOf(context.device)), keys_(context.keys) {
    const std::string& folder = context.options.dataFolder;
    textures_ = frontendTextures(device_, folder);
    frontEnd_ = std::make_unique<frontend::FrontEnd>(frontend::loadFrontEndData(folder, "English"), context.career);
    // The background is optional: on failure scene_ stays null, which update and draw test for.
    // Exceptions from the textures or the front-end data above are not caught here and end the
    // construction.
    try {
        scene_ = std::make_unique<MenuScene>(device_, folder);
    } catch (const std::exception& error) {
        logLine("Menü: keine Hintergrundszene (%s)", error.what());
    }
    if (request.openCareer && context.career) frontEnd_->showScreen(frontend::kScreenCareerMenu);
    context_.audio.enterMenu();
    context_.window.resetClicks();
    logLine("Menü: Hauptmenü geladen");
}

MenuMode::~MenuMode() {
    border_.release();
    scene_.reset();
    frontEnd_.reset();
    textures_.reset();
}

void MenuMode::takeScriptedKey(float dt) {
    const std::optional<std::string> entry = keys_.advance(dt);
    if (!entry) return;
    const frontend::ScriptedInput input = frontend::parseScriptedInput(*entry);
    switch (input.kind) {
    case frontend::ScriptedInput::Kind::key:
        logLine("Menü: Eingabe %s", entry->c_str());
        frontEnd_->onKey(input.keyCode);
        break;
    case frontend::ScriptedInput::Kind::text:
        // No screen of the main menu takes typed text yet.
        logLine("Menü: Eingabe %s", entry->c_str());
        break;
    case frontend::ScriptedInput::Kind::action:
        logLine("Menü: Taste %s", entry->c_str());
        frontEnd_->onAction(input.action);
        break;
    case frontend::ScriptedInput::Kind::unknown:
        logLine("Menü: unbekannte Taste '%s' in -keys", entry->c_str());
        break;
    }
}

void MenuMode::update(float dt) {
    takeScriptedKey(dt);
    GameWindow& window = context_.window;
    for (const int key : kMenuKeys)
        if (window.takeClick(key)) frontEnd_->onKey(key);
    // dt is in seconds, the front end counts milliseconds: 0.016 becomes 16.
    frontEnd_->update(dt * 1000.0f);
    for (const int sound : frontEnd_->takeMenuSounds()) context_.audio.menuSound(sound);
    // Read after the front end's update, so camera and road speed already follow a screen change
    // made by this frame's keys.
    const int screen = frontEnd_->screen();
    camera_.want(menuShot(screen, 0));
    camera_.advance(dt);
    if (scene_) scene_->advance(dt, menuRoadSpeed(screen));
    window.escapeCloses = frontEnd_->escapeCloses();
    takeDecisions();
}

// Order matters: a save is carried out before a quit or a race can be requested, and the returns
// let at most one mode request out per call, with quit ahead of the career event and that ahead of
// the quick race.
void MenuMode::takeDecisions() {
    Career* career = context_.career;
    if (frontEnd_->takeSaveRequest() && career) career->save();
    if (frontEnd_->wantsQuit()) {
        requestMode(plainRequest("quit"));
        return;
    }
    if (const std::optional<frontend::CareerEventChoice> chosen = frontEnd_->takeCareerEvent(); chosen && career) {
        const CareerEvent* event = career->state.findEvent(chosen->event);
        if (!event || event->stages.empty()) {
            logLine("Menü: Karriere-Event %u ohne Etappe", chosen->event);
            return;
        }
        requestMode(career->startEvent(chosen->event, chosen->difficulty));
        return;
    }
    if (const std::optional<RaceChoice> race = frontEnd_->takeRaceRequest()) requestMode(raceRequestOf(*race));
}

void MenuMode::draw() {
    const RectF picture = context_.display.presentedRect(context_.device);
    // Later layers cover earlier ones, so the scene comes before the menu quads and the border
    // last.
    if (scene_) scene_->drawShot(context_.device, camera_.current(), picture);
    frontend::StoreTextures textures(*textures_);
    frontend::D3DQuadDevice quads(device_, *textures_);
    frontEnd_->draw(quads, textures, picture);
    border_.paint(device_, picture, context_.device.backBufferWidth(), context_.device.backBufferHeight(),
                  context_.display.blur());
}

}  // namespace velk::app

/*
 * Runs one menu package on its own: a single player shows the main menu, and input moves its focus
 * or presses its buttons. Key codes become menu actions, and actions drive the player. Results are
 * not acted on here but pile up as button ids, sound numbers and a quit flag. The player's
 * notifications are emptied after setup, after each update and before each accept, so that a press
 * is read only from what the activation itself reports.
 */
#include "engine/frontend/main_menu_preview.h"

#include "common/log.h"
#include "common/paths.h"
#include "engine/data/file_access.h"

#include <stdexcept>

namespace velk::frontend {
namespace {

// Windows virtual-key codes of the menu keys.
constexpr int kKeyBack = 0x08, kKeyReturn = 0x0D, kKeyLeft = 0x25, kKeyUp = 0x26, kKeyRight = 0x27, kKeyDown = 0x28;

}  // namespace

MainMenuPreview::MainMenuPreview(std::vector<FEngPackage> packages, LanguageTable language, FontSet fonts)
    : packages_(std::make_shared<const std::vector<FEngPackage>>(std::move(packages))),
      language_(std::move(language)),
      fonts_(std::move(fonts)) {
    const FEngPackage* menu = findPackage(*packages_, kMainMenuPackage);
    if (!menu) throw std::runtime_error(std::string("FEng-Paket fehlt: ") + kMainMenuPackage);
    // The pointer aliases the vector's shared ownership: the player refers to one element yet
    // keeps the whole package list alive.
    player_ = std::make_unique<PackagePlayer>(std::shared_ptr<const FEngPackage>(packages_, menu));
    logLine("Frontend: %s", menu->name.c_str());
    player_->moveFocus(0, 1);  // no focus yet: the first button takes it
    player_->takeNotifications();
}

std::unique_ptr<MainMenuPreview> MainMenuPreview::load(const std::string& gameFolder, std::string_view language) {
    std::vector<FEngPackage> packages = loadPackages(loadChunkFile(joinPath(gameFolder, "FrontEnd\\FrontB.lzc")));
    LanguageTable texts = LanguageTable::load(loadChunkFile(languageFilePath(gameFolder, language)));
    return std::make_unique<MainMenuPreview>(std::move(packages), std::move(texts),
                                             loadFontSet(gameFolder, language));
}

// Only records the id; repeated presses stay as separate entries in order.
void MainMenuPreview::pressButton(std::uint32_t id) {
    logLine("Frontend: Knopf %08x", id);
    pressed_.push_back(id);
}

void MainMenuPreview::onAction(MenuAction action) {
    switch (action) {
    case MenuAction::up:
    case MenuAction::down:
    case MenuAction::left:
    case MenuAction::right: {
        sounds_.push_back(static_cast<int>(action));
        static constexpr int kDirections[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
        // The action's value picks the row, so up, down, left and right must stay 0 to 3 in that
        // order: left is 2 and gives {-1, 0}.
        const auto& d = kDirections[static_cast<int>(action)];
        player_->moveFocus(d[0], d[1]);
        break;
    }
    case MenuAction::accept: {
        sounds_.push_back(4);
        // Reports left from scripts (INIT, highlights) are not presses.
        player_->takeNotifications();
        // Read before activation, so the fallback below names the button that was pressed even if
        // activation shifts the focus.
        const std::int32_t focus = player_->focus();
        player_->activateFocus();
        const std::vector<Notification> reports = player_->takeNotifications();
        for (const Notification& report : reports) pressButton(report.argument);
        // A button that reports nothing still counts as pressed, under its own name hash. A
        // negative focus means no button, so nothing is recorded.
        if (reports.empty() && focus >= 0)
            pressButton(player_->package().objects[static_cast<std::size_t>(focus)].nameHash);
        break;
    }
    case MenuAction::quit: quit_ = true; break;
    default: break;
    }
}

void MainMenuPreview::onKey(int virtualKey) {
    switch (virtualKey) {
    case kKeyUp: onAction(MenuAction::up); break;
    case kKeyDown: onAction(MenuAction::down); break;
    case kKeyLeft: onAction(MenuAction::left); break;
    case kKeyRight: onAction(MenuAction::right); break;
    case kKeyReturn: onAction(MenuAction::accept); break;
    case kKeyBack: onAction(MenuAction::back); break;
    default: break;
    }
}

void MainMenuPreview::update(float milliseconds) {
    player_->update(milliseconds);
    // Reports raised by running scripts are dropped here, so they neither pile up nor count as
    // presses.
    player_->takeNotifications();
}

void MainMenuPreview::draw(QuadDevice& device, const QuadTextures& textures, const RectF& picture) const {
    player_->draw(device, textures, fonts_, &language_, picture);
}

}  // namespace velk::frontend

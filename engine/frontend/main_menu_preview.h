#pragma once
// The menu's front end until the screen machine takes over: the main menu
// package of FrontB.lzc as one player, focus moved by the menu actions and
// the pressed buttons logged.
#include "engine/data/language_table.h"
#include "engine/frontend/menu_input.h"
#include "engine/frontend/package_player.h"
#include "engine/render/font_set.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velk::frontend {

inline constexpr const char* kMainMenuPackage = "MU_Main_PC.fng";

class MainMenuPreview {
public:
    // Raises "FEng-Paket fehlt: MU_Main_PC.fng" when the packages lack it.
    MainMenuPreview(std::vector<FEngPackage> packages, LanguageTable language, FontSet fonts);

    // FrontEnd\FrontB.lzc, the language file and the fonts of the game folder.
    static std::unique_ptr<MainMenuPreview> load(const std::string& gameFolder, std::string_view language);

    void onAction(MenuAction action);
    // The arrows, Enter and Backspace as their actions; other keys do nothing.
    void onKey(int virtualKey);
    void update(float milliseconds);
    void draw(QuadDevice& device, const QuadTextures& textures, const RectF& picture) const;

    // Menu sound numbers queued since the last call.
    std::vector<int> takeMenuSounds() { return std::exchange(sounds_, {}); }
    bool wantsQuit() const { return quit_; }
    // The main menu leaves Escape to the window.
    bool escapeCloses() const { return true; }
    // Name hashes of the buttons pressed so far.
    const std::vector<std::uint32_t>& pressed() const { return pressed_; }
    const PackagePlayer& screen() const { return *player_; }

private:
    void pressButton(std::uint32_t id);

    std::shared_ptr<const std::vector<FEngPackage>> packages_;
    LanguageTable language_;
    FontSet fonts_;
    std::unique_ptr<PackagePlayer> player_;
    std::vector<int> sounds_;
    std::vector<std::uint32_t> pressed_;
    bool quit_ = false;
};

}  // namespace velk::frontend

#pragma once
// The screen machine of the menus: one screen package at a time as a player,
// an optional background player behind it and a dialog over it; menu actions
// become focus moves, button presses and screen changes, and the end of the
// road is a quick race, a career event or "quit" for the menu mode to take.
#include "engine/data/language_table.h"
#include "engine/data/track_list.h"
#include "engine/frontend/menu_input.h"
#include "engine/frontend/menu_requests.h"
#include "engine/frontend/package_player.h"
#include "engine/render/font_set.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velk {
class Career;
struct VehicleParams;
}  // namespace velk

namespace velk::frontend {

enum Screen : int {
    kScreenMain = 0,
    kScreenMode = 1,
    kScreenTrack = 2,
    kScreenCar = 3,
    kScreenTuning = 4,
    kScreenCareerMenu = 5,
    kScreenMap = 6,
    kScreenBriefing = 7,
    kScreenCareerPerformance = 8,
    kScreenCustomize = 12,
    kScreenGarage = 13,
    kScreenNewOrLoad = 14,
};

// The career menu's package is found by this name hash.
inline constexpr std::uint32_t kCareerMenuHash = 0xB5FF7906;
inline constexpr std::uint32_t kQuickRaceButton = 0xDE511657;
inline constexpr std::uint32_t kCareerButton = 0xD7BA6011;
inline constexpr std::uint32_t kActivateMessage = 0x0C407210;
inline constexpr std::uint32_t kFinalCareerEvent = 113;

// Quick-race modes in the order the mode screen lists them, with the
// language text of each title.
struct QuickRaceMode {
    int number;
    std::uint32_t title;
    const char16_t* fallback;  // shown when the language file lacks the title
};
inline constexpr std::array<QuickRaceMode, 6> kQuickRaceModes = {{{0, 0xD14B7FCD, u"CIRCUIT"},
                                                                  {1, 0x817E429A, u"SPRINT"},
                                                                  {5, 0x8D9A96D8, u"DRAG"},
                                                                  {6, 0x40ED9413, u"DRIFT"},
                                                                  {2, 0x7019FB10, u"KNOCKOUT"},
                                                                  {3, 0xCC4E72B1, u"TIME TRIAL"}}};

// The upgrade level each tuning row edits.
inline constexpr std::array<int, 9> kTuningRowLevels = {2, 6, 7, 5, 3, 8, 0, 1, 4};

// A track offers a mode when the mode's bit is set in its front-end value.
bool offersMode(const FrontEndTrack& track, int mode);

// The quick race's cars: every car type that is not a traffic car and whose
// model file exists, in table order.
std::vector<std::string> quickRaceCars(const std::vector<VehicleParams>& types,
                                       const std::function<bool(const std::string& car)>& geometryExists);

// Everything the screens read, loaded once with the menu.
struct FrontEndData {
    std::vector<FEngPackage> packages;
    LanguageTable language;
    FontSet fonts;
    std::vector<FrontEndTrack> tracks;
    std::vector<std::string> cars;  // the quick-race car list
    // The career's first car and its price (third record of the car table).
    std::optional<std::pair<std::string, float>> startCar;
};

// Raises "FEng-Paket fehlt: " + name for the first package the menus cannot
// do without that is missing.
void requireMenuPackages(const std::vector<FEngPackage>& packages);

// FrontEnd\FrontB.lzc (packages and track table), the language file and
// fonts, and the car types of Global\GLOBALB.BUN with the car folders.
FrontEndData loadFrontEndData(const std::string& gameFolder, std::string_view language);

// A career event the player chose in the briefing.
struct CareerEventChoice {
    std::uint32_t event = 0;
    std::int32_t difficulty = 1;
};

class FrontEnd {
public:
    // Raises "FEng-Paket fehlt: " + name when a required package is missing;
    // shows the main menu.
    explicit FrontEnd(FrontEndData data, Career* career = nullptr);
    ~FrontEnd();

    void setCareer(Career* career) { career_ = career; }

    // False (and a log line) when the screen's package is missing: the
    // current screen stays.
    bool showScreen(int screen);
    void onAction(MenuAction action);
    // The arrows, Enter, Backspace and Escape as their actions.
    void onKey(int virtualKey);
    void pressButton(std::uint32_t id);
    void update(float milliseconds);
    void draw(QuadDevice& device, const QuadTextures& textures, const RectF& picture) const;

    void showOkDialog(std::uint32_t textId, bool keepButtonText = false);
    void showConfirmDialog(int kind, std::uint32_t textId);

    // What the menu mode takes.
    std::vector<int> takeMenuSounds() { return std::exchange(sounds_, {}); }
    std::optional<app::RaceChoice> takeRaceRequest() { return std::exchange(race_, std::nullopt); }
    std::optional<CareerEventChoice> takeCareerEvent() { return std::exchange(careerEvent_, std::nullopt); }
    bool takeSaveRequest() { return std::exchange(saveRequested_, false); }
    bool wantsQuit() const { return quit_; }
    bool escapeCloses() const { return true; }

    // The state of the screens.
    int screen() const { return screen_; }
    bool dialogOpen() const { return dialog_ != nullptr; }
    int dialogKind() const { return dialogKind_; }
    const PackagePlayer& screenPlayer() const { return *player_; }
    const PackagePlayer* backgroundPlayer() const { return background_.get(); }
    const PackagePlayer* dialogPlayer() const { return dialog_.get(); }
    int chosenMode() const { return chosenMode_; }
    const std::vector<std::pair<std::int32_t, int>>& modeList() const { return modes_; }
    const std::vector<int>& trackList() const { return trackList_; }
    std::size_t trackIndex() const { return trackIndex_; }
    const std::vector<std::string>& carList() const { return data_.cars; }
    std::size_t carIndex() const { return carIndex_; }
    int tuningRow() const { return tuningRow_; }
    const std::array<std::int32_t, 11>& levels() const { return levels_; }
    std::size_t eventIndex() const { return eventIndex_; }
    std::uint32_t briefingEvent() const { return briefingEvent_; }
    bool confirmed(int kind) const { return kind == 2 ? profileFlag_ : kind == 3 ? secondFlag_ : careerConfirmed_; }

private:
    PackagePlayer& player() { return *player_; }
    std::unique_ptr<PackagePlayer> playerOf(const FEngPackage& package) const;
    const FEngPackage* packageOf(int screen) const;
    std::int32_t object(std::string_view name) const { return player_->objectNamed(name); }
    void setLanguageText(PackagePlayer& player, std::int32_t i, std::uint32_t textId, std::u16string fallback) const;
    void setLabelText(std::int32_t i, const std::string& label, std::u16string fallback);

    void dialogAction(MenuAction action);
    void queueSound(MenuAction action);
    void accept();
    void back();
    void navigate(MenuAction action);

    void fillModes();
    void fillTrack();
    void fillCar();
    void fillTuning();
    void fillCareerMenu();
    void fillMap();
    void fillBriefing();

    void pressMainMenu(std::uint32_t id);
    void enterCareer();
    void pressCareerMenu(std::uint32_t id);
    void pressMap();
    void pressBriefing(std::uint32_t id);
    void requestRace(bool withCar);
    bool careerHasData() const;

    FrontEndData data_;
    std::shared_ptr<const std::vector<FEngPackage>> packages_;
    Career* career_ = nullptr;

    std::unique_ptr<PackagePlayer> player_;
    std::unique_ptr<PackagePlayer> background_;
    std::unique_ptr<PackagePlayer> dialog_;
    int dialogKind_ = 0;
    int screen_ = kScreenMain;
    std::vector<int> sounds_;

    std::vector<std::pair<std::int32_t, int>> modes_;  // (object index, mode number)
    int chosenMode_ = -1;
    std::vector<int> trackList_;
    std::size_t trackIndex_ = 0;
    std::size_t carIndex_ = 0;
    std::array<std::int32_t, 11> levels_{};
    int tuningRow_ = 0;

    std::size_t eventIndex_ = 0;
    std::uint32_t briefingEvent_ = 0;
    std::int32_t briefingDifficulty_ = 1;
    bool careerChanged_ = false;
    bool careerConfirmed_ = false;
    bool profileFlag_ = false;
    bool secondFlag_ = false;

    std::optional<app::RaceChoice> race_;
    std::optional<CareerEventChoice> careerEvent_;
    bool saveRequested_ = false;
    bool quit_ = false;
};

}  // namespace velk::frontend

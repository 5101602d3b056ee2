/*
 * Runs the menus as a state machine: one screen with its package player, sometimes a background
 * player behind it and a dialog in front. Keys become actions; onAction sends them to the open
 * dialog or else to the screen, where accept leads to pressButton and the directions to navigate.
 * showScreen replaces the players, then a fill function writes the current choice into the new
 * screen. Choices live in members such as trackIndex_, carIndex_ and levels_, so they survive a
 * change of screen. Results such as a chosen race, a save request or quitting are only recorded in
 * members here.
 */
#include "engine/frontend/front_end.h"

#include "common/log.h"
#include "common/paths.h"
#include "engine/career/career.h"
#include "engine/data/car_types.h"
#include "engine/data/file_access.h"
#include "engine/data/name_hash.h"
#include "engine/vehicle/car_files.h"

#include <algorithm>
#include <stdexcept>

namespace velk::frontend {
namespace {

// The menus cannot run without these: the first is shown by the constructor, and showScreen
// dereferences the last without a null check. Other packages may be absent, in which case
// showScreen logs it and refuses the screen.
constexpr const char* kRequiredPackages[] = {"MU_Main_PC.fng", "MU_QuickRaceModeSelect.fng",
                                             "MU_QuickRaceTrackSelect.fng", "MU_HorizontalBrowserBack.fng"};
constexpr const char* kOkDialog = "GenericOKDialogMedium.fng";
constexpr const char* kConfirmDialog = "GenericDialog.fng";
constexpr const char* kBrowserBack = "MU_HorizontalBrowserBack.fng";
constexpr const char* kMapScroller = "MU_TrackMapScroller.fng";

constexpr std::uint32_t kTextOk = 0x00000639;
constexpr std::uint32_t kTextCancel = 0x541389E5;
constexpr std::uint32_t kTextOnline = 0xD97A0791;
constexpr std::uint32_t kTextNotYet = 0xF3BD7D4E;
constexpr std::uint32_t kTextSafetyRaceFirst = 0x9837C6F6;
constexpr std::uint32_t kTextPartsMissing = 0xC00999E5;
constexpr std::uint32_t kTextCareerWon = 0xB0E803E8;

// Windows virtual-key codes of the menu keys.
constexpr int kKeyBack = 0x08, kKeyReturn = 0x0D, kKeyEscape = 0x1B, kKeyLeft = 0x25, kKeyUp = 0x26,
              kKeyRight = 0x27, kKeyDown = 0x28;

// Widens byte by byte without decoding an encoding, so it suits digits and plain ASCII names.
std::u16string ascii(std::string_view text) { return {text.begin(), text.end()}; }

// Left and right over a list of `size` entries, wrapping round; an empty
// list has no index to move.
std::size_t stepWrapped(std::size_t index, std::size_t size, int step) {
    if (size == 0) return 0;
    // Only the sign of `step` counts, and 0 would move forward, so callers return early on it.
    // Going back adds size - 1 to keep the unsigned sum from dropping below zero: index 0 of 5
    // gives (0 + 5 + 4) % 5 = 4, and index 4 going forward gives 10 % 5 = 0.
    return (index + size + (step < 0 ? size - 1 : 1)) % size;
}

// Relies on the four directions having the lowest values of MenuAction, with `right` as the last
// of them.
bool isNavigation(MenuAction action) { return static_cast<int>(action) <= static_cast<int>(MenuAction::right); }

}  // namespace

bool offersMode(const FrontEndTrack& track, int mode) {
    // The value is a bit set with one bit per mode: 5, binary 101, offers modes 0 and 2. The range
    // test comes first because shifting 32 bits by 32 or more, or by a negative count, is
    // undefined.
    return mode >= 0 && mode < 32 && (static_cast<std::uint32_t>(track.value) >> mode & 1u) != 0;
}

// Keeps the order of `types`, which becomes the order in which the car screen steps through them.
// The usage is tested first, so the geometry lookup is skipped for types of usage 2.
std::vector<std::string> quickRaceCars(const std::vector<VehicleParams>& types,
                                       const std::function<bool(const std::string& car)>& geometryExists) {
    std::vector<std::string> cars;
    for (const VehicleParams& type : types)
        if (type.usage != 2 && geometryExists(type.name)) cars.push_back(type.name);
    return cars;
}

void requireMenuPackages(const std::vector<FEngPackage>& packages) {
    for (const char* name : kRequiredPackages)
        if (!findPackage(packages, name)) throw std::runtime_error(std::string("FEng-Paket fehlt: ") + name);
}

FrontEndData loadFrontEndData(const std::string& gameFolder, std::string_view language) {
    FrontEndData data;
    const ChunkFile frontEnd = loadChunkFile(joinPath(gameFolder, "FrontEnd\\FrontB.lzc"));
    data.packages = loadPackages(frontEnd);
    requireMenuPackages(data.packages);  // before the other tables, whose errors would hide it
    data.tracks = loadFrontEndTrackTable(frontEnd);
    data.language = LanguageTable::load(loadChunkFile(languageFilePath(gameFolder, language)));
    data.fonts = loadFontSet(gameFolder, language);
    const ChunkFile global = loadChunkFile(joinPath(gameFolder, "Global\\GLOBALB.BUN"));
    const GameFolderFiles files(gameFolder);
    data.cars = quickRaceCars(loadCarTypes(global),
                              [&](const std::string& car) { return files.exists("Cars\\" + car + "\\GEOMETRY.BIN"); });
    try {
        const std::vector<CarTypeSummary> summaries = loadCarTypeSummaries(global);
        // The third entry is the preferred start car. A table with fewer than three entries and
        // one that fails to load both leave startCar unset for the fallback below.
        if (summaries.size() >= 3) data.startCar = {summaries[2].name, static_cast<float>(summaries[2].price)};
    } catch (const std::exception&) {
        // Too short a table: the career starts in the first quick-race car.
    }
    // The fallback car has price 0. With no cars either, startCar stays unset and enterCareer
    // refuses to begin a new career.
    if (!data.startCar && !data.cars.empty()) data.startCar = {data.cars.front(), 0.0f};
    return data;
}

// The packages are moved out of data_ into a shared list, so from here on they must be read
// through packages_. Members are initialised in the order of their declaration, which means data_
// has to be declared before packages_.
FrontEnd::FrontEnd(FrontEndData data, Career* career)
    : data_(std::move(data)),
      packages_(std::make_shared<const std::vector<FEngPackage>>(std::move(data_.packages))),
      career_(career) {
    // Checked again because `data` need not come from loadFrontEndData. With the main package
    // present, showScreen succeeds and player_ is set, which update and draw take for granted.
    requireMenuPackages(*packages_);
    showScreen(kScreenMain);
}

FrontEnd::~FrontEnd() = default;

std::unique_ptr<PackagePlayer> FrontEnd::playerOf(const FEngPackage& package) const {
    // The shared pointer points at one package but shares ownership of the whole list, so the list
    // stays alive as long as a player uses it.
    auto player = std::make_unique<PackagePlayer>(std::shared_ptr<const FEngPackage>(packages_, &package));
    player->takeNotifications();  // reports of the INIT scripts are no presses
    return player;
}

// Null has two causes: a screen with no entry here, or an entry whose package is not in the loaded
// files. showScreen treats both alike.
const FEngPackage* FrontEnd::packageOf(int screen) const {
    switch (screen) {
    case kScreenMain: return findPackage(*packages_, "MU_Main_PC.fng");
    case kScreenMode: return findPackage(*packages_, "MU_QuickRaceModeSelect.fng");
    case kScreenTrack: return findPackage(*packages_, "MU_QuickRaceTrackSelect.fng");
    case kScreenCar: return findPackage(*packages_, "MU_QuickRaceCarSelect.fng");
    case kScreenTuning:
    case kScreenCareerPerformance: return findPackage(*packages_, "MU_PerformanceStats.fng");
    case kScreenCareerMenu: return findPackageByHash(*packages_, kCareerMenuHash);
    case kScreenMap: return findPackage(*packages_, "MU_UG_MapScreen.fng");
    case kScreenBriefing: return findPackage(*packages_, "MU_UG_EventBriefing.fng");
    case kScreenCustomize: return findPackage(*packages_, "MU_MainMenuCarCustomize.fng");
    case kScreenNewOrLoad: return findPackage(*packages_, "MU_UG_NewOrLoad_PC2.fng");
    default: return nullptr;  // the options and the garage bring their own packages
    }
}

bool FrontEnd::showScreen(int screen) {
    // The package is looked up before anything is changed, so a refused screen leaves the current
    // one, its dialog and its background in place.
    const FEngPackage* package = packageOf(screen);
    if (!package) {
        logLine("Frontend: kein Paket für Bildschirm %d", screen);
        return false;
    }
    background_.reset();
    // The dialog is closed before the fill functions run, because fillCareerMenu may open a new
    // one that has to stay.
    dialog_.reset();
    dialogKind_ = 0;
    if (screen == kScreenMap) {
        if (const FEngPackage* scroller = findPackage(*packages_, kMapScroller)) {
            background_ = playerOf(*scroller);
            for (const char* hidden : {"Difficulty", "Level"})
                background_->setVisible(background_->objectNamed(hidden), false);
        }
    } else if (screen == kScreenTrack) {
        // Dereferenced without a test because the constructor has made sure that this package
        // exists; the map's scroller is not required and is tested above.
        background_ = playerOf(*findPackage(*packages_, kBrowserBack));
        background_->setVisible(background_->objectNamed("UpgradeLevelIcon"), false);
    }
    // The new player is built while the old one still exists, so its address differs; accept uses
    // that to notice a change of screen. player_ and screen_ have to be set before the fill
    // functions, which write through player().
    player_ = playerOf(*package);
    screen_ = screen;
    logLine("Frontend: %s", package->name.c_str());
    switch (screen) {
    case kScreenMode: fillModes(); break;
    case kScreenTrack: fillTrack(); break;
    case kScreenCar:
    case kScreenCustomize: fillCar(); break;
    case kScreenTuning: fillTuning(); break;
    case kScreenCareerMenu: fillCareerMenu(); break;
    case kScreenMap: fillMap(); break;
    case kScreenBriefing: fillBriefing(); break;
    default: player_->moveFocus(0, 1); break;  // the first button takes the focus
    }
    return true;
}

// Hands the player the text id if the language table has it, and a plain text otherwise. It takes
// the player as a parameter because dialogs use it as well as screens.
void FrontEnd::setLanguageText(PackagePlayer& player, std::int32_t i, std::uint32_t textId,
                               std::u16string fallback) const {
    if (data_.language.find(textId))
        player.setStringHash(i, textId);
    else
        player.setText(i, std::move(fallback));
}

// Looks up the text at once, unlike setLanguageText, and writes it to the current screen. The
// label is hashed with nameHash, not with the nameHashUpper used for button names.
void FrontEnd::setLabelText(std::int32_t i, const std::string& label, std::u16string fallback) {
    if (const auto text = data_.language.find(nameHash(label)))
        player().setText(i, *text);
    else
        player().setText(i, std::move(fallback));
}

// --- actions -------------------------------------------------------------

void FrontEnd::onKey(int virtualKey) {
    // No key leads to customize, quit or del; those actions have to be passed to onAction
    // directly.
    switch (virtualKey) {
    case kKeyUp: onAction(MenuAction::up); break;
    case kKeyDown: onAction(MenuAction::down); break;
    case kKeyLeft: onAction(MenuAction::left); break;
    case kKeyRight: onAction(MenuAction::right); break;
    case kKeyReturn: onAction(MenuAction::accept); break;
    case kKeyBack:
    case kKeyEscape: onAction(MenuAction::back); break;
    default: break;
    }
}

// Runs before the action is carried out, so it judges by the screen and dialog that the action
// meets. Directions queue their own enum value, accept 4 and back 5; opening a dialog adds 6
// elsewhere.
void FrontEnd::queueSound(MenuAction action) {
    const int number = static_cast<int>(action);
    if (isNavigation(action)) {
        // Directions do nothing in a dialog of kind 0, so they are silent there.
        if (!dialog_ || dialogKind_ != 0) sounds_.push_back(number);
    } else if (action == MenuAction::accept) {
        sounds_.push_back(4);
    } else if (action == MenuAction::customize) {
        if (screen_ == kScreenCar && !dialog_) sounds_.push_back(4);
    } else if (action == MenuAction::back) {
        // Back has no effect on the main screen, so it makes no sound unless a dialog is open to
        // be closed.
        if (dialog_ || screen_ != kScreenMain) sounds_.push_back(5);
    }
}

void FrontEnd::onAction(MenuAction action) {
    queueSound(action);
    // An open dialog takes every action, so nothing reaches the screen behind it; quit is ignored
    // until the dialog is closed.
    if (dialog_) {
        dialogAction(action);
        return;
    }
    switch (action) {
    case MenuAction::accept: accept(); break;
    case MenuAction::back: back(); break;
    case MenuAction::customize:
        if (screen_ == kScreenCar) showScreen(kScreenTuning);
        break;
    case MenuAction::quit: quit_ = true; break;
    case MenuAction::del: break;
    default: navigate(action); break;
    }
}

// Presses the focused button and acts on what its scripts report. Old notifications are cleared
// first so that only reports of this press are read. Each report's argument is the button id for
// pressButton; without reports the screen decides below which id to use.
void FrontEnd::accept() {
    player().takeNotifications();
    const std::int32_t focus = player().focus();
    player().activateFocus();
    const std::vector<Notification> reports = player().takeNotifications();
    if (!reports.empty()) {
        // Once a press has changed the screen or opened a dialog, the other
        // reports belonged to the screen that is gone.
        const PackagePlayer* pressedOn = player_.get();
        for (const Notification& report : reports) {
            if (player_.get() != pressedOn || dialog_) break;
            pressButton(report.argument);
        }
        return;
    }
    // These screens do not tell buttons apart, so 0 serves as the id. Elsewhere the focused
    // object's name hash is used, which is what the press functions compare with.
    switch (screen_) {
    case kScreenCar:
    case kScreenTuning:
    case kScreenMap:
    case kScreenCareerPerformance:
    case kScreenCustomize:
    case kScreenGarage: pressButton(0); break;
    default:
        // A screen without focus has no button to press (the track screen
        // presses for its track list instead).
        if (focus >= 0)
            pressButton(player().package().objects[static_cast<std::size_t>(focus)].nameHash);
        else if (screen_ == kScreenTrack)
            pressButton(0);
        break;
    }
}

void FrontEnd::back() {
    switch (screen_) {
    case kScreenMode:
    case kScreenCustomize: showScreen(kScreenMain); break;
    case kScreenTrack: showScreen(kScreenMode); break;
    case kScreenCar: showScreen(kScreenTrack); break;
    case kScreenTuning: showScreen(kScreenCar); break;
    case kScreenCareerPerformance:
        // exchange reads and clears the flag in one step, so one batch of changes leads to one
        // save request and leaving again unchanged to none.
        if (std::exchange(careerChanged_, false)) saveRequested_ = true;
        showScreen(kScreenCareerMenu);
        break;
    case kScreenBriefing: showScreen(kScreenMap); break;
    case kScreenMap: showScreen(kScreenCareerMenu); break;
    case kScreenCareerMenu: showScreen(kScreenMain); break;
    default: break;
    }
}

// Receives only the four directions, since onAction handles the other actions itself. At most one
// of `step` and `rowStep` is nonzero; list screens ignore up and down.
void FrontEnd::navigate(MenuAction action) {
    const int step = action == MenuAction::left ? -1 : action == MenuAction::right ? 1 : 0;
    const int rowStep = action == MenuAction::up ? -1 : action == MenuAction::down ? 1 : 0;
    switch (screen_) {
    case kScreenTrack:
        if (step == 0 || trackList_.empty()) return;
        trackIndex_ = stepWrapped(trackIndex_, trackList_.size(), step);
        fillTrack();
        return;
    case kScreenCar:
    case kScreenCustomize:
        if (step == 0 || data_.cars.empty()) return;
        carIndex_ = stepWrapped(carIndex_, data_.cars.size(), step);
        fillCar();
        return;
    case kScreenTuning:
        if (rowStep != 0) {
            // Adding 9 first keeps the sum from going negative: row 0 going up gives (0 + 9 - 1) %
            // 9 = 8.
            tuningRow_ = (tuningRow_ + 9 + rowStep) % 9;
        } else {
            std::int32_t& level = levels_[static_cast<std::size_t>(kTuningRowLevels[static_cast<std::size_t>(tuningRow_)])];
            // Levels stop at 0 and 3 instead of wrapping like the lists. kTuningRowLevels
            // translates the row on screen into an index into levels_.
            level = std::clamp(level + step, 0, 3);
        }
        fillTuning();
        return;
    case kScreenMap: {
        if (step == 0 || !career_) return;
        eventIndex_ = stepWrapped(eventIndex_, career_->state.openEvents.size(), step);
        fillMap();
        return;
    }
    case kScreenCareerPerformance:
    case kScreenGarage: return;
    default: {
        // Indexed by the action's value, so the rows must keep the enum's order: up, down, left,
        // right.
        static constexpr int kDirections[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
        const auto& d = kDirections[static_cast<int>(action)];
        player().moveFocus(d[0], d[1]);
        return;
    }
    }
}

// --- buttons -------------------------------------------------------------

void FrontEnd::pressButton(std::uint32_t id) {
    // What an id means depends on the current screen. The main menu, mode, career menu and
    // briefing screens compare it with name hashes; the others here act on the press alone.
    switch (screen_) {
    case kScreenMain: pressMainMenu(id); break;
    case kScreenMode:
        for (const auto& [index, mode] : modes_) {
            if (player().package().objects[static_cast<std::size_t>(index)].nameHash != id) continue;
            chosenMode_ = mode;
            showScreen(kScreenTrack);
            // Leaving at once matters: showScreen has replaced the player, and the remaining
            // indices in modes_ belong to the old package.
            return;
        }
        break;
    case kScreenTrack:
        // No track offers the mode: nothing to race on.
        if (trackList_.empty()) return;
        // Without cars there is nothing to select, so the car screen is skipped and the race is
        // requested with no car named.
        if (data_.cars.empty())
            requestRace(false);
        else
            showScreen(kScreenCar);
        break;
    case kScreenCar:
    case kScreenTuning:
        if (!data_.cars.empty() && !trackList_.empty()) requestRace(true);
        break;
    case kScreenCareerMenu: pressCareerMenu(id); break;
    case kScreenMap: pressMap(); break;
    case kScreenBriefing: pressBriefing(id); break;
    case kScreenCustomize:
        logLine("Frontend: keine Garage für '%s'",
                data_.cars.empty() ? "" : data_.cars[carIndex_ % data_.cars.size()].c_str());
        break;
    default: break;
    }
}

void FrontEnd::pressMainMenu(std::uint32_t id) {
    if (id == kQuickRaceButton) {
        showScreen(kScreenMode);
    } else if (id == kCareerButton) {
        enterCareer();
    } else if (id == nameHashUpper("Online")) {
        // Customize needs an active career that has a car; in other cases the press falls through
        // to the "not yet" dialog.
        showOkDialog(kTextOnline);
    } else if (id == nameHashUpper("Customize") && career_ && career_->state.active && !career_->state.car.empty()) {
        showScreen(kScreenCustomize);
    } else {
        // The options screens come with their own packages; until then they
        // answer like every other button without a screen.
        showOkDialog(kTextNotYet);
    }
}

// trackList_ must not be empty, and neither must data_.cars if `withCar` is set, because the
// remainders would otherwise divide by zero; pressButton checks both. The choice is left in race_
// and the screen stays as it is.
void FrontEnd::requestRace(bool withCar) {
    app::RaceChoice choice;
    choice.mode = chosenMode_;
    choice.track = trackList_[trackIndex_ % trackList_.size()];
    choice.levels = levels_;
    if (withCar) {
        choice.car = data_.cars[carIndex_ % data_.cars.size()];
        logLine("Frontend: Rennen Modus %d, Strecke %d, Auto %s", choice.mode, choice.track, choice.car.c_str());
    } else {
        logLine("Frontend: Rennen Modus %d, Strecke %d", choice.mode, choice.track);
    }
    race_ = std::move(choice);
}

// --- quick race screens --------------------------------------------------

void FrontEnd::fillModes() {
    player().setVisible(object("splitscreenheader"), false);
    std::vector<std::int32_t> slots;
    // All seven slots are hidden and disabled first, so slots that get no mode cannot be seen or
    // focused.
    for (int k = 1; k <= 7; ++k) {
        const std::int32_t i = object("Mode_" + std::to_string(k));
        player().setVisible(i, false);
        player().disable(i);
        slots.push_back(i);
    }
    modes_.clear();
    std::size_t next = 0;
    for (const QuickRaceMode& mode : kQuickRaceModes) {
        bool offered = false;
        for (const FrontEndTrack& track : data_.tracks) offered = offered || offersMode(track, mode.number);
        // A mode is listed if at least one track offers it. Offered modes take the slots in table
        // order without gaps, and those beyond the seventh slot are left out.
        if (!offered || next == slots.size()) continue;
        const std::int32_t i = slots[next++];
        if (i < 0) continue;
        player().setVisible(i, true);
        player().enable(i);
        setLanguageText(player(), i, mode.title, mode.fallback);
        modes_.emplace_back(i, mode.number);
    }
    // The focus goes to the mode chosen last if it is listed, so coming back from the track screen
    // lands on the same button. Otherwise it goes to the first mode, or to none with -1.
    std::int32_t focus = modes_.empty() ? -1 : modes_.front().first;
    for (const auto& [index, mode] : modes_)
        if (mode == chosenMode_) focus = index;
    player().setFocus(focus);
}

void FrontEnd::fillTrack() {
    std::vector<int> tracks;
    for (const FrontEndTrack& track : data_.tracks)
        if (offersMode(track, chosenMode_)) tracks.push_back(track.number);
    // The index is reset only when the list really differs. Stepping through tracks therefore
    // keeps its place, while a mode with other tracks starts at the first. An unchanged list also
    // keeps the index in range for the access below.
    if (tracks != trackList_) {
        trackList_ = std::move(tracks);
        trackIndex_ = 0;
    }
    const std::int32_t name = object("TrackName");
    if (trackList_.empty()) {
        player().setText(name, u"-");
        return;
    }
    const int number = trackList_[trackIndex_];
    setLabelText(name, trackNameLabel(number), ascii(std::to_string(number)));
}

void FrontEnd::fillCar() {
    const std::int32_t name = object("CarName");
    if (data_.cars.empty()) {
        player().setText(name, u"-");
        return;
    }
    carIndex_ %= data_.cars.size();
    player().setText(name, ascii(data_.cars[carIndex_]));
}

void FrontEnd::fillTuning() {
    // The row is shown counting from 1 and the level as stored: row 0 at level 2 reads "ROW 1:
    // LEVEL 2".
    const int level = levels_[static_cast<std::size_t>(kTuningRowLevels[static_cast<std::size_t>(tuningRow_)])];
    player().setText(object("Level"),
                     ascii("ROW " + std::to_string(tuningRow_ + 1) + ": LEVEL " + std::to_string(level)));
}

// --- career screens ------------------------------------------------------

bool FrontEnd::careerHasData() const { return career_ && !career_->state.events.empty(); }

void FrontEnd::enterCareer() {
    if (!careerHasData()) {
        logLine("Frontend: Karriere ohne Karrieredaten");
        return;
    }
    CareerState& state = career_->state;
    // A career is continued only if it is active and event 0 is won. In other cases startNew is
    // called on the same state, even if a career was already active.
    if (!(state.active && state.statusOf(0) == kStatusWon)) {
        if (!data_.startCar) {
            logLine("Frontend: Karriere ohne Karrieredaten");
            return;
        }
        state.startNew(data_.startCar->first, 1, data_.startCar->second);
        logLine("Frontend: neue Karriere (Überspring-Pfad), Auto %s, Bargeld %.0f", state.car.c_str(),
                static_cast<double>(state.cash));
        // A newly begun career asks for a save at once; continuing one does not.
        saveRequested_ = true;
    }
    showScreen(kScreenCareerMenu);
}

void FrontEnd::fillCareerMenu() {
    player().moveFocus(0, 1);
    if (!career_) return;
    const CareerState& state = career_->state;
    // The cast drops the fraction: 1999.9 is shown as 1999.
    player().setText(object("cashola"), ascii("$$" + std::to_string(static_cast<long long>(state.cash))));
    for (const char* name : {"UGRanking", "Magazines", "STATISTICS"}) player().disable(object(name));
    if (state.statusOf(kFinalCareerEvent) == kStatusWon) {
        for (const char* name : {"MapScreen", "SAVE", "CUSTOMIZE"}) player().disable(object(name));
        showOkDialog(kTextCareerWon);
    }
    // The focus was set before buttons were disabled, so it may now rest on one that cannot be
    // pressed. It is cleared first so that the search starts from no focus instead of from the
    // disabled button.
    if (player().focus() >= 0 && !player().isFocusable(player().focus())) {
        player().setFocus(-1);
        player().moveFocus(0, 1);
    }
}

void FrontEnd::pressCareerMenu(std::uint32_t id) {
    if (id == nameHashUpper("MapScreen")) {
        showScreen(kScreenMap);
    } else if (id == nameHashUpper("SAVE")) {
        // Only records the wish to save; nothing is written here.
        saveRequested_ = true;
        logLine("Frontend: Karriere speichern");
    } else if (id == nameHashUpper("CUSTOMIZE")) {
        logLine("Frontend: keine Garage für '%s'", career_ ? career_->state.car.c_str() : "");
    } else {
        logLine("Frontend: Knotenpunkt-Knopf %08x kommt mit späteren Meilensteinen", id);
    }
}

void FrontEnd::fillMap() {
    if (!career_) return;
    // Brings the list of open events up to date before it is shown, since results may have changed
    // it since the last visit.
    career_->state.refreshOpenEvents();
    const std::vector<std::uint32_t>& open = career_->state.openEvents;
    const std::int32_t name = object("EventName");
    if (open.empty()) {
        player().setText(name, u"-");
        return;
    }
    // The list may have become shorter than the remembered index, so the index is limited for the
    // access without being changed: index 4 with three open events shows entry 2 and the count "3
    // / 3".
    const std::uint32_t number = open[std::min(eventIndex_, open.size() - 1)];
    setLabelText(name, "EVENT_" + std::to_string(number) + "_TITLE", ascii("EVENT " + std::to_string(number)));
    player().setText(object("EventCount"),
                     ascii(std::to_string(std::min(eventIndex_, open.size() - 1) + 1) + " / " +
                           std::to_string(open.size())));
}

void FrontEnd::pressMap() {
    if (!career_) return;
    const std::vector<std::uint32_t>& open = career_->state.openEvents;
    if (open.empty()) return;
    // Uses the same limit as fillMap, so the event opened is the one on display. Number 0 opens no
    // briefing.
    const std::uint32_t number = open[std::min(eventIndex_, open.size() - 1)];
    if (number == 0) return;
    // Has to be set before showScreen, because fillBriefing reads it.
    briefingEvent_ = number;
    showScreen(kScreenBriefing);
}

void FrontEnd::fillBriefing() {
    const std::string prefix = "EVENT_" + std::to_string(briefingEvent_);
    setLabelText(object("TrackName"), prefix + "_TITLE", ascii("EVENT " + std::to_string(briefingEvent_)));
    setLabelText(object("EventDescBlurb"), prefix + "_DESCRIPTION", u"");
    const CareerEvent* event = career_ ? career_->state.findEvent(briefingEvent_) : nullptr;
    const char* purses[] = {"easy_purse", "medium_purse", "hard_purse"};
    for (std::size_t k = 0; k < 3; ++k) {
        // An event that is not found shows a purse of 0. The order easy, medium, hard matches the
        // difficulties 0, 1, 2 in pressBriefing.
        const long long amount = event ? static_cast<long long>(event->cash[k]) : 0;
        player().setText(object(purses[k]), ascii("$$" + std::to_string(amount)));
    }
    // The demo's events name no messenger: the messenger's objects stay hidden.
    for (const char* name : {"MessengerBlurb", "Messenger", "CharacterName", "Heads"})
        player().setVisible(object(name), false);
    // Medium is preselected, so accepting straight away chooses difficulty 1.
    player().setFocus(object("MEDIUM"));
}

void FrontEnd::pressBriefing(std::uint32_t id) {
    std::int32_t difficulty = -1;
    if (id == nameHashUpper("DECLINE")) {
        showScreen(kScreenMap);
        return;
    }
    if (id == nameHashUpper("EASY")) difficulty = 0;
    if (id == nameHashUpper("MEDIUM")) difficulty = 1;
    if (id == nameHashUpper("HARD")) difficulty = 2;
    // Still -1 means that the id belonged to no difficulty button, and the press is ignored.
    if (difficulty < 0 || !career_) return;
    const int readiness = career_->state.eventReadiness(briefingEvent_);
    if (readiness != kReady) {
        // Readiness values other than kReady and kSafetyRaceFirst are all reported as missing
        // parts.
        const bool safety = readiness == kSafetyRaceFirst;
        showOkDialog(safety ? kTextSafetyRaceFirst : kTextPartsMissing);
        logLine("Frontend: Event %u gesperrt (%s)", briefingEvent_,
                safety ? "erst Safety Race" : "Leistungsteile fehlen");
        return;
    }
    briefingDifficulty_ = difficulty;
    // The event is only recorded here; the briefing stays on screen.
    careerEvent_ = CareerEventChoice{briefingEvent_, difficulty};
    logLine("Frontend: Karriere Event %u, Schwierigkeit %d", briefingEvent_, difficulty);
}

// --- dialogs -------------------------------------------------------------

void FrontEnd::showOkDialog(std::uint32_t textId, bool keepButtonText) {
    const FEngPackage* package = findPackage(*packages_, kOkDialog);
    if (!package) return;
    dialog_ = playerOf(*package);
    dialogKind_ = 0;
    sounds_.push_back(6);
    if (textId != 0) dialog_->setStringHash(dialog_->objectNamed("message_blurb"), textId);
    const std::int32_t button = dialog_->objectNamed("button1");
    if (!keepButtonText) setLanguageText(*dialog_, button, nameHashUpper("OK"), u"OK");
    dialog_->setFocus(button);
}

void FrontEnd::showConfirmDialog(int kind, std::uint32_t textId) {
    const FEngPackage* package = findPackage(*packages_, kConfirmDialog);
    if (!package) return;
    dialog_ = playerOf(*package);
    // The kind decides what a yes does in dialogAction. It is held to 1 to 3 because 0 would make
    // this a plain OK dialog.
    dialogKind_ = std::clamp(kind, 1, 3);
    sounds_.push_back(6);
    dialog_->setStringHash(dialog_->objectNamed("message_blurb"), textId);
    setLanguageText(*dialog_, dialog_->objectNamed("button1"), kTextOk, u"OK");
    setLanguageText(*dialog_, dialog_->objectNamed("button2"), kTextCancel, u"CANCEL");
    // Cancel has the focus at first, so a hasty accept confirms nothing.
    dialog_->setFocus(dialog_->objectNamed("button2"));
}

void FrontEnd::dialogAction(MenuAction action) {
    if (dialogKind_ == 0) {
        if (action == MenuAction::accept || action == MenuAction::back) dialog_.reset();
        return;
    }
    const std::int32_t yes = dialog_->objectNamed("button1");
    if (action == MenuAction::left) dialog_->setFocus(yes);
    if (action == MenuAction::right) dialog_->setFocus(dialog_->objectNamed("button2"));
    if (action != MenuAction::accept && action != MenuAction::back) return;
    // The test for yes >= 0 matters when button1 is missing: both it and an empty focus may be -1,
    // and their being equal must not count as a yes. Back is a no wherever the focus is.
    const bool confirm = action == MenuAction::accept && yes >= 0 && dialog_->focus() == yes;
    // The kind is copied and the dialog closed before the answer takes effect, because showScreen
    // below clears both itself.
    const int kind = dialogKind_;
    dialog_.reset();
    dialogKind_ = 0;
    if (!confirm) return;
    if (kind == 1) careerConfirmed_ = true;
    if (kind == 2) {
        profileFlag_ = true;
        showScreen(kScreenNewOrLoad);
    }
    if (kind == 3) secondFlag_ = true;
}

// --- frames --------------------------------------------------------------

void FrontEnd::update(float milliseconds) {
    // Background and screen keep running while a dialog is open, so their animations do not freeze
    // behind it.
    if (background_) background_->update(milliseconds);
    player_->update(milliseconds);
    if (dialog_) dialog_->update(milliseconds);
}

void FrontEnd::draw(QuadDevice& device, const QuadTextures& textures, const RectF& picture) const {
    // The order is back to front: what is drawn later covers what came before, so the dialog has
    // to come last.
    if (background_) background_->draw(device, textures, data_.fonts, &data_.language, picture);
    player_->draw(device, textures, data_.fonts, &data_.language, picture);
    if (dialog_) dialog_->draw(device, textures, data_.fonts, &data_.language, picture);
}

}  // namespace velk::frontend

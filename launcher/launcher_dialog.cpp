/*
 * Runs the launcher's dialog: tab pages are filled from the start data, read back, saved to two
 * ini files and turned into the command line that starts velk.exe. One shared state holds the
 * windows and the start data, so setLauncherStart has to run before the dialog is created. While
 * the dialog is open the controls hold the current values; state.start takes them over only in
 * saveAll, once they have passed the checks. Page controls report through their page to the main
 * dialog, which posts a refresh of the command line, while edits of the game folder wait for a
 * timer.
 */
#include "launcher/launcher_dialog.h"

#include "common/background_run.h"
#include "common/dialog_tools.h"
#include "common/engine_command.h"
#include "common/folder_discovery.h"
#include "common/game_options.h"
#include "common/log.h"
#include "common/paths.h"
#include "common/text_number.h"
#include "common/text_util.h"
#include "common/wide_text.h"
#include "launcher/resource.h"

#include <commctrl.h>
#include <uxtheme.h>

#include <array>
#include <optional>

namespace velk::launcher {
namespace {

// Private messages from the WM_APP range (0x8000 and up), clear of the WM_USER numbers that the
// dialog class uses itself.
constexpr UINT kRefreshCommandLine = 0x8001;
constexpr UINT kAutomaticAction = 0x8002;
constexpr UINT_PTR kFolderTimer = 1;
// Every edit of the folder restarts the wait, so the disk is looked at 400 ms after the last
// keystroke and not once per letter.
constexpr UINT kFolderDelayMs = 400;
constexpr wchar_t kTitle[] = L"trevok Launcher";
constexpr wchar_t kVersion[] = L"0.3.0";
constexpr wchar_t kDefaultItem[] = L"(Default)";

// The order counts: a value is at once the tab's index, the index into kPages and state.pages, and
// the number accepted as the start tab.
enum Page { gamePage, graphicsPage, developerPage, soundPage, controlsPage, pageCount };

struct PageSpec {
    const wchar_t* tab;
    int templateId;
};
// The last two pages share one template; makeOptionRows creates their rows at run time.
constexpr PageSpec kPages[pageCount] = {
    {L"Game", IDD_PAGE_GAME},         {L"Graphics", IDD_PAGE_GRAPHICS}, {L"Developer", IDD_PAGE_DEVELOPER},
    {L"Sound and game", IDD_PAGE_ROWS}, {L"Controls", IDD_PAGE_ROWS},
};

struct State {
    LauncherStart start;
    // Path from the latest folder check, not the raw text of the field. The track and car lists
    // are rebuilt only when it changes.
    std::string checkedFolder;
    std::string loggedCheck;  // folder and message of the check last logged
    bool folderValid = false;
    // Set for messages of a background run, a switch without a control and a page that could not
    // be built. A message box does not set it, and nothing here clears it.
    bool errorShown = false;
    HWND dialog = nullptr;
    std::array<HWND, pageCount> pages{};
    bool ready = false;  // every page is built and filled
};

State state;

HWND item(Page page, int id) { return GetDlgItem(state.pages[page], id); }

// The buffer has one place more for the terminator, then shrinks to the number of characters
// really copied, as the length asked for beforehand may be too large. A null window gives an empty
// text.
std::wstring windowText(HWND window) {
    if (!window) return {};
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

void setText(HWND window, const std::string& utf8) { SetWindowTextW(window, toWide(utf8).c_str()); }

bool isChecked(HWND button) { return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }
void setChecked(HWND button, bool on) { SendMessageW(button, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }
// Gives -1 (CB_ERR) when nothing is selected; callers have to expect that.
int selection(HWND list) { return static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0)); }
// An index of -1 clears the selection.
void select(HWND list, int index) { SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0); }
void addItem(HWND list, const std::wstring& text) {
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

bool isExistingFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(toWide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string velkExe() { return joinPath(state.start.launcherFolder, "velk.exe"); }

// A background run must not stop at a modal box that nobody closes, so the text goes to the status
// line and the flag is set. The log gets it either way.
void showError(const std::string& text) {
    logLine("Launcher: %s", text.c_str());
    if (isBackgroundRun()) {
        setText(GetDlgItem(state.dialog, IDC_STATUS), text);
        state.errorShown = true;
    } else {
        MessageBoxW(state.dialog, toWide(text).c_str(), kTitle, MB_OK | MB_ICONERROR);
    }
}

// ---- Building the pages --------------------------------------------------

void fillDeveloperLists() {
    for (const DevSwitch& entry : devSwitchTable()) {
        HWND control = entry.control ? item(developerPage, entry.control) : nullptr;
        // The gap is logged and flagged, and the loop goes on so that the remaining lists are
        // still filled.
        if (!control) {
            logLine("Launcher: -%.*s hat kein Bedienelement", static_cast<int>(entry.name.size()), entry.name.data());
            state.errorShown = true;
            continue;
        }
        if (entry.kind != SwitchKind::choice) continue;
        // The default takes index 0, which moves value i to index i + 1. Loading and reading the
        // page both rely on this shift.
        addItem(control, kDefaultItem);
        for (std::string_view value : choiceValues(entry)) addItem(control, toWide(choiceDisplayText(entry.name, value)));
        select(control, 0);
    }
    // The position is the stored value: 0 window, 1 borderless, 2 exclusive. Reordering the texts
    // would change what saved settings mean.
    for (const wchar_t* text : {L"Window", L"Borderless fullscreen", L"Exclusive fullscreen"})
        addItem(item(graphicsPage, IDC_WINDOW_MODE), text);
    // Here index 0 stands for fullscreenKind 1 and index 1 for fullscreenKind 2.
    for (const wchar_t* text : {L"Borderless fullscreen", L"Exclusive fullscreen"})
        addItem(item(graphicsPage, IDC_ALT_ENTER), text);
    for (const wchar_t* text : {L"Blurred", L"Black"}) addItem(item(graphicsPage, IDC_BORDERS), text);
}

// Alt+Enter only has a choice of its own in a window; in full screen it
// returns to the kind already in use.
void applyAltEnterRule() {
    const int mode = selection(item(graphicsPage, IDC_WINDOW_MODE));
    HWND altEnter = item(graphicsPage, IDC_ALT_ENTER);
    // Window mode 2 shows index 1 and mode 1 shows index 0, so the locked list names the kind in
    // use. In a window the user's choice stays.
    if (mode == 1 || mode == 2) select(altEnter, mode == 2 ? 1 : 0);
    EnableWindow(altEnter, mode == 1 || mode == 2 ? FALSE : TRUE);
}

void loadDisplayPages(const Settings& settings) {
    setChecked(item(gamePage, IDC_SKIP_INTRO), settings.skipIntro);
    setChecked(item(gamePage, IDC_ORIGINAL_TRAFFIC), settings.originalTraffic);
    // A stored mode other than 1 or 2 falls back to the window.
    const int mode = settings.windowMode == 1 || settings.windowMode == 2 ? settings.windowMode : 0;
    select(item(graphicsPage, IDC_WINDOW_MODE), mode);
    select(item(graphicsPage, IDC_ALT_ENTER), settings.fullscreenKind == 2 ? 1 : 0);
    // Zero or less is shown as an empty field, which collectDisplay reads back as the automatic
    // size.
    setText(item(graphicsPage, IDC_WIDTH), settings.width > 0 ? std::to_string(settings.width) : "");
    setText(item(graphicsPage, IDC_HEIGHT), settings.height > 0 ? std::to_string(settings.height) : "");
    setChecked(item(graphicsPage, IDC_INTEGER), settings.integer);
    select(item(graphicsPage, IDC_BORDERS), settings.blurBorders ? 0 : 1);
    // Has to follow both selections: it reads the window mode and may replace the Alt+Enter choice
    // set above.
    applyAltEnterRule();
}

// `units` holds left, top, right and bottom in dialog units. They are converted with the page's
// font, so `page` has to be a dialog window.
HWND makeControl(HWND page, const wchar_t* className, const wchar_t* text, DWORD style, DWORD exStyle, RECT units,
                 int id) {
    MapDialogRect(page, &units);
    HWND control = CreateWindowExW(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, units.left, units.top,
                                   units.right - units.left, units.bottom - units.top, page,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    // A window made by CreateWindowExW starts with the system font, so the page's font is handed
    // on.
    SendMessageW(control, WM_SETFONT, SendMessageW(page, WM_GETFONT, 0, 0), FALSE);
    return control;
}

// One row per game option: lists on "Sound and game", the bindings' edits on
// "Controls", in the order of the option table.
void makeOptionRows() {
    std::array<int, pageCount> rows{};
    const auto options = optionTable();
    for (size_t i = 0; i < options.size(); ++i) {
        const OptionEntry& option = options[i];
        const bool isList = !option.values.empty();
        const Page page = isList ? soundPage : controlsPage;
        HWND window = state.pages[page];
        // Each page counts its own rows, 17 units apart: its third row has rows = 2 before the
        // increment and lands at 8 + 34 = 42.
        const int y = 8 + 17 * rows[page]++;
        // Numbered by the place in the option table, not by the row on the page, so optionControl
        // can find the control from the index alone.
        const int id = IDC_FIRST_OPTION_ROW + static_cast<int>(i);
        makeControl(window, WC_STATICW, toWide(option.label).c_str(), 0, 0, RECT{8, y + 2, 108, y + 12}, -1);
        if (isList) {
            // The height of a combo box includes its opened list, hence 140 units for a row of 17.
            HWND list = makeControl(window, WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0,
                                    RECT{112, y, 112 + 90, y + 140}, id);
            for (std::string_view value : splitChoices(option.values))
                addItem(list, toWide(value));
        } else {
            makeControl(window, WC_EDITW, L"", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE,
                        RECT{112, y, 112 + 232, y + 13}, id);
        }
    }
    // Below the last binding: after ten rows the hint starts at 12 + 170 = 182.
    const int y = 12 + 17 * rows[controlsPage];
    makeControl(state.pages[controlsPage], WC_STATICW,
                L"First key, second key, joystick input, e.g. \"Up, Num 8, Joy Y-\". \"None\" leaves a place empty.", 0,
                0, RECT{8, y, 344, y + 20}, -1);
}

// Chooses the page by the same test as makeOptionRows, an empty value list meaning an edit field.
// The two must change together.
HWND optionControl(size_t index) {
    const OptionEntry& option = optionTable()[index];
    return item(option.values.empty() ? controlsPage : soundPage, IDC_FIRST_OPTION_ROW + static_cast<int>(index));
}

void loadOptionRows(const GameOptions& options) {
    const auto table = optionTable();
    for (size_t i = 0; i < table.size(); ++i) {
        HWND control = optionControl(i);
        const std::wstring text = toWide(optionValueText(options, table[i].key));
        if (table[i].values.empty()) {
            SetWindowTextW(control, text.c_str());
        } else {
            // The start index -1 searches the whole list from its top.
            LRESULT found = SendMessageW(control, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(text.c_str()));
            // A value that the list does not offer leaves it without a selection. collectOptions
            // skips such a row, so the stored value survives a save.
            select(control, found == CB_ERR ? -1 : static_cast<int>(found));
        }
    }
}

void loadDeveloperPage(const LauncherSettings& settings) {
    for (const DevSwitch& entry : devSwitchTable()) {
        HWND control = item(developerPage, entry.control);
        if (!control) continue;
        // A switch missing from the settings counts as empty text: box not ticked, default item,
        // empty field.
        auto found = settings.switches.find(std::string(entry.name));
        const std::string value = found == settings.switches.end() ? std::string() : found->second;
        if (entry.kind == SwitchKind::flag) {
            setChecked(control, !value.empty());
        } else if (entry.kind == SwitchKind::choice) {
            const auto values = choiceValues(entry);
            // Stays 0, the default item, unless a value matches; the second value gives index 2.
            int index = 0;
            for (size_t i = 0; i < values.size(); ++i)
                if (values[i] == value) index = static_cast<int>(i) + 1;
            select(control, index);
        } else {
            setText(control, value);
        }
    }
    setChecked(item(developerPage, IDC_PASS_DISPLAY), settings.passDisplay);
}

// ---- Reading the pages ---------------------------------------------------

SwitchValues readDeveloperPage() {
    // Only switches that differ from their default get an entry, so a missing key means "do not
    // pass it".
    SwitchValues switches;
    for (const DevSwitch& entry : devSwitchTable()) {
        HWND control = item(developerPage, entry.control);
        if (!control) continue;
        if (entry.kind == SwitchKind::flag) {
            if (isChecked(control)) switches[std::string(entry.name)] = "1";
        } else if (entry.kind == SwitchKind::choice) {
            const auto values = choiceValues(entry);
            const int index = selection(control);
            // Index 0 is the default item and -1 no selection; neither gives an entry. Index 2
            // reads values[1], undoing the shift made by the default item.
            if (index > 0 && static_cast<size_t>(index) <= values.size())
                switches[std::string(entry.name)] = std::string(values[static_cast<size_t>(index) - 1]);
        } else {
            const std::string text = toUtf8(windowText(control));
            // Nothing but blanks counts as not set. Other text is kept as typed, with its outer
            // blanks.
            if (text.find_first_not_of(" \t") != std::string::npos) switches[std::string(entry.name)] = text;
        }
    }
    return switches;
}

bool isAutomaticSize(std::string_view text) { return text.empty() || text == "0"; }

// The Game and Graphics pages into `settings`; an invalid window size leaves
// it unchanged and is reported only when `report` is set.
bool collectDisplay(Settings& settings, bool report) {
    const std::string width(trim(toUtf8(windowText(item(graphicsPage, IDC_WIDTH)))));
    const std::string height(trim(toUtf8(windowText(item(graphicsPage, IDC_HEIGHT)))));
    int32_t w = 0, h = 0;
    // Both fields have to be automatic together: "" with "0" gives 0 x 0, but "800" with an empty
    // height is refused.
    if (!(isAutomaticSize(width) && isAutomaticSize(height))) {
        if (!isWholeNumberIn(width, 320, 16384) || !isWholeNumberIn(height, 240, 16384)) {
            if (report) showError("Window size: leave both fields empty or enter at least 320 x 240.");
            return false;
        }
        w = readLenientInt(width);
        h = readLenientInt(height);
    }
    settings.width = w;
    settings.height = h;
    const int mode = selection(item(graphicsPage, IDC_WINDOW_MODE));
    settings.windowMode = mode == 1 || mode == 2 ? mode : 0;
    // Outside a window the kind follows the mode. In a window it comes from the Alt+Enter list,
    // index 1 giving 2 and anything else 1.
    settings.fullscreenKind =
        settings.windowMode != 0 ? settings.windowMode : (selection(item(graphicsPage, IDC_ALT_ENTER)) == 1 ? 2 : 1);
    settings.integer = isChecked(item(graphicsPage, IDC_INTEGER));
    settings.blurBorders = selection(item(graphicsPage, IDC_BORDERS)) != 1;
    settings.skipIntro = isChecked(item(gamePage, IDC_SKIP_INTRO));
    settings.originalTraffic = isChecked(item(gamePage, IDC_ORIGINAL_TRAFFIC));
    return true;
}

bool collectOptions(GameOptions& options) {
    // The rows are applied to a copy, so one invalid entry leaves `options` as it was, even if
    // earlier rows were accepted.
    GameOptions changed = options;
    const auto table = optionTable();
    for (size_t i = 0; i < table.size(); ++i) {
        std::string text;
        // Each UTF-16 unit beyond ASCII becomes a question mark, so the option parser sees plain
        // ASCII only.
        for (wchar_t c : windowText(optionControl(i))) text.push_back(c < 128 ? static_cast<char>(c) : '?');
        // A list without a selection has no text; the option then keeps its present value.
        if (!table[i].values.empty() && text.empty()) continue;
        if (!setOptionFromText(changed, table[i].key, text)) {
            showError(std::string(table[i].label) + ": \"" + text + "\" is not valid.");
            return false;
        }
    }
    options = changed;
    return true;
}

// ---- Folder check and the command line ------------------------------------

void rebuildDeveloperLists(bool folderHasGame) {
    HWND track = item(developerPage, 1101), car = item(developerPage, 1102);
    // Emptying a combo box also clears its edit field, so what the user entered is kept here and
    // put back at the end.
    const std::wstring trackText = windowText(track), carText = windowText(car);
    SendMessageW(track, CB_RESETCONTENT, 0, 0);
    SendMessageW(car, CB_RESETCONTENT, 0, 0);
    if (folderHasGame) {
        for (const std::string& number : listTrackNumbers(state.checkedFolder)) addItem(track, toWide(number));
        for (const std::string& name : listCarNames(state.checkedFolder)) addItem(car, toWide(name));
    }
    SetWindowTextW(track, trackText.c_str());
    SetWindowTextW(car, carText.c_str());
}

void checkFolder() {
    const std::wstring text = stripFolderText(windowText(item(gamePage, IDC_GAME_FOLDER)));
    const FolderCheck check = checkGameFolder(text);
    setText(item(gamePage, IDC_FOLDER_CHECK), check.message);
    // Each new outcome once, so a support log tells which folder was looked at.
    const std::string outcome = (check.path.empty() ? toUtf8(text) : check.path) + "\n" + check.message;
    if (outcome != state.loggedCheck) {
        state.loggedCheck = outcome;
        logLine("Launcher: Spielordner \"%s\": %s", check.path.empty() ? toUtf8(text).c_str() : check.path.c_str(),
                check.message.c_str());
    }
    state.folderValid = check.ok;
    // Starting needs both a complete game folder and velk.exe next to the launcher.
    EnableWindow(GetDlgItem(state.dialog, IDOK), check.ok && isExistingFile(velkExe()) ? TRUE : FALSE);
    // Rebuilding searches the folder and resets both lists, so it is done only for a new path. The
    // command line is not refreshed here; that is left to the callers.
    if (check.path != state.checkedFolder) {
        state.checkedFolder = check.path;
        rebuildDeveloperLists(check.ok);
    }
}

void refreshCommandLine() {
    Settings display = state.start.settings;
    // The result is ignored on purpose: with a half-typed window size the copy keeps the values of
    // state.start and the preview stays usable.
    collectDisplay(display, false);
    const SwitchValues switches = readDeveloperPage();
    const bool passDisplay = isChecked(item(developerPage, IDC_PASS_DISPLAY));
    // The same builder as in startEngine, so the preview and the real start agree on the
    // arguments.
    setText(item(developerPage, IDC_COMMAND_LINE),
            "velk.exe " + buildEngineArguments(switches, state.checkedFolder, passDisplay ? &display : nullptr));
    std::string note;
    if (!switches.empty()) {
        note = "Note: these switches from the Developer tab are added at start:";
        for (const auto& entry : switches) note += " -" + entry.first;
    }
    setText(item(gamePage, IDC_SWITCH_NOTE), note);
}

// ---- Saving and starting ----------------------------------------------------

bool saveAll() {
    // The folder as it stands in the field now, not as the last timer saw it.
    KillTimer(state.dialog, kFolderTimer);
    checkFolder();

    Settings settings = state.start.settings;
    // Stops at the first failure, so the user gets one message at a time. Up to here only copies
    // have changed.
    if (!collectDisplay(settings, true) || !collectOptions(settings.options)) return false;
    LauncherSettings launcher = state.start.launcherSettings;
    launcher.switches = readDeveloperPage();
    launcher.passDisplay = isChecked(item(developerPage, IDC_PASS_DISPLAY));
    // Checks just the switches that are set; the first bad value ends the save before state.start
    // is touched.
    for (const DevSwitch& entry : devSwitchTable()) {
        auto found = launcher.switches.find(std::string(entry.name));
        if (found == launcher.switches.end()) continue;
        if (std::optional<std::string> message = checkSwitchValue(entry, found->second)) {
            showError(*message);
            return false;
        }
    }
    // Taken over before the files are written, because startEngine reads its arguments from
    // state.start, even when the next step saves nothing.
    state.start.settings = settings;
    state.start.launcherSettings = launcher;

    if (isBackgroundRun() && state.start.args.configFolder.empty()) {
        logLine("Launcher: Hintergrundmodus ohne -config, nichts gespeichert");
        return true;
    }
    // A folder that the search finds by itself is stored as empty, so the next start searches
    // again instead of holding on to a fixed path.
    launcher.gameDir = state.checkedFolder == findGameFolder("") ? std::string() : state.checkedFolder;
    state.start.launcherSettings.gameDir = launcher.gameDir;
    const std::string& folder = state.start.configFolder;
    // velk.ini comes first; if it cannot be written, the launcher's own file is not attempted.
    if (!writeSettings(joinPath(folder, "velk.ini"), settings) ||
        !writeLauncherSettings(joinPath(folder, kLauncherIniName), launcher)) {
        showError("Could not save to " + folder + ".");
        return false;
    }
    setText(GetDlgItem(state.dialog, IDC_STATUS), "Saved.");
    return true;
}

void startEngine() {
    // A pending timer would check the folder a second time, so it is stopped and the field is read
    // now.
    KillTimer(state.dialog, kFolderTimer);
    checkFolder();
    if (!state.folderValid) {
        showError("The game folder is incomplete.");
        return;
    }
    const std::string exe = velkExe();
    if (!isExistingFile(exe)) {
        showError("velk.exe is not next to the launcher. Please reinstall trevok.");
        return;
    }
    // Saving comes before the start and may refuse it: after an invalid entry no process is
    // created and the dialog stays open.
    if (!saveAll()) return;
    const LauncherSettings& launcher = state.start.launcherSettings;
    // By convention the first word of a command line is the program itself, hence the quoted path
    // in front. Display settings are added only when the user asked for them.
    const std::string line =
        quoteArgument(exe) + " " +
        buildEngineArguments(launcher.switches, state.checkedFolder, launcher.passDisplay ? &state.start.settings : nullptr);
    logLine("Launcher: %s", line.c_str());

    // The program is named on its own and the arguments go straight to it: no
    // shell ever reads the line.
    std::wstring commandLine = toWide(line);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets the buffer of a non-const string.
    // The launcher's folder becomes the working directory.
    if (!CreateProcessW(toWide(exe).c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        toWide(state.start.launcherFolder).c_str(), &startup, &process)) {
        showError("Could not start velk.exe (error " + std::to_string(GetLastError()) + ").");
        return;
    }
    // Closing the handles does not end the new process; it only gives up the launcher's hold on
    // it.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    DestroyWindow(state.dialog);
}

// ---- Messages -----------------------------------------------------------------

void showPage(int index) {
    // SW_SHOWNA shows the page without activating it.
    for (int i = 0; i < pageCount; ++i) ShowWindow(state.pages[i], i == index ? SW_SHOWNA : SW_HIDE);
}

INT_PTR CALLBACK pageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND:
        // Controls notify their direct parent, which is the page. Passing the message on unchanged
        // lets onCommand handle the controls of all pages in one place.
        SendMessageW(GetParent(page), WM_COMMAND, wParam, lParam);
        return TRUE;
    default: return FALSE;
    }
}

bool buildPages(HWND dialog) {
    HWND tabs = GetDlgItem(dialog, IDC_TABS);
    for (int i = 0; i < pageCount; ++i) {
        TCITEMW tab{};
        tab.mask = TCIF_TEXT;
        tab.pszText = const_cast<wchar_t*>(kPages[i].tab);
        SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tab));
    }
    RECT area{};
    GetWindowRect(tabs, &area);
    // The pages are children of the dialog, not of the tab control, so the rectangle is changed
    // from screen to dialog coordinates. A RECT is passed as its two corner points, hence the 2.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&area), 2);
    // FALSE turns the tab control's window rectangle into the area left for a page, below the
    // tabs.
    SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    for (int i = 0; i < pageCount; ++i) {
        HWND page = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kPages[i].templateId), dialog,
                                       pageProc, 0);
        if (!page) {
            logLine("Dialog %d nicht angelegt (Fehler %lu)", kPages[i].templateId,
                    static_cast<unsigned long>(GetLastError()));
            return false;
        }
        EnableThemeDialogTexture(page, ETDT_ENABLETAB);
        // Tab control and pages are siblings, so a page has to be on top to be seen.
        SetWindowPos(page, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
                     SWP_NOACTIVATE);
        state.pages[i] = page;
    }
    return true;
}

BOOL initDialog(HWND dialog) {
    state.dialog = dialog;
    SetWindowTextW(dialog, (std::wstring(kTitle) + L" " + kVersion).c_str());
    setDialogIcons(dialog);
    if (!buildPages(dialog)) {
        state.errorShown = true;
        DestroyWindow(dialog);
        return FALSE;
    }
    // The order matters: lists need their items before a value can be selected, and the option
    // rows must exist before they are loaded. The folder check comes after the developer page, so
    // its rebuild keeps the loaded track and car.
    fillDeveloperLists();
    loadDisplayPages(state.start.settings);
    makeOptionRows();
    loadOptionRows(state.start.settings.options);
    loadDeveloperPage(state.start.launcherSettings);

    const LauncherArgs& args = state.start.args;
    // A folder given as an argument goes before the saved one.
    const std::wstring folder = !args.dataFolder.empty() ? stripFolderText(args.dataFolder)
                                                         : toWide(findGameFolder(state.start.launcherSettings.gameDir));
    SetWindowTextW(item(gamePage, IDC_GAME_FOLDER), folder.c_str());
    checkFolder();

    const int tab = args.tab >= 0 && args.tab < pageCount ? args.tab : 0;
    // Setting the tab by message sends no TCN_SELCHANGE, so the page has to be shown by hand.
    SendMessageW(GetDlgItem(dialog, IDC_TABS), TCM_SETCURSEL, static_cast<WPARAM>(tab), 0);
    showPage(tab);
    state.ready = true;
    refreshCommandLine();
    // Posted, not called: the dialog finishes its initialisation first, as a start may destroy the
    // window.
    if (args.save || args.play) PostMessageW(dialog, kAutomaticAction, 0, 0);
    // The dialog manager gives the first control the focus when we return TRUE.
    return isBackgroundRun() ? FALSE : TRUE;
}

bool isPageControl(HWND control) {
    if (!control) return false;
    // True only for direct children of a page. The dialog's own buttons and status line do not
    // count, so they cause no refresh.
    HWND parent = GetParent(control);
    for (HWND page : state.pages)
        if (page && page == parent) return true;
    return false;
}

void onCommand(int id, int code, HWND control) {
    // Filling the pages sends change notifications too, which are ignored until ready is set. The
    // command line field is left out because refreshing it reports a change, which would ask for
    // the next refresh without end.
    if (!state.ready || id == IDC_COMMAND_LINE) return;
    switch (id) {
    case IDOK: startEngine(); return;
    case IDCANCEL: DestroyWindow(state.dialog); return;
    case IDC_SAVE: saveAll(); return;
    case IDC_BROWSE:
        if (code == BN_CLICKED) {
            std::wstring chosen;
            if (chooseFolder(state.dialog, L"Choose the Kaldora folder", chosen))
                SetWindowTextW(item(gamePage, IDC_GAME_FOLDER), chosen.c_str());
        }
        break;
    case IDC_GAME_FOLDER:
        // Setting a timer that is already running restarts it, which makes the delay count from
        // the latest edit.
        if (code == EN_CHANGE) SetTimer(state.dialog, kFolderTimer, kFolderDelayMs, nullptr);
        break;
    case IDC_WINDOW_MODE:
        if (code == CBN_SELCHANGE) applyAltEnterRule();
        break;
    default: break;
    }
    // BN_CLICKED is 0 and says little by itself, so the sender is checked as well.
    const bool change = code == EN_CHANGE || code == CBN_SELCHANGE || code == CBN_EDITCHANGE || code == BN_CLICKED;
    if (change && isPageControl(control)) {
        SetWindowTextW(GetDlgItem(state.dialog, IDC_STATUS), L"");
        // Posted because an editable combo box updates its text only after CBN_SELCHANGE has been
        // handled; reading at once would give the old entry.
        PostMessageW(state.dialog, kRefreshCommandLine, 0, 0);
    }
}

}  // namespace

// Has to be called before the dialog is created, since WM_INITDIALOG fills the pages from this
// data.
void setLauncherStart(LauncherStart start) { state.start = std::move(start); }

bool errorShown() { return state.errorShown; }

// The exits use DestroyWindow and not EndDialog, so this procedure belongs to a modeless dialog.
INT_PTR CALLBACK mainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: return initDialog(dialog);
    case WM_COMMAND:
        onCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return TRUE;
    case WM_NOTIFY: {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        if (state.ready && header->idFrom == IDC_TABS && header->code == TCN_SELCHANGE)
            showPage(static_cast<int>(SendMessageW(header->hwndFrom, TCM_GETCURSEL, 0, 0)));
        return TRUE;
    }
    case WM_TIMER:
        if (wParam != kFolderTimer) return FALSE;
        // A window timer repeats until it is killed; this one is meant to fire once per pause in
        // typing.
        KillTimer(dialog, kFolderTimer);
        checkFolder();
        refreshCommandLine();
        return TRUE;
    case kRefreshCommandLine:
        if (state.ready) refreshCommandLine();
        return TRUE;
    case kAutomaticAction:
        // Play includes saving, as startEngine calls saveAll itself.
        if (state.start.args.play) startEngine();
        else saveAll();
        return TRUE;
    case WM_CLOSE: DestroyWindow(dialog); return TRUE;
    default: return FALSE;
    }
}

}  // namespace velk::launcher

/*
 * Builds the menu packages for the end of a race and for the pause, as plain descriptions that
 * hold no race data. Each builder fills a list of objects, starting with a coloured backing plate,
 * and gives every object a name and an id of its own within that package. Text that depends on the
 * race or the event starts empty under a numbered or descriptive name. Three of the lists are
 * wrapped by demoScreen, while the pause package is assembled directly on demoPackageNamed.
 */
#include "tools/gamegen/demo_results.h"

#include "tools/gamegen/demo_packages.h"

#include <string>

namespace velk::gamegen {
namespace {

constexpr std::uint32_t kJustifyLeft = 4;  // vertically centred, starting at the position
// Value 6: bit 4 keeps the vertical centring of kJustifyLeft, and 2 is added for the right-hand
// columns.
constexpr std::uint32_t kJustifyRight = 2 | 4;

ObjectSpec column(const std::string& name, std::uint32_t id, float x, float y, std::uint32_t justification) {
    ObjectSpec o = demoText(name, id, u"", x, y, false);
    // Replaces whatever justification demoText chose, so x is the edge on which the rows of a
    // column line up.
    o.justification = justification;
    return o;
}

// Eight rows of place, name, time and gap on a dark blue plate.
PackageSpec resultsTable() {
    std::vector<ObjectSpec> objects = {demoImage("TableBacking", 10, 0xFF203C70, 0, 0, 560, 300, 50)};
    objects.push_back(column("HeaderName", 11, -200, -125, kJustifyLeft));
    // column leaves the text empty, so each heading is set through back() straight after its own
    // push_back.
    objects.back().text = u"DRIVER";
    objects.push_back(column("HeaderTime", 12, 130, -125, kJustifyRight));
    objects.back().text = u"TIME";
    objects.push_back(column("HeaderGap", 13, 250, -125, kJustifyRight));
    objects.back().text = u"GAP";
    // Each row takes four ids from 20 + 4 * k: row 1 has 24 to 27 at y -90, row 8 has 52 to 55 at
    // y 120. A ninth row would still fit below the hint's id 60, a tenth would not.
    for (std::uint32_t k = 1; k <= 8; ++k) {
        const float y = -120 + 30 * static_cast<float>(k);
        const std::string n = std::to_string(k);
        objects.push_back(column("Place_" + n, 20 + 4 * k, -240, y, kJustifyLeft));
        objects.push_back(column("Name_" + n, 21 + 4 * k, -200, y, kJustifyLeft));
        objects.push_back(column("Time_" + n, 22 + 4 * k, 130, y, kJustifyRight));
        objects.push_back(column("Gap_" + n, 23 + 4 * k, 250, y, kJustifyRight));
    }
    objects.push_back(demoText("Hint", 60, u"ENTER: CONTINUE", 0, 200, false));
    return demoScreen("PostRaceResults.fng", u"RESULTS", objects);
}

// Labels on the left, the driver's values on the right, on a purple plate.
PackageSpec statistics() {
    std::vector<ObjectSpec> objects = {demoImage("StatsBacking", 10, 0xFF602070, 0, 0, 440, 260, 50),
                                       demoText("StatName", 11, u"", 0, -100, true)};
    const char* labels[][2] = {{"PLACE", "StatPlace"}, {"TIME", "StatTime"},          {"GAP", "StatGap"},
                               {"TOP SPEED", "StatTopSpeed"}, {"PERFECT SHIFTS", "StatShifts"}};
    std::uint32_t id = 20;
    for (std::size_t k = 0; k < std::size(labels); ++k) {
        const float y = -60 + 30 * static_cast<float>(k);
        ObjectSpec label = column(std::string(labels[k][1]) + "Label", id++, -180, y, kJustifyLeft);
        // Widens the label char by char to UTF-16, which is right only for ASCII labels.
        label.text = std::u16string(labels[k][0], labels[k][0] + std::char_traits<char>::length(labels[k][0]));
        objects.push_back(label);
        objects.push_back(column(labels[k][1], id++, 180, y, kJustifyRight));
    }
    // The five rows used ids 20 to 29, label before value, so this gets 30 and the hint 31;
    // another row shifts both.
    ObjectSpec dropOut = demoText("StatDropOut", id++, u"", 0, 100, true);
    objects.push_back(dropOut);
    objects.push_back(demoText("Hint", id, u"LEFT/RIGHT: DRIVER    ENTER: CONTINUE", 0, 200, false));
    return demoScreen("PostRaceStats.fng", u"STATISTICS", objects);
}

// Five buttons in a column on a dark red plate; the game names and hides them.
PackageSpec postRaceMenu() {
    std::vector<ObjectSpec> objects = {demoImage("MenuBacking", 10, 0xFF702020, 0, 0, 360, 220, 50)};
    for (std::uint32_t k = 1; k <= 5; ++k)
        objects.push_back(demoTextButton("Button_" + std::to_string(k), 10 + k, u"", 0,
                                         -90 + 40 * static_cast<float>(k)));
    objects.push_back(demoText("Hint", 20, u"UP/DOWN: CHOOSE    ENTER: ACCEPT", 0, 200, false));
    return demoScreen("PostRaceMenu.fng", u"EVENT OVER", objects);
}

// Three buttons on a dark grey plate; no backdrop, so the halted race shows
// around it. The game names the buttons.
PackageSpec pauseMenu() {
    PackageSpec p = demoPackageNamed("PauseMenu.fng");
    p.objects = {demoImage("PauseBacking", 1, 0xFF303038, 0, 0, 360, 220, 50),
                 demoText("Title", 2, u"PAUSED", 0, -85, true)};
    // Ids 1 and 2 are taken, so the buttons get 3 to 5, at y -40, 0 and 40.
    for (std::uint32_t k = 1; k <= 3; ++k)
        p.objects.push_back(demoTextButton("Button_" + std::to_string(k), 2 + k, u"", 0,
                                           -80 + 40 * static_cast<float>(k)));
    p.objects.push_back(demoText("Hint", 6, u"ENTER: ACCEPT    ESC: RESUME", 0, 85, false));
    return p;
}

}  // namespace

std::vector<PackageSpec> demoResultsPackages() { return {resultsTable(), statistics(), postRaceMenu(), pauseMenu()}; }

}  // namespace velk::gamegen

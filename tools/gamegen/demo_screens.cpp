/*
 * Builds the object lists of five front-end screens and returns them as packages, in memory only.
 * Each builder gathers texts, images and buttons with ids picked by hand, and demoScreen wraps
 * them with a title; the map scroller instead fills a package from demoPackageNamed directly. The
 * ids listed for one package are distinct, so a new object needs a number that its package does
 * not use yet.
 */
#include "tools/gamegen/demo_screens.h"

#include "tools/gamegen/demo_packages.h"

#include <string>

namespace velk::gamegen {
namespace {

// A column of text buttons from `top` down, 30 apart.
std::vector<ObjectSpec> buttonColumn(const std::vector<std::pair<std::string, std::u16string>>& buttons,
                                     std::uint32_t firstId, float x, float top) {
    // Id and position both follow from the button's index. With six buttons, firstId 10 and top
    // -80, the ids run from 10 to 15 and the last button lies at -80 + 5 * 30 = 70.
    std::vector<ObjectSpec> objects;
    for (std::size_t k = 0; k < buttons.size(); ++k)
        objects.push_back(demoTextButton(buttons[k].first, firstId + static_cast<std::uint32_t>(k), buttons[k].second,
                                         x, top + 30 * static_cast<float>(k)));
    return objects;
}

PackageSpec careerMenu() {
    std::vector<ObjectSpec> objects = buttonColumn({{"MapScreen", u"MAP"},
                                                    {"SAVE", u"SAVE"},
                                                    {"CUSTOMIZE", u"CUSTOMIZE"},
                                                    {"UGRanking", u"RANKING"},
                                                    {"Magazines", u"MAGAZINES"},
                                                    {"STATISTICS", u"STATISTICS"}},
                                                   10, 0, -80);
    // The button ids grow from 10 with the column, so id 30 leaves room for twenty buttons.
    objects.push_back(demoText("cashola", 30, u"$$0", 200, -140, false));
    return demoScreen(kDemoCareerMenuPackage, u"CAREER", objects);
}

PackageSpec mapScreen() {
    std::vector<ObjectSpec> objects = {demoText("EventName", 10, u"", 0, 150, true),
                                       demoText("EventCount", 11, u"", 0, 180, false),
                                       demoText("Hint", 12, u"LEFT/RIGHT: EVENT    ENTER: BRIEFING", 0, 210, false)};
    return demoScreen("MU_UG_MapScreen.fng", u"MAP", objects);
}

// The map itself behind the map screen: a plate with event markers.
PackageSpec mapScroller() {
    PackageSpec p = demoPackageNamed("MU_TrackMapScroller.fng");
    p.objects = {demoImage("MapPlate", 1, 0xC0304060, 0, -10, 420, 240, 60)};
    const float markers[][2] = {{-150, -60}, {-40, 20}, {60, -80}, {150, 40}, {0, 90}};
    // The plate holds id 1, so the markers start at 2 and their names count one lower: Marker1 has
    // id 2 and Marker5 id 6. The texts at 20 and 21 leave ids 7 to 19 free for more markers.
    std::uint32_t id = 2;
    for (const auto& m : markers) {
        p.objects.push_back(demoImage("Marker" + std::to_string(id - 1), id, 0xFFFF4020, m[0], m[1], 14, 14, 40));
        ++id;
    }
    p.objects.push_back(demoText("Difficulty", 20, u"DIFFICULTY", -150, 120, false));
    p.objects.push_back(demoText("Level", 21, u"LEVEL", 150, 120, false));
    return p;
}

PackageSpec briefing() {
    std::vector<ObjectSpec> objects = {demoText("TrackName", 10, u"", 0, -120, true),
                                       demoText("EventDescBlurb", 11, u"", 0, -80, false),
                                       demoText("easy_purse", 12, u"", -150, 60, false),
                                       demoText("medium_purse", 13, u"", 0, 60, false),
                                       demoText("hard_purse", 14, u"", 150, 60, false),
                                       demoText("MessengerBlurb", 15, u"", 0, 120, false),
                                       demoText("Messenger", 16, u"", -200, 150, false),
                                       demoText("CharacterName", 17, u"", 0, 150, false),
                                       demoImage("Heads", 18, 0xFFFFFFFF, 200, 150, 32, 32, 20)};
    // Index 1 is EventDescBlurb. An object inserted before it in the list would take over this
    // width limit.
    objects[1].maxWidth = 480;
    const char* names[] = {"EASY", "MEDIUM", "HARD"};
    // The names are plain ASCII, so widening them char by char gives correct UTF-16. The buttons
    // get ids 20 to 22 at x -150, 0 and 150, each in the column of its purse text 30 below.
    for (int k = 0; k < 3; ++k)
        objects.push_back(demoTextButton(names[k], static_cast<std::uint32_t>(20 + k),
                                         std::u16string(names[k], names[k] + std::char_traits<char>::length(names[k])),
                                         -150 + 150 * static_cast<float>(k), 30));
    objects.push_back(demoTextButton("DECLINE", 23, u"DECLINE", 0, 190));
    return demoScreen("MU_UG_EventBriefing.fng", u"EVENT BRIEFING", objects);
}

}  // namespace

std::vector<PackageSpec> demoScreenPackages() {
    return {demoScreen("MU_MainMenuCarCustomize.fng", u"CUSTOMIZE", {demoText("CarName", 10, u"", 0, 0, true)}),
            careerMenu(), mapScreen(), mapScroller(), briefing()};
}

}  // namespace velk::gamegen

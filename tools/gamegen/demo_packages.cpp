/*
 * Describes the demo's menu screens as packages of objects and writes them as chunks. Small
 * helpers build on each other: imageObject fills in the common fields, and group, text, panel and
 * button helpers adjust its result, adding scripts made of key tracks. Screen functions gather
 * these objects into a PackageSpec, demoPackages lists the packages in file order, and
 * writeDemoPackages writes that list. Objects refer to a parent by id and to a resource by its
 * index, so ids within a package and the order of the resource list have to stay consistent.
 */
#include "tools/gamegen/demo_packages.h"

#include "tools/gamegen/demo_results.h"
#include "tools/gamegen/demo_screens.h"

#include "engine/data/name_hash.h"

#include <cmath>
#include <string>

namespace velk::gamegen {
namespace {

constexpr std::uint32_t kButton = 0x10000000;
constexpr std::uint32_t kHidden = 0x80000000;
constexpr std::uint32_t kGroup = 5;  // any type other than 1, 2 and 9 is not drawn
constexpr std::uint32_t kActivate = 0x0C407210;
constexpr std::uint32_t kJustifyCentre = 1 | 4;

// Resource indices shared by every demo package (see `resources`).
enum Resource : std::int32_t { kSky, kHighlight, kLargeFont, kSmallFont, kArrow, kPanel };

// The order must match the Resource enum, whose values index this list: kSky is 0 and kPanel is 5.
std::vector<ResourceSpec> resources() {
    return {{"FrontEnd\\Textures\\FE_BACKGROUND_SKY.tga", 1}, {"FE_HIGHLIGHT.tga", 1}, {"FONT_LARGE", 1},
            {"FONT_SMALL", 1}, {"FE_ARROW_SIGN", 1}, {"textures\\FE_PANEL_METAL.tga", 1}};
}

ObjectSpec imageObject(const std::string& name, std::uint32_t id, Resource resource, std::uint32_t argb, float x,
                       float y, float width, float height, float z) {
    // Fields not set here keep the defaults of ObjectSpec; the other helpers change type, parent,
    // flags or text afterwards.
    ObjectSpec o;
    o.name = name;
    o.id = id;
    o.resource = resource;
    o.data = dataBlock(argb, x, y, width, height, z);
    return o;
}

ObjectSpec group(const std::string& name, std::uint32_t id, float x, float y, std::uint32_t parent = 0) {
    // A size of 1 by 1 means that children, placed in units of their parent's size, use plain
    // screen units. The resource passed here is a placeholder and is replaced by -1 below.
    ObjectSpec o = imageObject(name, id, kSky, 0xFFFFFFFF, x, y, 1, 1, 0);
    o.type = kGroup;
    o.resource = -1;
    o.parent = parent;
    return o;
}

ObjectSpec textObject(const std::string& name, std::uint32_t id, Resource font, const std::u16string& text,
                      std::uint32_t argb, float x, float y, std::uint32_t parent = 0) {
    ObjectSpec o = imageObject(name, id, font, argb, x, y, 0, 0, -1);
    o.type = 2;
    o.text = text;
    o.justification = kJustifyCentre;
    o.parent = parent;
    return o;
}

KeySpec key(std::int32_t time, std::vector<std::uint32_t> values) { return {time, std::move(values)}; }

// Colour (blue, green, red, alpha) as integers: base `to`, reached from
// `from` over `milliseconds` (keys are deltas from the base).
TrackSpec colourTrack(std::uint32_t fromArgb, std::uint32_t toArgb, std::int32_t milliseconds) {
    const auto channels = [](std::uint32_t argb) {
        return std::vector<std::int32_t>{static_cast<std::int32_t>(argb & 0xFF),
                                         static_cast<std::int32_t>(argb >> 8 & 0xFF),
                                         static_cast<std::int32_t>(argb >> 16 & 0xFF),
                                         static_cast<std::int32_t>(argb >> 24)};
    };
    // From kDim to kLit the base is blue 32, green 176, red 255, alpha 255, and the starting
    // deltas are 223, 79, 0 and -159. Negative deltas are stored as their 32-bit two's complement.
    const std::vector<std::int32_t> from = channels(fromArgb), to = channels(toArgb);
    TrackSpec t;
    t.kind = 6;
    t.size = 16;
    t.offset = 0;
    KeySpec base{0, {}}, start{0, {}}, end{milliseconds, {0, 0, 0, 0}};
    for (std::size_t k = 0; k < 4; ++k) {
        base.values.push_back(static_cast<std::uint32_t>(to[k]));
        start.values.push_back(static_cast<std::uint32_t>(from[k] - to[k]));
    }
    // The first key holds the base itself and is not a moment in time, so the key for time 0
    // follows as the second.
    t.keys = {base, start, end};
    return t;
}

// A float track of one data word: base, then deltas at times.
TrackSpec floatTrack(std::int32_t offset, float base, std::vector<std::pair<std::int32_t, float>> deltas) {
    TrackSpec t;
    t.size = 4;
    t.offset = offset;
    // As in colourTrack, the base comes first. With no deltas the track holds the base alone and
    // simply sets the value.
    t.keys = {key(0, {floatBits(base)})};
    for (const auto& [time, delta] : deltas) t.keys.push_back(key(time, {floatBits(delta)}));
    return t;
}

ScriptSpec scriptOf(const std::string& name, std::uint32_t length, std::vector<TrackSpec> tracks,
                    std::uint32_t flags = 0, const std::string& next = "") {
    ScriptSpec s;
    s.name = name;
    s.length = length;
    s.flags = flags;
    s.tracks = std::move(tracks);
    // The following script is found by the hash of its name. Without a name, `next` keeps its
    // default.
    if (!next.empty()) s.next = nameHashUpper(next);
    return s;
}

constexpr std::uint32_t kDim = 0x60FFFFFF;
constexpr std::uint32_t kLit = 0xFFFFB020;

// A highlight bar that lights up, widens and then pulses while it has the
// focus, and dims again without it; accepting reports its name hash.
ObjectSpec menuButton(const std::string& name, std::uint32_t id, std::uint32_t nameHash, float y, std::uint32_t parent) {
    // In this function `nameHash` is the parameter and hides the hashing function of the same
    // name.
    ObjectSpec b = imageObject(name, id, kHighlight, kDim, 0, y, 0.85f, 0.14f, -10);
    b.nameHash = nameHash;
    b.flags = kButton;
    b.parent = parent;
    // Word 14 is the width: base 0.9 with a delta of -0.05 starts at the resting 0.85 and ends at
    // 0.9. PULSE then moves the height in word 15 from 0.14 to 0.16 and back, repeating.
    b.scripts = {scriptOf("HIGHLIGHT", 150, {colourTrack(kDim, kLit, 150), floatTrack(14, 0.9f, {{0, -0.05f}, {150, 0}})},
                          0, "PULSE"),
                 scriptOf("PULSE", 800, {floatTrack(15, 0.14f, {{0, 0}, {400, 0.02f}, {800, 0}})}, 1),
                 scriptOf("UNHIGHLIGHT", 150,
                          {colourTrack(kLit, kDim, 150), floatTrack(14, 0.85f, {{0, 0.05f}, {150, 0}}),
                           floatTrack(15, 0.14f, {})})};
    b.responses = {{kActivate, {{2, nameHash, 0}}}};
    return b;
}

// A button of text alone: its colour changes with the focus.
ObjectSpec textButton(const std::string& name, std::uint32_t id, const std::u16string& text, float x, float y,
                      std::uint32_t parent = 0) {
    ObjectSpec b = textObject(name, id, kLargeFont, text, 0xFFB0B0B0, x, y, parent);
    b.flags = kButton;
    // Both tracks begin or end at 0xFFB0B0B0, the colour the text is created with; change all of
    // them together, or the button will jump in colour or come to rest in another one.
    b.scripts = {scriptOf("HIGHLIGHT", 100, {colourTrack(0xFFB0B0B0, kLit, 100)}),
                 scriptOf("UNHIGHLIGHT", 100, {colourTrack(kLit, 0xFFB0B0B0, 100)})};
    // Accepting reports nameHashUpper of the object's own name, so renaming the button changes
    // what is reported.
    b.responses = {{kActivate, {{2, nameHashUpper(name), 0}}}};
    return b;
}

// z falls from back to front: 100 here, 50 for the panel, -10 for the menu's highlight bars.
ObjectSpec backdrop(std::uint32_t id) { return imageObject("Backdrop", id, kSky, 0xFFA0A8C0, 0, 0, 640, 480, 100); }

// The panel: a metal plate shaded from blue at the top to black at the bottom.
ObjectSpec panel(const std::string& name, std::uint32_t id, float width, float height, std::uint32_t parent) {
    ObjectSpec p = imageObject(name, id, kPanel, 0xE0FFFFFF, 0, 0, width, height, 50);
    p.type = 9;
    p.parent = parent;
    // Changes the block that imageObject has just filled, so it has to come after that call. The
    // first two colours are the top corners.
    setCornerColours(p.data, {0xFF5070C0, 0xFF5070C0, 0xFF202028, 0xFF202028});
    return p;
}

PackageSpec packageNamed(const std::string& name) {
    PackageSpec p;
    p.name = name;
    p.resources = resources();
    return p;
}

// A screen of the quick race: backdrop, title and the given objects.
PackageSpec simpleScreen(const std::string& name, const std::u16string& title, std::vector<ObjectSpec> objects) {
    PackageSpec p = packageNamed(name);
    // Ids 1 and 2 are taken here, so the objects passed in need others.
    p.objects = {backdrop(1), textObject("Title", 2, kLargeFont, title, 0xFFFFD040, 0, -170)};
    p.objects.insert(p.objects.end(), objects.begin(), objects.end());
    return p;
}

PackageSpec modeSelect() {
    std::vector<ObjectSpec> objects = {
        textObject("splitscreenheader", 10, kSmallFont, u"SPLIT SCREEN", 0xFFFFFFFF, 0, -140)};
    // The buttons get ids 11 to 17 and stand 30 units apart, from y = -70 to 110. The label is one
    // character added to '0', which works for single digits only.
    for (int k = 1; k <= 7; ++k)
        objects.push_back(textButton("Mode_" + std::to_string(k), static_cast<std::uint32_t>(10 + k),
                                     u"MODE " + std::u16string(1, static_cast<char16_t>(u'0' + k)), 0,
                                     -100 + 30 * static_cast<float>(k)));
    return simpleScreen("MU_QuickRaceModeSelect.fng", u"QUICK RACE", objects);
}

PackageSpec dialog(const std::string& name, bool twoButtons) {
    PackageSpec p = packageNamed(name);
    // Inside the frame, offsets are fractions of its 360 by 160 units: the message at -0.2 sits 32
    // units above the centre, and two buttons at 0.25 stand 90 to each side and 40 below it.
    p.objects = {group("Dialog", 1, 0, 0), panel("Frame", 2, 360, 160, 1),
                 textObject("message_blurb", 3, kSmallFont, u"", 0xFFFFFFFF, 0, -0.2f, 2)};
    // Index 2 is message_blurb, by its place in the list above; an object put in before it would
    // get the limit instead.
    p.objects[2].maxWidth = 320;
    if (twoButtons) {
        p.objects.push_back(textButton("button1", 4, u"OK", -0.25f, 0.25f, 2));
        p.objects.push_back(textButton("button2", 5, u"CANCEL", 0.25f, 0.25f, 2));
    } else {
        p.objects.push_back(textButton("button1", 4, u"OK", 0, 0.25f, 2));
    }
    return p;
}

}  // namespace

PackageSpec demoScreen(const std::string& name, const std::u16string& title, std::vector<ObjectSpec> objects) {
    // The demo functions from here to demoPackageNamed give other sources access to the helpers
    // above, which are local to this one.
    return simpleScreen(name, title, std::move(objects));
}

ObjectSpec demoTextButton(const std::string& name, std::uint32_t id, const std::u16string& text, float x, float y) {
    return textButton(name, id, text, x, y);
}

ObjectSpec demoText(const std::string& name, std::uint32_t id, const std::u16string& text, float x, float y,
                    bool large) {
    return textObject(name, id, large ? kLargeFont : kSmallFont, text, 0xFFFFFFFF, x, y);
}

ObjectSpec demoImage(const std::string& name, std::uint32_t id, std::uint32_t argb, float x, float y, float width,
                     float height, float z) {
    // The image is drawn with the highlight texture, tinted by `argb`.
    return imageObject(name, id, kHighlight, argb, x, y, width, height, z);
}

PackageSpec demoPackageNamed(const std::string& name) { return packageNamed(name); }

PackageSpec demoMainMenu() {
    // No backdrop: the road scene shows around the panel.
    PackageSpec p = packageNamed("MU_Main_PC.fng");

    // The title pulses for ever; it takes the language file's game title.
    p.objects.push_back(group("Header", 2, 0, -165));
    ObjectSpec title = textObject("Title", 3, kLargeFont, u"KALDORA", 0xFFFFD040, 0, 0, 2);
    title.stringHash = nameHash("GAME_TITLE");
    TrackSpec pulse;
    pulse.kind = 6;
    pulse.size = 4;
    // Word 3 is alpha, the last of the four colour words. From a base of 255 the deltas 0, -95 and
    // 0 take it to 160 after one second and back after two, so the repeat joins without a jump.
    pulse.offset = 3;
    pulse.keys = {key(0, {255}), key(0, {0}), key(1000, {static_cast<std::uint32_t>(-95)}), key(2000, {0})};
    title.scripts = {scriptOf("INIT", 2000, {pulse}, 1)};
    p.objects.push_back(title);

    // An emblem turning once every four seconds.
    ObjectSpec emblem = imageObject("Emblem", 4, kArrow, 0xFFFFFFFF, -250, -165, 48, 48, 20);
    TrackSpec turn;
    turn.kind = 5;
    turn.size = 16;
    turn.offset = 10;
    const std::uint32_t one = floatBits(1), zero = floatBits(0), minusOne = floatBits(-1);
    // Rotations as quaternions: no turn, half a turn about z, then a full turn. The last is
    // written with -1 because, blended from the half turn, +1 would lead back the way it came.
    // Both mean the same orientation, so the loop closes smoothly.
    turn.keys = {key(0, {zero, zero, zero, one}), key(0, {zero, zero, zero, one}), key(2000, {zero, zero, one, zero}),
                 key(4000, {zero, zero, zero, minusOne})};
    emblem.scripts = {scriptOf("INIT", 4000, {turn}, 1)};
    p.objects.push_back(emblem);

    // The buttons sit on a panel inside a group: children are placed in
    // units of their parent's size.
    p.objects.push_back(group("Menu", 5, 0, 45));
    p.objects.push_back(panel("Panel", 6, 300, 250, 5));
    struct Entry {
        const char* name;
        std::uint32_t hash;
        const char* label;
        std::u16string text;
    };
    const Entry entries[] = {{"QuickRace", kQuickRaceButtonHash, "MENU_QUICK_RACE", u"QUICK RACE"},
                             {"Career", kCareerButtonHash, "MENU_CAREER", u"CAREER"},
                             {"Customize", nameHashUpper("Customize"), "MENU_CUSTOMIZE", u"CUSTOMIZE"},
                             {"Options", nameHashUpper("Options"), "MENU_OPTIONS", u"OPTIONS"},
                             {"Online", nameHashUpper("Online"), "MENU_ONLINE", u"ONLINE"}};
    for (std::uint32_t k = 0; k < 5; ++k) {
        const Entry& e = entries[k];
        // The bars are children of the panel, 250 units high: the first stands 90 above its centre
        // and each next one 45 lower. The step of 0.18 also leaves room for a pulse to 0.16
        // without touching a neighbour.
        p.objects.push_back(menuButton(e.name, 10 + k, e.hash, -0.36f + 0.18f * static_cast<float>(k), 6));
        // The label is a child of its button, whose id is 10 + k, and sits at its centre.
        ObjectSpec label = textObject(std::string(e.name) + "Label", 20 + k, kLargeFont, e.text, 0xFFFFFFFF, 0, 0, 10 + k);
        label.stringHash = nameHash(e.label);  // the demo's language file has none: the text above shows
        p.objects.push_back(label);
    }
    // Shown by the game once a career is under way.
    ObjectSpec badge = imageObject("CareerBadge", 30, kArrow, 0xFFFFFFFF, 0.4f, 0, 0.08f, 0.8f, -2);
    // Id 11 is the Career button, 10 + k for k = 1; reordering the entries would move the badge to
    // another button.
    badge.parent = 11;
    badge.flags = kHidden;
    p.objects.push_back(badge);

    ObjectSpec hint = textObject("Hint", 40, kSmallFont, u"UP/DOWN: CHOOSE    ENTER: ACCEPT    ESC: QUIT",
                                 0xFFD0D0D0, 0, 205);
    hint.maxWidth = 600;
    p.objects.push_back(hint);
    ObjectSpec footer = textObject("Footer", 41, kSmallFont, u"velk demo^menu packages", 0xFF909090, 310, 232);
    // Unlike the other texts it is not centred on its position, which lies near the lower right
    // corner of the 640 by 480 area, at (320, 240).
    footer.justification = 2 | 8;
    footer.leading = 2;
    p.objects.push_back(footer);
    return p;
}

std::vector<PackageSpec> demoPackages() {
    // The main menu has to stay first, because writeDemoPackages writes that entry on its own,
    // ahead of the list.
    std::vector<PackageSpec> packages = {demoMainMenu(), modeSelect()};
    packages.push_back(simpleScreen("MU_QuickRaceTrackSelect.fng", u"TRACK",
                                    {textObject("TrackName", 10, kLargeFont, u"", 0xFFFFFFFF, 0, 0)}));
    PackageSpec browser = packageNamed("MU_HorizontalBrowserBack.fng");
    browser.objects = {imageObject("LeftArrow", 1, kArrow, 0xFFFFFFFF, -200, 0, 32, 32, 10),
                       imageObject("RightArrow", 2, kArrow, 0xFFFFFFFF, 200, 0, -32, 32, 10),
                       imageObject("UpgradeLevelIcon", 3, kHighlight, 0xFFFFFFFF, 0, 60, 40, 12, 10)};
    packages.push_back(browser);
    packages.push_back(simpleScreen("MU_QuickRaceCarSelect.fng", u"CAR",
                                    {textObject("CarName", 10, kLargeFont, u"", 0xFFFFFFFF, 0, 0)}));
    packages.push_back(simpleScreen("MU_PerformanceStats.fng", u"PERFORMANCE",
                                    {textObject("Level", 10, kSmallFont, u"", 0xFFFFFFFF, 0, 0)}));
    packages.push_back(dialog("GenericOKDialogMedium.fng", false));
    packages.push_back(dialog("GenericDialog.fng", true));
    // The loop variable is a reference to an element of the returned list, so each package can be
    // moved out instead of copied.
    for (PackageSpec& screen : demoScreenPackages()) packages.push_back(std::move(screen));
    for (PackageSpec& screen : demoResultsPackages()) packages.push_back(std::move(screen));
    return packages;
}

void writeDemoPackages(ChunkWriter& w) {
    const std::vector<PackageSpec> packages = demoPackages();
    writePackageChunk(w, packages[0]);
    w.begin(0x30203);  // the rest as a list of package chunks
    for (std::size_t k = 1; k < packages.size(); ++k) {
        // Whichever package comes last is written compressed, so appending another one changes
        // which that is.
        if (k + 1 == packages.size())
            writeCompressedPackageChunk(w, packages[k], 0x46454E47);
        else
            writePackageChunk(w, packages[k]);
    }
    // Closes the list chunk opened above; the packages in the loop are nested in it.
    w.end();
}

}  // namespace velk::gamegen

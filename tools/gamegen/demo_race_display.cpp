/*
 * Builds the three race display packages and the pack of track maps, and writes them as chunks.
 * Each display function makes a Builder, calls the shared groups such as the frame and the gauges,
 * adds its own objects and returns the finished description. Scripts are put on an object through
 * the reference its adding call returns. Objects take their ids from one counter per Builder, so
 * the order of the calls decides both the ids and the list order.
 */
#include "tools/gamegen/demo_race_display.h"

#include "engine/data/name_hash.h"
#include "tools/gamegen/texture_pack_writer.h"

#include <string>

namespace velk::gamegen {
namespace {

constexpr std::uint32_t kText = 2;
// 1 centres the text across its position and 4 centres it vertically, so x and y name the middle
// of the words.
constexpr std::uint32_t kJustifyCentre = 1 | 4;
constexpr int kDemoTracks[] = {1001, 1002};

// The values are positions in the list resources() returns, so both must keep the same order.
enum Resource : std::int32_t { kWhite, kLargeFont, kSmallFont };

std::vector<ResourceSpec> resources() { return {{"WHITE_SQUARE", 1}, {"FONT_LARGE", 1}, {"FONT_SMALL", 1}}; }

// Objects are listed at the top level, placed in pixels of the 640 x 480
// picture around its centre; ids follow the order of creation.
class Builder {
public:
    // Each package gets the full resource list, even if it uses only part of it, so that a
    // Resource value means the same in all three.
    explicit Builder(const std::string& name) {
        description.name = name;
        description.resources = resources();
    }

    // The returned reference points into the description's vector, and adding the next object may
    // move that storage. Set fields through it at once, and keep the id, not the reference, for
    // later use. A smaller z lies in front: the drag display's heat fill at 5 covers its lines at
    // 10.
    ObjectSpec& image(const std::string& name, std::uint32_t argb, float x, float y, float w, float h, float z = 10) {
        ObjectSpec o;
        o.name = name;
        o.id = ++id_;
        o.resource = kWhite;
        o.data = dataBlock(argb, x, y, w, h, z);
        description.objects.push_back(o);
        return description.objects.back();
    }

    ObjectSpec& text(const std::string& name, Resource font, const std::u16string& value, float x, float y,
                     std::uint32_t argb = 0xFFFFFFFF) {
        // Text starts as an image of no size at z 0, which puts it in front of the backings at 10
        // and more, and then has its type and resource replaced.
        ObjectSpec& o = image(name, argb, x, y, 0, 0, 0);
        o.type = kText;
        o.resource = font;
        o.text = value;
        o.justification = kJustifyCentre;
        return o;
    }

    // An object placed on `parent`: children are placed and sized in units of
    // their parent's size, so on a 1 x 1 pivot they are in pixels and turn
    // with it.
    ObjectSpec& child(std::uint32_t parent, const std::string& name, std::uint32_t argb, float x, float y, float w,
                      float h) {
        ObjectSpec& o = image(name, argb, x, y, w, h, 0);
        o.parent = parent;
        return o;
    }

    PackageSpec description;

private:
    // Raised before use, so the first object has id 1.
    std::uint32_t id_ = 0;
};

// One word of the colour block (0 blue .. 3 alpha) as integers: the base and
// deltas at times.
TrackSpec colourWord(std::int32_t word, std::uint32_t base, std::vector<std::pair<std::int32_t, std::int32_t>> deltas) {
    TrackSpec t;
    t.kind = 6;
    t.size = 4;
    t.offset = word;
    // The first key holds the base value and the later ones hold differences from it, which is why
    // callers still pass a delta for time 0. A negative delta is stored as its wrapped 32-bit
    // pattern: -255 becomes 0xFFFFFF01, and added to 255 it wraps to 0.
    t.keys = {{0, {base}}};
    for (const auto& [time, delta] : deltas) t.keys.push_back({time, {static_cast<std::uint32_t>(delta)}});
    return t;
}

ScriptSpec script(const std::string& name, std::uint32_t length, std::vector<TrackSpec> tracks, bool loops = false) {
    ScriptSpec s;
    s.name = name;
    s.length = length;
    s.flags = loops ? 1 : 0;
    s.tracks = std::move(tracks);
    return s;
}

// Alpha runs from 255 - 255 = 0 at time 0 to the full 255 at 300.
ScriptSpec fadeIn() { return script("FadeIn", 300, {colourWord(3, 255, {{0, -255}, {300, 0}})}); }
// Alpha falls from 255 to 55 at 300 and is back at 255 at 600, so the loop restarts without a
// jump.
ScriptSpec blink() { return script("Blink", 600, {colourWord(3, 255, {{0, 0}, {300, -200}, {600, 0}})}, true); }

void frame(Builder& b) {
    // A height of 24 centred on -228 covers -240 to -216, flush with the picture's upper edge, as
    // y grows downwards. The other strip mirrors it.
    b.image("TopVignette", 0x80000000, 0, -228, 640, 24, 30);
    b.image("BottomVignette", 0x80000000, 0, 228, 640, 24, 30);
}

void speedAndGear(Builder& b) {
    b.image("3rdPersonTach", 0xC0202428, -230, 180, 150, 80);
    b.text("3rdPersonSpeed", kLargeFont, u"0", -265, 170).scripts = {fadeIn()};
    b.text("3rdPersonSpeedUnits", kSmallFont, u"KM/H", -265, 200);
    b.text("3rdPersonGear", kLargeFont, u"N", -215, 170);
    // The needle stands on its pivot and points up at a turn of 0.
    const std::uint32_t pivot = b.image("3rdPersonNeedle", 0xFFFFFFFF, kDemoTachPivotX, kDemoTachPivotY, 1, 1, 5).id;
    // The bar's centre lies half its length above the pivot, so one end stays on the pivot while
    // the other swings. With a length of 26 it covers y from -26 to 0.
    b.child(pivot, "TachNeedleBar", kDemoNeedle, 0, -kDemoNeedleLength / 2, 3, kDemoNeedleLength);
    // Both bars are 140 wide around x = -230, so they run from -300 to -160, inside the
    // tachometer's backing from -305 to -155. Their z of 5 puts them in front of it.
    b.image("rpm_fill", kDemoRpmFill, kDemoBarX, kDemoRpmBarY, kDemoBarWidth, 6, 5);
    b.image("nos_fill", kDemoNosFill, kDemoBarX, kDemoNosBarY, kDemoBarWidth, 6, 5);
}

void map(Builder& b) {
    // The race puts the track's map texture on the placeholder.
    b.image("track_map_placeholder", 0xFFFFFFFF, 240, 150, 120, 120, 20);
}

// The message's script changes alpha alone, from 0 to 255 over 400; size and position stay as
// placed.
void raceOver(Builder& b) {
    b.image("RaceOverBacking", 0xC0000000, 0, 0, 320, 60, 20);
    b.text("RaceOverMessage", kLargeFont, u"RACE OVER", 0, 0, 0xFFFFD040).scripts = {
        script("ZoomIn", 400, {colourWord(3, 255, {{0, -255}, {400, 0}})})};
}

// The race clock is part of this group, so the single-race and drag displays get it here while the
// drift display has none.
void position(Builder& b) {
    b.image("PositionBacking", kDemoPositionBacking, -250, -190, 120, 44);
    b.text("RacePositionNumber", kLargeFont, u"1", -275, -190);
    b.text("RacePositionNth", kSmallFont, u"ST", -250, -196);
    b.text("NumberRacers", kSmallFont, u"/1", -220, -190);
    b.text("TimeText", kSmallFont, u"TIME", 0, -205);
    b.text("RaceTime", kSmallFont, u" 0:00:00", 0, -190);
}

void wrongWay(Builder& b) {
    // The image and its text carry equal blink scripts, so they fade in step when started
    // together.
    b.image("WrongWayImage", 0xFFD02020, 0, -100, 220, 40).scripts = {blink()};
    b.text("WrongWayText", kLargeFont, u"WRONG WAY", 0, -100).scripts = {blink()};
    b.text("WrongWay_CountDown", kLargeFont, u"", 0, -70).scripts = {
        script("Animate", 500, {colourWord(3, 255, {{0, -255}, {500, 0}})})};
}

}  // namespace

PackageSpec demoSingleRaceDisplay() {
    Builder b("HUD_SingleRace.fng");
    frame(b);
    speedAndGear(b);
    position(b);
    // Mirrors the position backing at x = -250 with the same height and size.
    b.image("LapCounterBacking_1", kDemoLapBacking, 250, -190, 120, 44);
    b.text("LapText", kSmallFont, u"LAP", 215, -190);
    b.text("LapNumber", kLargeFont, u" 1", 250, -190);
    b.text("NumberLaps", kSmallFont, u"/ 1", 285, -190);
    b.text("CurrentLapTimeText", kSmallFont, u"LAP", 215, -155);
    b.text("CurrentLapTime", kSmallFont, u" 0:00:00", 270, -155);
    b.text("BestLapTimeText", kSmallFont, u"BEST", 215, -140);
    // The track drives the blue word from 0 back to 255, so the white text turns yellow and
    // returns to white by 1000.
    b.text("BestLapTime", kSmallFont, u"    0:--", 270, -140).scripts = {
        script("Highlight", 1000, {colourWord(0, 255, {{0, -255}, {1000, 0}})})};
    b.text("SplitTimeText", kSmallFont, u"SPLIT", -30, -160);
    b.text("SplitTimeLapTime", kSmallFont, u"", 30, -160);
    wrongWay(b);
    map(b);
    raceOver(b);
    return b.description;
}

PackageSpec demoDriftDisplay() {
    Builder b("HUD_Drift.fng");
    frame(b);
    speedAndGear(b);
    b.image("Style_Point_Backing", kDemoDriftBacking, 0, -190, 260, 50);
    b.text("Style_Points_Title", kSmallFont, u"POINTS", -80, -205);
    b.text("SP_DATA", kLargeFont, u"0", 0, -195);
    b.text("SP_Drift_Title", kSmallFont, u"DRIFT", -80, -175);
    b.text("SP_Drift_Point", kSmallFont, u"0", 0, -175);
    // LosingMult takes green from 0 to 255, so the white text starts magenta. TooSlowToGain starts
    // at alpha 255 - 155 = 100 and leaves the colour alone.
    b.text("drift_multiplier_text", kLargeFont, u"X1", 95, -190).scripts = {
        script("LosingMult", 600, {colourWord(1, 255, {{0, -255}, {600, 0}})}),
        script("TooSlowToGain", 600, {colourWord(3, 255, {{0, -155}, {600, 0}})})};
    b.image("3rdperson_DriftAngle_Meter", 0xC0202428, 0, 190, 100, 50);
    // Turned by the slip angle + 90 degrees: the bar along the pivot's -x
    // points up when the car does not slip.
    const std::uint32_t pivot =
        b.image("3rdperson_driftometer", 0xFFFFFFFF, kDemoDriftPivotX, kDemoDriftPivotY, 1, 1, 5).id;
    // Lies along x, unlike the tachometer's needle, so its width and height are swapped: it covers
    // x from -26 to 0.
    b.child(pivot, "DriftNeedleBar", kDemoNeedle, -kDemoNeedleLength / 2, 0, kDemoNeedleLength, 3);
    b.text("3rdperson_Angle_degrees", kLargeFont, u"0", -35, 195);
    b.text("Comment_DATA", kSmallFont, u"GAIN X2 WITH", 0, -145);
    b.text("SpeedTrap_Speed_DATA", kSmallFont, u"----", 0, -130);
    b.text("SlowMessage", kSmallFont, u"TOO SLOW", 0, -115, 0xFFFF6060);
    for (int k = 1; k <= 4; ++k) {
        const std::string n = std::to_string(k);
        // The rows stand at -150, -124, -98 and -72. With backings 22 high, a step of 26 leaves
        // gaps of 4.
        const float y = -150.0f + 26.0f * static_cast<float>(k - 1);
        b.image("LBBacking_" + n, kDemoLeaderBacking, -250, y, 130, 22);
        b.text("LeaderText_" + n, kSmallFont, u"", -300, y);
        b.text("LBData_" + n, kSmallFont, u"", -240, y);
    }
    // Added here because this display leaves out wrongWay(), which gives the other two their
    // countdown.
    b.text("WrongWay_CountDown", kLargeFont, u"", 0, -70).scripts = {
        script("Animate", 500, {colourWord(3, 255, {{0, -255}, {500, 0}})})};
    map(b);
    raceOver(b);
    return b.description;
}

PackageSpec demoDragDisplay() {
    Builder b("drag_HUD_test.fng");
    frame(b);
    speedAndGear(b);
    position(b);
    b.image("speed_backing", 0xC0202428, 0, 190, 200, 40);
    b.image("gear_fill", 0xFF40C040, 0, 205, 180, 6);
    b.image("heat_lines", 0xFF202020, 250, 60, 24, 130);
    // Centred lower than its lines so that both end at y = 125: 80 + 45 and 60 + 65. The width of
    // 18 within 24 leaves 3 on each side.
    b.image("heat_fill", kDemoDragHeat, 250, 80, 18, 90, 5);  // over its lines
    b.text("ShiftMessage", kLargeFont, u"SHIFT", 0, -120, 0xFF40FF40).scripts = {blink()};
    b.image("track_map_line", 0xFFFFFFFF, 240, 150, 4, 120, 20);
    wrongWay(b);
    map(b);
    raceOver(b);
    return b.description;
}

void writeDemoRaceDisplays(ChunkWriter& w) {
    TexturePackSpec maps{"HUD", nameHash("HUD"), {}};
    for (const int track : kDemoTracks) {
        TextureSpec t;
        t.name = "TRACK" + std::to_string(track) + "_MAP";
        // The hash is taken from the very name stored, so the two cannot drift apart.
        t.nameHash = nameHash(t.name);
        t.width = t.height = 64;
        std::vector<std::uint32_t> argb;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                // A frame in the map colour around a dark field with the track's loop.
                const bool edge = x < 4 || y < 4 || x >= 60 || y >= 60;
                const int dx = x - 32, dy = y - 32, r2 = dx * dx + dy * dy;
                // Track 1002 gets a flat bar, rows 30 to 33 and columns 9 to 55; the other track
                // gets a ring between radius 22 and 25. Comparing squares avoids a root: at x =
                // 55, y = 32, r2 is 529, between 484 and 625, so the pixel is on the ring.
                const bool loop = track == 1002 ? (y >= 30 && y < 34 && x > 8 && x < 56) : (r2 > 22 * 22 && r2 < 25 * 25);
                argb.push_back(edge ? kDemoMapColour : loop ? 0xFFE0E0E0 : 0xFF183030);
            }
        for (const std::uint32_t c : argb)
            for (const int shift : {0, 8, 16, 24}) t.pixels.push_back(static_cast<std::uint8_t>(c >> shift));
        maps.textures.push_back(t);
    }
    writeTexturePack(w, maps);
    writePackageChunk(w, demoSingleRaceDisplay());
    writePackageChunk(w, demoDriftDisplay());
    writePackageChunk(w, demoDragDisplay());
}

}  // namespace velk::gamegen

/*
 * Translates the command line into a RunOptions record. parseRunOptions looks up each argument in
 * kSwitches and lets the entry's function write into the record; after the last argument it checks
 * combinations, settles the environment and clamps numbers, in that order. Some bad values are
 * rejected through fail, which throws with the usage text attached, while others are quietly
 * brought into range.
 */
#include "engine/app/run_options.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <limits>
#include <stdexcept>

#include "common/background_run.h"
#include "common/platform.h"
#include "common/text_number.h"

namespace velk {
namespace {

// Nothing ties this text to kSwitches, so a new switch has to be entered in both places.
constexpr std::string_view kUsage =
    "velk.exe [-data <game folder>] [-mode menu|race|track|car] [-track 1001] [-car RX7]\n"
    "          [-paint GLOSS_L1_COLOR03] [-rim BBS_STYLE01_17_23] [-laps 2] [-tune 0..3] "
    "[-opponents 3] [-reverse]\n"
    "          [-event circuit|sprint|knockout|drag|drift] [-difficulty 0..2] [-traffic 0..3]\n"
    "          [-autodrive] [-mute] [-background] [-debug] [-walls] [-cam x,y,z,yaw,pitch] "
    "[-keys accept,accept,accept]\n"
    "          [-quit <s>] [-shot <file.bmp> [-shot-at <s>]] [-fixed-dt <s>]\n"
    "          [-window windowed|borderless|exclusive] [-res 1280x960] [-integer 0|1] "
    "[-borders blur|black]\n"
    "          [-skipintro | -intro] [-movie <name>]\n"
    "          [-career <savegame.txt> | -profiles <folder>] [-testpilot] [-speed <factor>] "
    "[-turbo]\n"
    "          [-event-id <career event> | -autocareer <count>]";

// The usage text is appended without a separator, so the message must bring its own line feed at
// the end.
[[noreturn]] void fail(std::string_view message) {
    std::string text(message);
    text += kUsage;
    throw std::runtime_error(text);
}

// Huge values such as "1e999" saturate like the integer reader does; a plain
// cast from an out-of-range double to float would be undefined.
float toFloat(double value) {
    constexpr double kMax = std::numeric_limits<float>::max();
    // "1e999" therefore ends as the largest finite float instead of infinity.
    return static_cast<float>(std::clamp(value, -kMax, kMax));
}

// Splits like reading comma-terminated fields: "a,,b" has an empty middle
// piece, but a single trailing comma does not open another piece, so
// "1,2,3,4,5," still counts as five camera values.
std::vector<std::string_view> splitAtCommas(std::string_view text) {
    // The pieces are views into the caller's text and must not outlive it. An empty text gives no
    // pieces. For "a," the start moves to 2, the length of the text, and the loop ends after one
    // piece.
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (start < text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return pieces;
}

bool isOneOf(std::string_view value, std::initializer_list<std::string_view> allowed) {
    return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

using Apply = void (*)(RunOptions&, std::string_view value);

// One row of the switch table. When takesValue is false, apply receives an empty view and ignores
// it. Since apply is a plain function pointer, the lambdas in the table cannot capture anything.
struct Switch {
    std::string_view name;
    bool takesValue;
    Apply apply;
};

void setRes(RunOptions& o, std::string_view v) {
    // The reader gets the whole text, so the width relies on it stopping at the x. Without an x,
    // as in "1280", the height becomes 0 and the minimum check below rejects the option.
    o.resWidth = readLenientInt(v);
    size_t x = v.find_first_of("xX");
    o.resHeight = x == std::string_view::npos ? 0 : readLenientInt(v.substr(x + 1));
    if (o.resWidth < 320 || o.resHeight < 240) fail("-res needs WxH, e.g. 1280x960\n");
}

void setTraffic(RunOptions& o, std::string_view v) {
    // Stricter than the lenient integer reader: exactly one digit is accepted. "-1" is refused, so
    // the marker for "use the settings" can only come from leaving the switch out.
    if (v.size() != 1 || v[0] < '0' || v[0] > '3') fail("-traffic takes 0..3\n");
    o.traffic = v[0] - '0';
}

void addCam(RunOptions& o, std::string_view v) {
    for (std::string_view piece : splitAtCommas(v)) o.cam.push_back(toFloat(readLenientDouble(piece)));
    // A second -cam lands in the same list, so it fails here too.
    if (o.cam.size() != 5) fail("-cam needs x,y,z,yaw,pitch\n");
}

void addKeys(RunOptions& o, std::string_view v) {
    // Keys from repeated -keys switches are appended in order. Empty pieces are dropped, so
    // "accept,,accept" gives two keys.
    for (std::string_view piece : splitAtCommas(v))
        if (!piece.empty()) o.keys.emplace_back(piece);
}

// clang-format off
const std::array kSwitches = {
    Switch{"-data",       true,  [](RunOptions& o, std::string_view v) { o.dataFolder = v; }},
    Switch{"-mode",       true,  [](RunOptions& o, std::string_view v) { o.mode = v; }},
    Switch{"-track",      true,  [](RunOptions& o, std::string_view v) { o.track = v; }},
    Switch{"-car",        true,  [](RunOptions& o, std::string_view v) { o.car = v; }},
    Switch{"-paint",      true,  [](RunOptions& o, std::string_view v) { o.paint = v; }},
    Switch{"-rim",        true,  [](RunOptions& o, std::string_view v) { o.rim = v; }},
    Switch{"-laps",       true,  [](RunOptions& o, std::string_view v) { o.laps = readLenientInt(v); }},
    Switch{"-opponents",  true,  [](RunOptions& o, std::string_view v) { o.opponents = readLenientInt(v); }},
    Switch{"-reverse",    false, [](RunOptions& o, std::string_view) { o.reverse = true; }},
    Switch{"-autodrive",  false, [](RunOptions& o, std::string_view) { o.autodrive = true; }},
    Switch{"-tune",       true,  [](RunOptions& o, std::string_view v) { o.tune = readLenientInt(v); }},
    Switch{"-event",      true,  [](RunOptions& o, std::string_view v) { o.event = v; }},
    Switch{"-difficulty", true,  [](RunOptions& o, std::string_view v) { o.difficulty = readLenientInt(v); }},
    Switch{"-traffic",    true,  setTraffic},
    Switch{"-mute",       false, [](RunOptions& o, std::string_view) { o.mute = true; }},
    Switch{"-background", false, [](RunOptions& o, std::string_view) { o.background = true; }},
    Switch{"-debug",      false, [](RunOptions& o, std::string_view) { o.debug = true; }},
    Switch{"-testpilot",  false, [](RunOptions& o, std::string_view) { o.testpilot = true; }},
    Switch{"-speed",      true,  [](RunOptions& o, std::string_view v) { o.speed = toFloat(readLenientDouble(v)); }},
    Switch{"-turbo",      false, [](RunOptions& o, std::string_view) { o.turbo = true; }},
    Switch{"-walls",      false, [](RunOptions& o, std::string_view) { o.walls = true; }},
    Switch{"-cam",        true,  addCam},
    Switch{"-quit",       true,  [](RunOptions& o, std::string_view v) { o.quitAfter = readLenientDouble(v); }},
    Switch{"-shot",       true,  [](RunOptions& o, std::string_view v) { o.shotFile = v; }},
    Switch{"-shot-at",    true,  [](RunOptions& o, std::string_view v) { o.shotAt = readLenientDouble(v); }},
    Switch{"-fixed-dt",   true,  [](RunOptions& o, std::string_view v) { o.fixedDt = readLenientDouble(v); }},
    Switch{"-window",     true,  [](RunOptions& o, std::string_view v) { o.windowKind = v; }},
    Switch{"-res",        true,  setRes},
    Switch{"-integer",    true,  [](RunOptions& o, std::string_view v) { o.integer = readLenientInt(v) != 0 ? 1 : 0; }},
    Switch{"-borders",    true,  [](RunOptions& o, std::string_view v) { o.borders = v; }},
    Switch{"-skipintro",  false, [](RunOptions& o, std::string_view) { o.intro = 1; }},
    Switch{"-intro",      false, [](RunOptions& o, std::string_view) { o.intro = 0; }},
    Switch{"-movie",      true,  [](RunOptions& o, std::string_view v) { o.movie = v; }},
    Switch{"-career",     true,  [](RunOptions& o, std::string_view v) { o.career = v; }},
    Switch{"-profiles",   true,  [](RunOptions& o, std::string_view v) { o.profiles = v; }},
    Switch{"-event-id",   true,  [](RunOptions& o, std::string_view v) { o.eventId = readLenientInt(v); }},
    Switch{"-autocareer", true,  [](RunOptions& o, std::string_view v) { o.autocareer = readLenientInt(v); }},
    Switch{"-keys",       true,  addKeys},
};
// clang-format on

const Switch* findSwitch(std::string_view name) {
    // Names must match exactly, including case. The returned pointer refers to the static table
    // and stays valid for the whole run; null means the name is unknown.
    for (const Switch& s : kSwitches)
        if (s.name == name) return &s;
    return nullptr;
}

// Checks the values as typed, before clampValues changes any. Empty text counts as "not given" for
// the mode, window kind and borders. "movie" is not accepted as a mode here, because movies are
// asked for with -movie.
void checkCombination(const RunOptions& o) {
    if (!o.mode.empty() && !isOneOf(o.mode, {"menu", "race", "track", "car"}))
        fail("Unknown mode " + o.mode + "\n");
    if (!o.windowKind.empty() && !isOneOf(o.windowKind, {"windowed", "borderless", "exclusive"}))
        fail("Unknown window mode " + o.windowKind + "\n");
    if (!o.borders.empty() && !isOneOf(o.borders, {"blur", "black"}))
        fail("-borders takes blur or black\n");
    // -1 has to pass because it is the default; "-event-id -1" is therefore the same as leaving
    // the switch out. In the same way an -autocareer of 0 means off.
    if (o.eventId < -1 || o.eventId > 255) fail("-event-id takes 0..255\n");
    if (o.autocareer < 0) fail("-autocareer takes a count of at least 1\n");
    const bool automatic = o.eventId >= 0 || o.autocareer >= 1;
    if (o.eventId >= 0 && o.autocareer >= 1) fail("-event-id and -autocareer exclude each other\n");
    if (!o.profiles.empty() && !o.career.empty()) fail("-career and -profiles exclude each other\n");
    // This check requires -career itself; -profiles does not satisfy it, and the line above
    // already refuses both together.
    if (automatic && o.career.empty()) fail("-event-id and -autocareer need -career <savegame.txt>\n");
}

// Unattended runs announce themselves through the environment so that the
// programs we start inherit it; the record then follows the environment,
// which a parent may have set for us as well.
void applyEnvironment(RunOptions& o) {
    if (o.background || o.turbo || !o.shotFile.empty() || o.quitAfter > 0.0)
        platform::setEnvironmentVariable(kBackgroundVariable, "1");
    // On the real clock a turbo pass would advance only by the time it took to compute. With a
    // step of 1/60, sixty passes make one second of loop time however fast they run. A positive
    // -fixed-dt is kept; zero or less counts as not given.
    if (o.turbo && o.fixedDt <= 0.0) o.fixedDt = 1.0 / 60.0;
    // Has to follow the variable being set above, or a run that just declared itself unattended
    // would not see it. A variable inherited from a parent turns background on even without any of
    // these switches.
    o.background = isBackgroundRun();
}

// Two policies apply here. Speed, laps and opponents move to the nearest bound, so 7 opponents
// become 3. Tune and difficulty fall back to their defaults instead, so a tune of 7 becomes 0 and
// a difficulty of 9 becomes 1.
void clampValues(RunOptions& o) {
    // Written so that a NaN also ends at the lower bound.
    if (!(o.speed >= 0.1f)) o.speed = 0.1f;
    else if (o.speed > 20.0f) o.speed = 20.0f;
    o.laps = std::max(o.laps, 1);
    o.opponents = std::clamp(o.opponents, 0, 3);
    if (o.tune < 0 || o.tune > 3) o.tune = 0;
    if (o.difficulty < 0 || o.difficulty > 2) o.difficulty = 1;
}

}  // namespace

std::string_view usageText() { return kUsage; }

// Switches are applied from left to right, so a repeated single value is overwritten by the later
// one, and of -skipintro and -intro the last one wins. -cam and -keys append instead.
RunOptions parseRunOptions(int argc, const char* const* argv) {
    RunOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string_view name = arg;
        // Accepts "--track" as "-track". A bare "--" is too short to be trimmed and is reported as
        // unknown.
        if (name.size() > 2 && name[0] == '-' && name[1] == '-') name.remove_prefix(1);
        const Switch* s = findSwitch(name);
        if (!s) fail("Unknown option " + std::string(arg) + "\n");
        std::string_view value;
        if (s->takesValue) {
            if (i + 1 >= argc) fail(std::string(name) + " needs a value\n");
            // The next argument is taken whatever it looks like. That lets "-cam -5,0,2,0,0" begin
            // with a minus sign, but "-car -mute" makes "-mute" the car. Moving i on keeps the
            // value from being read as a switch.
            value = argv[++i];
        }
        s->apply(o, value);
    }
    checkCombination(o);
    applyEnvironment(o);
    clampValues(o);
    // The event has a default, unlike the mode, so empty text is an error here.
    if (!isOneOf(o.event, {"circuit", "sprint", "knockout", "drag", "drift"}))
        fail("Unknown event type " + o.event + "\n");
    return o;
}

}  // namespace velk

/*
 * Checks how evaluateTrack turns a base and its keys into a value at a given time, then drives
 * PackagePlayer through scripts, events, focus and transforms. The player tests describe objects
 * with the fixture's helpers, which write them to bytes, read them back as a package and hand it
 * to a player. A test then calls methods such as update, sendMessage or moveFocus and reads the
 * outcome from state, transform or takeNotifications. Objects are addressed by their index in the
 * list, while events and parents refer to them by id. Taking the notifications empties the queue,
 * so the place of that call decides which step a report belongs to.
 */
#include "engine/frontend/package_player.h"

#include "engine/data/name_hash.h"
#include "frontend/player_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace velk::frontend {
namespace {

using namespace test;
using gamegen::EventSpec;
using gamegen::KeySpec;

constexpr std::uint32_t kMessage = 0x1234;

// ---- tracks -----------------------------------------------------------------

FEngTrack trackOf(std::uint8_t kind, std::uint8_t interpolate, std::vector<FEngKey> keys) {
    // The first key becomes the base and the rest the track's keys, so the list must hold at least
    // one key: front() on an empty vector is undefined.
    FEngTrack t;
    t.kind = kind;
    t.size = 4;
    t.interpolate = interpolate;
    t.base = keys.front();
    t.keys.assign(keys.begin() + 1, keys.end());
    return t;
}

// The value is a raw word: float tracks need it passed through floatBits, integer tracks take the
// number itself, with negative ones cast to unsigned.
FEngKey key(std::int32_t time, std::uint32_t value) { return {time, {value, 0, 0, 0}}; }

struct TrackCase {
    const char* what;
    std::uint8_t kind;
    std::uint8_t interpolate;
    std::vector<FEngKey> keys;  // base first
    float time;
    float expected;  // as float, or as integer for kind 6
};

// GoogleTest prints the parameter through this operator, so a failing case shows its description
// instead of a dump of bytes.
std::ostream& operator<<(std::ostream& out, const TrackCase& c) { return out << c.what; }

class EvaluatesTrack : public ::testing::TestWithParam<TrackCase> {};

TEST_P(EvaluatesTrack, AtTime) {
    const TrackCase& c = GetParam();
    // The tracks have size 4, one word, so only the first word of the result counts.
    const std::uint32_t value = evaluateTrack(trackOf(c.kind, c.interpolate, c.keys), c.time)[0];
    if (c.kind == feng::kTrackIntegers) {
        EXPECT_EQ(static_cast<std::int32_t>(value), static_cast<std::int32_t>(c.expected));
    } else {
        EXPECT_FLOAT_EQ(std::bit_cast<float>(value), c.expected);
    }
}

const std::uint32_t f10 = floatBits(10), f0 = floatBits(0), f4 = floatBits(4), f8 = floatBits(8);

// The expected value is the base plus the interpolated key. Halfway between 0 and 8 the key gives
// 4, and with the base 10 that makes 14; at 150 of 200 it gives 6, hence 16. Before the first key
// and after the last one the nearest key is held: 10 + 4 = 14 and 10 + 8 = 18. For integers 40% of
// 255 is 102, so 100 + 102 = 202 and 255 - 102 = 153. A stepped track stays at the earlier key
// even one unit before the next.
INSTANTIATE_TEST_SUITE_P(
    Kinds, EvaluatesTrack,
    ::testing::Values(
        TrackCase{"base only", 0, 1, {key(0, f10)}, 500, 10},
        TrackCase{"float linear halfway", 0, 1, {key(0, f10), key(0, f0), key(100, f8)}, 50, 14},
        TrackCase{"float step holds the earlier key", 0, 0, {key(0, f10), key(0, f0), key(100, f8)}, 99, 10},
        TrackCase{"before the first key takes it", 0, 1, {key(0, f10), key(100, f4), key(200, f8)}, 50, 14},
        TrackCase{"after the last key holds it", 0, 1, {key(0, f10), key(0, f0), key(100, f8)}, 5000, 18},
        TrackCase{"float kind 3 like any other", 3, 1, {key(0, f10), key(0, f0), key(200, f8)}, 150, 16},
        TrackCase{"integers round to nearest", 6, 1, {key(0, 100), key(0, 0), key(100, 255)}, 40, 202},
        TrackCase{"integers negative deltas", 6, 1, {key(0, 255), key(0, 0), key(10, static_cast<std::uint32_t>(-255))},
                  4, 153},
        TrackCase{"integers stepped", 6, 0, {key(0, 1), key(0, 0), key(10, 7)}, 9, 1}));

TEST(EvaluatesTrack, RotationSlerpsTheKeysAndTurnsTheBase) {
    FEngTrack t;
    t.kind = feng::kTrackRotation;
    t.size = 16;
    t.interpolate = 1;
    // The sine and cosine of 45 degrees are both sqrt(0.5), so the quaternion (0, 0, s, s), stored
    // x, y, z, w, turns by 90 degrees about z.
    const float s = std::sqrt(0.5f);
    // Base: a quarter turn about z; keys from no turn to a half turn about z.
    t.base = {0, {floatBits(0), floatBits(0), floatBits(s), floatBits(s)}};
    t.keys = {{0, {floatBits(0), floatBits(0), floatBits(0), floatBits(1)}},
              {100, {floatBits(0), floatBits(0), floatBits(1), floatBits(0)}}};
    // The lambda holds t by reference, so the last check below sees the replaced keys and base
    // without building a new track.
    const auto at = [&](float time) {
        const auto v = evaluateTrack(t, time);
        return std::array<float, 4>{std::bit_cast<float>(v[0]), std::bit_cast<float>(v[1]),
                                    std::bit_cast<float>(v[2]), std::bit_cast<float>(v[3])};
    };
    // Halfway the key turn is a quarter turn; with the base, half a turn.
    const auto half = at(50);
    // 90 degrees from the keys plus 90 from the base make 180, which is z = 1 and w = 0.
    EXPECT_NEAR(half[2], 1.0f, 1e-5f);
    EXPECT_NEAR(half[3], 0.0f, 1e-5f);
    // At the start the base alone.
    const auto start = at(0);
    EXPECT_NEAR(start[2], s, 1e-6f);
    EXPECT_NEAR(start[3], s, 1e-6f);
    // Keys that cancel out give the identity rather than dividing by zero.
    t.keys = {{0, {0, 0, 0, 0}}, {100, {0, 0, 0, 0}}};
    t.base = {0, {0, 0, 0, floatBits(1)}};
    EXPECT_EQ(at(50)[3], 1.0f);
}

// ---- scripts ----------------------------------------------------------------

TEST(PackagePlayer, InitRunsAtCreationAndTracksWriteTheDataBlock) {
    // The player is const and never updated, so the value 5 (base 5 plus first key 0) can only
    // come from the constructor, which starts INIT and evaluates its tracks at time 0. An object
    // without an INIT script has a null script, and an index past the last object gives a null
    // state.
    ObjectSpec o = image("Logo", 1);
    o.scripts = {script("INIT", 1000, {floatTrack(feng::kPosition, {{0, 5}, {0, 0}, {1000, 100}})})};
    const PackagePlayer player(packageOf({o, image("Other", 2)}));
    ASSERT_NE(player.state(0)->script, nullptr);
    EXPECT_EQ(player.state(0)->script->id, feng::kScriptInit);
    EXPECT_FLOAT_EQ(dataFloat(player, 0, feng::kPosition), 5.0f);
    EXPECT_EQ(player.state(1)->script, nullptr);
    EXPECT_EQ(player.state(2), nullptr);
}

TEST(PackagePlayer, ScriptEndsHoldingItsLastValues) {
    ObjectSpec o = image("Logo", 1);
    o.scripts = {script("INIT", 1000, {floatTrack(feng::kPosition, {{0, 5}, {0, 0}, {1000, 100}})})};
    PackagePlayer player(packageOf({o}));
    // A quarter of the way the key is 25, and with the base 5 that gives 30.
    player.update(250);
    EXPECT_FLOAT_EQ(dataFloat(player, 0, feng::kPosition), 30.0f);
    EXPECT_EQ(player.state(0)->time, 250.0f);
    // The time would now be 2250, far past the length of 1000. The track is still evaluated at the
    // end, 5 + 100, before the script is cleared; otherwise a long frame would leave the object
    // short of its goal.
    player.update(2000);
    EXPECT_FLOAT_EQ(dataFloat(player, 0, feng::kPosition), 105.0f);
    EXPECT_EQ(player.state(0)->script, nullptr);
}

TEST(PackagePlayer, LoopingScriptWrapsAndDeliversItsEventsAgain) {
    ObjectSpec o = image("Spinner", 1);
    ScriptSpec loop = script("INIT", 1000, {floatTrack(feng::kPosition, {{0, 0}, {0, 0}, {1000, 1000}})},
                             {{kMessage, 0, 100}, {kMessage + 1, 0, 900}});
    loop.flags = feng::kScriptLoops;
    o.scripts = {loop};
    // An event with target 0 goes to the object whose script sends it, so the spinner answers its
    // own messages.
    o.responses = {notifies(kMessage, 1), notifies(kMessage + 1, 2)};
    PackagePlayer player(packageOf({o}));
    // 2500 is two full rounds and a half, leaving the time at 500. However many rounds one update
    // skips, the events are not repeated for the ones in between: the message at 900 arrives once,
    // not twice.
    player.update(2500);
    EXPECT_FLOAT_EQ(player.state(0)->time, 500.0f);
    EXPECT_FLOAT_EQ(dataFloat(player, 0, feng::kPosition), 500.0f);
    // Up to the end once, then again from the start up to 500.
    const std::vector<Notification> expected = {{1, nameHashUpper("SPINNER")}, {2, nameHashUpper("SPINNER")},
                                                {1, nameHashUpper("SPINNER")}};
    EXPECT_EQ(player.takeNotifications(), expected);
    EXPECT_TRUE(player.takeNotifications().empty());
}

TEST(PackagePlayer, EndedScriptStartsItsNextScriptInTheSameUpdate) {
    ObjectSpec o = image("Chain", 1);
    ScriptSpec first = script("INIT", 100, {floatTrack(feng::kPosition, {{0, 1}})});
    // The next script is named by the hash of its upper-case name, the same value its id has.
    first.next = nameHashUpper("SECOND");
    o.scripts = {first, script("SECOND", 100, {floatTrack(feng::kPosition, {{0, 2}})}, {{kMessage, 0, 0}})};
    o.responses = {notifies(kMessage, 7)};
    PackagePlayer player(packageOf({o}));
    // The 50 units beyond the end of the first script are not carried over: the second starts at
    // time 0, writes its value 2 and delivers its event at time 0, all within this update.
    player.update(150);
    ASSERT_NE(player.state(0)->script, nullptr);
    EXPECT_EQ(player.state(0)->script->id, nameHashUpper("SECOND"));
    EXPECT_EQ(player.state(0)->time, 0.0f);
    EXPECT_FLOAT_EQ(dataFloat(player, 0, feng::kPosition), 2.0f);
    EXPECT_EQ(player.takeNotifications().size(), 1u);
}

TEST(PackagePlayer, TracksWritingOutsideTheBlockAreDropped) {
    ObjectSpec o = image("Edge", 1);
    // Offsets count words of the data block, while size counts bytes, so 16 bytes cover four
    // words. With a single key there is only a base, and its words are written as they are.
    TrackSpec before;
    before.size = 16;
    before.offset = -2;  // words -2 and -1 dropped, 0 and 1 written
    before.kind = 6;
    before.keys = {{0, {9, 9, 77, 78}}};
    TrackSpec after;
    after.size = 16;
    after.offset = 35;  // 35 and 36 written, the rest dropped
    after.kind = 6;
    after.keys = {{0, {11, 12, 13, 14}}};
    TrackSpec far = after;
    // Turned into bytes with 32-bit arithmetic, this offset would wrap to -8, which is word -2,
    // and the last two values would land on words 0 and 1. The checks for 77 and 78 catch that.
    far.offset = 0x7FFFFFFE;  // no wrap-around into the block
    o.scripts = {script("INIT", 10, {before, after, far})};
    const PackagePlayer player(packageOf({o}));
    const auto& d = player.state(0)->data;
    EXPECT_EQ(d[0], 77u);
    EXPECT_EQ(d[1], 78u);
    EXPECT_EQ(d[2], 255u);  // untouched red
    EXPECT_EQ(d[35], 11u);
    EXPECT_EQ(d[36], 12u);
}

// ---- events and messages ----------------------------------------------------

TEST(PackagePlayer, EventsReachTheirTargetsAndBothResponsesRun) {
    ObjectSpec sender = image("Sender", 1);
    // An event lists message, target id and time. GO is not started at creation as INIT is, so
    // nothing is sent before startScript.
    sender.scripts = {script("GO", 500, {}, {{kMessage, 2, 100}, {kMessage, 99, 100}, {kMessage, 0, 400}})};
    sender.responses = {notifies(kMessage, 10)};
    ObjectSpec receiver = image("Receiver", 2);
    receiver.responses = {notifies(kMessage, 20), notifies(kMessage, 21), notifies(kMessage + 1, 99)};
    PackagePlayer player(packageOf({sender, receiver}));
    // startScript reports whether it found both the object and the script: an unknown name and an
    // index past the end both give false.
    EXPECT_TRUE(player.startScript(0, nameHashUpper("GO")));
    EXPECT_FALSE(player.startScript(0, nameHashUpper("NONE")));
    EXPECT_FALSE(player.startScript(5, nameHashUpper("GO")));
    player.update(99);
    EXPECT_TRUE(player.takeNotifications().empty());
    // The time now stands at exactly 100, so an event counts as reached when the update ends on
    // it. Both responses of the receiver to the message run in their listed order; the one for the
    // other message stays silent.
    player.update(1);
    const std::vector<Notification> atHundred = {{20, nameHashUpper("RECEIVER")}, {21, nameHashUpper("RECEIVER")}};
    EXPECT_EQ(player.takeNotifications(), atHundred);  // the unknown target 99 is skipped
    player.update(300);
    const std::vector<Notification> own = {{10, nameHashUpper("SENDER")}};
    EXPECT_EQ(player.takeNotifications(), own);
}

TEST(PackagePlayer, MessagesNestAtMostSixteenDeep) {
    // Twenty objects in a row: each reports, then starts a script whose event
    // at time 0 messages the next object.
    std::vector<ObjectSpec> objects;
    for (std::uint32_t k = 1; k <= 20; ++k) {
        ObjectSpec o = image("Relay" + std::to_string(k), k);
        o.scripts = {script("RELAY", 100, {}, {{kMessage, k + 1, 0}})};
        // The notification comes before the script start, so the reports are queued in the order
        // in which the chain reaches the objects.
        o.responses = {{kMessage, {{feng::kCommandNotify, k, 0}, {feng::kCommandStartScript, nameHashUpper("RELAY"), 0}}}};
        objects.push_back(o);
    }
    PackagePlayer player(packageOf(objects));
    player.sendMessage(0, kMessage);
    const std::vector<Notification> reached = player.takeNotifications();
    // Object 1 is the first level and object 16 the last one to report; the message to object 17
    // is dropped. Without the limit there would be twenty reports, and a ring of such objects
    // would never return.
    ASSERT_EQ(reached.size(), 16u);
    EXPECT_EQ(reached.back().argument, 16u);
}

TEST(PackagePlayer, EventThatRestartsItsOwnScriptIsTakenOncePerUpdate) {
    ObjectSpec o = image("Echo", 1);
    o.scripts = {script("ECHO", 1000, {}, {{kMessage, 0, 0}})};
    // Starting the script sends the event at time 0, whose response starts the same script again.
    // If that restart sent the event at once too, the two would call each other until the nesting
    // limit, giving many notifications instead of one.
    o.responses = {{kMessage, {{feng::kCommandNotify, 1, 0}, {feng::kCommandStartScript, nameHashUpper("ECHO"), 0}}}};
    PackagePlayer player(packageOf({o}));
    ASSERT_TRUE(player.startScript(0, nameHashUpper("ECHO")));
    EXPECT_EQ(player.takeNotifications().size(), 1u);
    for (int frame = 0; frame < 3; ++frame) {
        player.update(16);
        EXPECT_EQ(player.takeNotifications().size(), 1u);
        ASSERT_NE(player.state(0)->script, nullptr);
        // The restart set the time back to 0, so the 16 units of the frame do not show and the
        // next update meets the event again.
        EXPECT_EQ(player.state(0)->time, 0.0f);
    }
}

TEST(PackagePlayer, SetPlacementAndColourStopTheScript) {
    ObjectSpec o = image("Box", 1);
    o.scripts = {script("INIT", 1000, {floatTrack(feng::kPosition, {{0, 5}, {0, 0}, {1000, 100}})})};
    PackagePlayer player(packageOf({o, image("Other", 2)}));
    // INIT is still running here and would write 5 + 50 = 55 into the position at time 500.
    // Stopping the script is what lets the placed 11 survive the update.
    player.setPlacement(0, 11, 12, 13, 14, 128);
    EXPECT_EQ(player.state(0)->script, nullptr);
    player.update(500);
    EXPECT_FLOAT_EQ(dataFloat(player, 0, feng::kPosition), 11.0f);
    EXPECT_FLOAT_EQ(dataFloat(player, 0, feng::kSize + 1), 14.0f);
    EXPECT_EQ(player.state(0)->data[3], 128u);
    // The arguments are red, green, blue, but the data block stores blue in word 0 and red in word
    // 2.
    player.setColour(1, 1, 2, 3);
    EXPECT_EQ(player.state(1)->data[0], 3u);
    EXPECT_EQ(player.state(1)->data[2], 1u);
    player.setColour(9, 1, 2, 3);  // ignored
    // An index below zero must be as harmless as one past the end; returning from the call is the
    // whole check.
    player.setText(-4, u"x");
}

// ---- focus ------------------------------------------------------------------

PackagePlayer menu(std::vector<ObjectSpec> extra = {}) {
    std::vector<ObjectSpec> objects = {button("Top", 1, 0, -50), button("Middle", 2, 0, 0), button("Bottom", 3, 0, 50)};
    for (ObjectSpec& o : objects)
        o.scripts = {script("HIGHLIGHT", 100), script("UNHIGHLIGHT", 100)};
    // The extras are added after the loop, so they keep their own scripts and get the indices from
    // 3 on.
    objects.insert(objects.end(), extra.begin(), extra.end());
    return PackagePlayer(packageOf(objects));
}

// Gives 0 when no script runs. The index must belong to an object, since a null state is not
// checked.
std::uint32_t playing(const PackagePlayer& player, std::int32_t i) {
    const FEngScript* s = player.state(i)->script;
    return s ? s->id : 0;
}

// Positive y points down. Moving on starts UNHIGHLIGHT on the button left and HIGHLIGHT on the one
// reached. When nothing lies further that way, the farthest button on the other side is taken;
// when no button lies along the axis at all, the call returns false and the focus stays.
TEST(PackagePlayerFocus, MovesDownAndWrapsToTheFarthestUp) {
    PackagePlayer player = menu();
    EXPECT_TRUE(player.moveFocus(0, 1));  // no focus yet: the first button
    EXPECT_EQ(player.focus(), 0);
    EXPECT_EQ(playing(player, 0), feng::kScriptHighlight);
    EXPECT_TRUE(player.moveFocus(0, 1));
    EXPECT_EQ(player.focus(), 1);
    EXPECT_EQ(playing(player, 0), feng::kScriptUnhighlight);
    EXPECT_EQ(playing(player, 1), feng::kScriptHighlight);
    EXPECT_TRUE(player.moveFocus(0, 1));
    EXPECT_EQ(player.focus(), 2);
    EXPECT_TRUE(player.moveFocus(0, 1));  // from the bottom to the top
    EXPECT_EQ(player.focus(), 0);
    EXPECT_TRUE(player.moveFocus(0, -1));  // and up from the top to the bottom
    EXPECT_EQ(player.focus(), 2);
    EXPECT_FALSE(player.moveFocus(1, 0));  // nothing to the side
    EXPECT_EQ(player.focus(), 2);
}

// In a straight line the diagonal button is nearer, about 57 against 100, so this fails if the
// search goes by plain distance and does not charge extra for the sideways offset.
TEST(PackagePlayerFocus, PrefersTheNearestButtonInLine) {
    // From (0, 0) going right: (100, 0) scores 100, (40, 40) scores 120.
    PackagePlayer player(packageOf({button("Start", 1, 0, 0), button("Diagonal", 2, 40, 40), button("Right", 3, 100, 0)}));
    player.setFocus(0);
    EXPECT_TRUE(player.moveFocus(1, 0));
    EXPECT_EQ(player.focus(), 2);
}

TEST(PackagePlayerFocus, SkipsHiddenDisabledAndUnfocusableButtons) {
    ObjectSpec hidden = button("Hidden", 10, 0, 25);
    hidden.flags |= feng::kFlagHiddenHigh;
    ObjectSpec group = image("Group", 11);
    group.flags = feng::kFlagHidden;
    group.type = 0;
    // The child's y counts in heights of its parent, so it sits at 0.2 x 10 = 2. Like the hidden
    // button at 25 it lies between the top and the bottom button and would catch the focus if it
    // were not skipped.
    ObjectSpec inGroup = button("InGroup", 12, 0, 0.2f);
    inGroup.parent = 11;
    PackagePlayer player = menu({hidden, group, inGroup});
    // Index 3 is hidden by its own flag, index 5 only through its group at index 4.
    EXPECT_FALSE(player.isFocusable(3));
    EXPECT_FALSE(player.isFocusable(5));
    player.disable(1);
    EXPECT_FALSE(player.isFocusable(1));
    player.setFocus(0);
    player.moveFocus(0, 1);
    EXPECT_EQ(player.focus(), 2);  // past the disabled middle and the hidden ones
    player.setVisible(3, true);
    EXPECT_TRUE(player.isFocusable(3));
    player.setFocusable(3, false);
    EXPECT_FALSE(player.isFocusable(3));
    player.enable(1);
    EXPECT_TRUE(player.isFocusable(1));
}

TEST(PackagePlayerFocus, FocusMessagesWinOverHighlightScriptsAndAcceptActivates) {
    ObjectSpec special = button("Special", 4, 0, 100);
    // The extra button has responses to the focus messages and no highlight scripts. The top
    // button is the reverse, so a focus change there shows the fallback to HIGHLIGHT.
    special.responses = {notifies(feng::kMessageFocusGained, 1), notifies(feng::kMessageFocusLost, 2),
                         notifies(feng::kMessageActivate, 3)};
    PackagePlayer player = menu({special});
    player.setFocus(3);
    player.activateFocus();
    player.setFocus(0);
    const std::uint32_t h = nameHashUpper("SPECIAL");
    // Gained, activated, lost: the order of the three calls above.
    const std::vector<Notification> expected = {{1, h}, {3, h}, {2, h}};
    EXPECT_EQ(player.takeNotifications(), expected);
    EXPECT_EQ(playing(player, 0), feng::kScriptHighlight);
    player.setFocus(-1);
    EXPECT_EQ(player.focus(), -1);
    player.setFocus(17);  // ignored
    EXPECT_EQ(player.focus(), -1);
}

TEST(PackagePlayerFocus, NoButtonsNoFocus) {
    PackagePlayer player(packageOf({image("Plain", 1)}));
    EXPECT_FALSE(player.moveFocus(0, 1));
    EXPECT_EQ(player.focus(), -1);
    player.activateFocus();
    EXPECT_TRUE(player.takeNotifications().empty());
}

// ---- transforms ---------------------------------------------------------------

TEST(PackagePlayerTransform, ChildrenArePlacedInUnitsOfTheParentsSize) {
    // The child is listed before its parent, so the parent must be found by id and not by an
    // earlier place in the list.
    ObjectSpec parent = image("Parent", 1);
    parent.data = gamegen::dataBlock(0x80FF8040, 10, 20, 100, 50, 3);
    ObjectSpec child = image("Child", 2, 0.5f, 0.5f, 1);
    child.data = gamegen::dataBlock(0xFF808080, 0.5f, 0.5f, 1, 1, 2);
    const PackagePlayer player(packageOf({child, parent}));
    const ObjectTransform t = player.transform(0);
    // x is 10 + 0.5 x 100 and y is 20 + 0.5 x 50, while the depths simply add up, 3 + 2. The
    // child's own size of 1 then becomes the full 100 x 50 of its parent.
    EXPECT_FLOAT_EQ(t.x, 60.0f);
    EXPECT_FLOAT_EQ(t.y, 45.0f);
    EXPECT_FLOAT_EQ(t.z, 5.0f);
    EXPECT_FLOAT_EQ(t.xx, 100.0f);
    EXPECT_FLOAT_EQ(t.yy, 50.0f);
    // Colours multiply channel by channel with 255 as one: alpha 128 x 255 / 255 stays 128, and
    // blue 64 x 128 / 255 is about 32.
    EXPECT_NEAR(t.alpha, 128.0f * 255 / 255 * 255 / 255, 0.01f);
    EXPECT_NEAR(t.red, 255.0f * 128 / 255, 0.01f);
    EXPECT_NEAR(t.blue, 64.0f * 128 / 255, 0.01f);
}

TEST(PackagePlayerTransform, RotationTurnsTheAxesOfTheChildren) {
    ObjectSpec parent = image("Parent", 1);
    parent.data = gamegen::dataBlock(0xFFFFFFFF, 0, 0, 1, 1);
    const float s = std::sqrt(0.5f);  // a quarter turn about z
    // Words 12 and 13 are the z and w parts of the rotation quaternion.
    parent.data[12] = floatBits(s);
    parent.data[13] = floatBits(s);
    ObjectSpec child = image("Child", 2, 10, 0, 1);
    PackagePlayer player(packageOf({parent, child}));
    const ObjectTransform p = player.transform(0);
    EXPECT_NEAR(p.xx, 0.0f, 1e-6f);
    EXPECT_NEAR(p.xy, 1.0f, 1e-6f);
    EXPECT_NEAR(p.yx, -1.0f, 1e-6f);
    const ObjectTransform c = player.transform(1);
    // The parent's x axis now points along y, so a child 10 units to the right ends up at (0, 10).
    EXPECT_NEAR(c.x, 0.0f, 1e-5f);
    EXPECT_NEAR(c.y, 10.0f, 1e-5f);
    player.disable(0);
    // Disabling the parent dims the child as well, to 0.3 of its alpha: 76.5.
    EXPECT_NEAR(player.transform(1).alpha, 255 * 0.3f, 1e-3f);
}

TEST(PackagePlayerTransform, LongChainsComposeWithoutRecursionAndAlikeInBothForms) {
    std::vector<ObjectSpec> chain;
    const std::uint32_t length = 20000;
    for (std::uint32_t k = length; k >= 1; --k) {  // children listed before their parents
        // Index 0 is the deepest link and the last index is the root, whose parent id 0 means
        // none.
        ObjectSpec o = image("Link", k, 1, 0, k > 1 ? k - 1 : 0);
        o.data = gamegen::dataBlock(0xFFFFFFFF, 1, 0.5f, 1, 1);
        chain.push_back(o);
    }
    const PackagePlayer player(packageOf(chain));
    const ObjectTransform deepest = player.transform(0);
    // With a size of 1 x 1 each link adds 1 to x and 0.5 to y. Those sums fit a float exactly, so
    // the length of the chain brings in no rounding.
    EXPECT_FLOAT_EQ(deepest.x, static_cast<float>(length));
    EXPECT_FLOAT_EQ(deepest.y, static_cast<float>(length) / 2);
    // Computing the whole list at once must agree with asking for a single object.
    const std::vector<ObjectTransform> all = player.transforms();
    EXPECT_FLOAT_EQ(all[0].x, deepest.x);
    EXPECT_FLOAT_EQ(all[length - 1].x, 1.0f);
    EXPECT_TRUE(player.isShown(0));
}

TEST(PackagePlayerTransform, VisibilityFollowsEveryAncestor) {
    ObjectSpec root = image("Root", 1);
    root.flags = feng::kFlagHiddenHigh;
    const PackagePlayer hiddenRoot(packageOf({root, image("Mid", 2, 0, 0, 1), image("Leaf", 3, 0, 0, 2)}));
    EXPECT_FALSE(hiddenRoot.state(0)->visible);
    // The visible field holds just the object's own state; isShown also asks its ancestors. The
    // leaf is visible by itself, yet not shown under a hidden root.
    EXPECT_TRUE(hiddenRoot.state(2)->visible);
    EXPECT_FALSE(hiddenRoot.isShown(2));
    PackagePlayer player(packageOf({image("Root", 1), image("Mid", 2, 0, 0, 1), image("Leaf", 3, 0, 0, 2)}));
    EXPECT_TRUE(player.isShown(2));
    player.setVisible(1, false);
    EXPECT_FALSE(player.isShown(2));
    EXPECT_TRUE(player.isShown(0));
    // An index past the last object counts as not shown.
    EXPECT_FALSE(player.isShown(3));
}

}  // namespace
}  // namespace velk::frontend

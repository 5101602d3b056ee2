/*
 * Runs the world renderer against a fake device that writes its calls down as short texts, then
 * checks their order, their number and the textures drawn. The fixture builds a one-section world
 * from generated data, a test adjusts the camera view or the device's answers, and drawWorld fills
 * the device's lists, which the assertions read afterwards. Program choice, headlight, cube face,
 * lamp section and flare functions are called directly with hand-computed results. Since the
 * assertions compare event texts literally, changing a text in the device means changing the tests
 * that search for it.
 */
#include "engine/render/world_renderer.h"

#include "support/log_capture.h"
#include "tools/gamegen/demo_city.h"
#include "world/world_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace velk {
namespace {

// Records every call; textures are held unless listed as missing.
class RecordingDevice final : public WorldDevice {
public:
    void setViewProjection(const Mat4&, const Mat4&) override { events.push_back("viewprojection"); }
    // The program is remembered so that later uploads and draws can be tied to it. Mirroring is a
    // suffix on the text, which lets a test search for "mirror" regardless of the program number.
    void setProgram(int program, bool mirror) override {
        ++counts["program"];
        events.push_back("program " + std::to_string(program) + (mirror ? " mirror" : ""));
        current = program;
    }
    // Registers hold four floats, so first 5 with count 4 fills the float slots 20 to 35. The
    // program list is kept under the first register only: an upload that starts at 4 and runs over
    // 5 leaves no trace under 5.
    void setVertexConstants(std::uint32_t first, const float* values, std::uint32_t count) override {
        ++counts["vconst"];
        events.push_back("vconst " + std::to_string(first) + " x" + std::to_string(count));
        for (std::uint32_t i = 0; i < count * 4; ++i) vertexConstants[first * 4 + i] = values[i];
        uploadedFor[first].push_back(current);
    }
    void setPixelConstants(std::uint32_t first, const float*, std::uint32_t count) override {
        events.push_back("pconst " + std::to_string(first) + " x" + std::to_string(count));
    }
    void bindMesh(std::int32_t mesh, std::uint32_t) override {
        ++counts["mesh"];
        events.push_back("mesh " + std::to_string(mesh));
    }
    // "alpha 2" and "alpha test 2" are different texts, so a search for the first finds blending
    // without the alpha test only.
    void setAlpha(bool test, BlendMode blend) override {
        ++counts["alpha"];
        events.push_back(std::string("alpha ") + (test ? "test " : "") + std::to_string(int(blend)));
    }
    bool hasTexture(std::uint32_t hash) const override { return !missing.count(hash); }
    // Adds no event; the hash waits here until drawGroup files it as the texture of that draw.
    void setSurfaceTexture(std::uint32_t hash) override { lastTexture = hash; }
    // The text ends with the program number because ConstantsFollowEveryProgramChange reads it
    // back from the last character, which works for single digits only.
    void drawGroup(std::int32_t mesh, const DrawGroup&) override {
        ++counts["draw"];
        drawn.push_back(lastTexture);
        events.push_back("draw " + std::to_string(mesh) + " program " + std::to_string(current));
    }
    void drawQuad(const std::array<QuadVertex, 4>&) override {
        ++counts["quad"];
        events.push_back("quad");
    }
    void setDepth(bool test, bool write) override {
        events.push_back(std::string("depth ") + (test ? "test" : "-") + (write ? " write" : ""));
    }
    void setPassDefaults() override { events.push_back("defaults"); }
    // Counted before the answer is given, so failed attempts show up in the count too.
    bool beginReflection() override {
        ++counts["begin reflection"];
        events.push_back("begin reflection");
        return reflectionWorks;
    }
    void endReflection() override { events.push_back("end reflection"); }
    // Counted but not listed as an event, so "reset" can be required as the last event wherever in
    // the frame the release comes.
    void releaseTargets() override { ++counts["release"]; }
    void resetState() override { events.push_back("reset"); }

    std::vector<std::string> events;
    std::map<std::string, int> counts;
    // Keyed by float, not by register: register * 4 + component.
    std::map<std::uint32_t, float> vertexConstants;
    std::map<std::uint32_t, std::vector<int>> uploadedFor;  // register -> programs current at each upload
    std::set<std::uint32_t> missing;
    std::vector<std::uint32_t> drawn;
    std::uint32_t lastTexture = 0;
    // Stays -1 until the first setProgram.
    int current = -1;
    bool reflectionWorks = true;
};

// Flag 0x01 gives program 4 even together with 0x40, and 0x80 gives 0 even when lit. Otherwise
// light selects 2 over 0, and the mirror adds one only under 0x40: lit and mirrored is 2 + 1 = 3,
// while the same case with flags 0x00 stays at 2.
TEST(ChooseProgram, KindsByFlagsLightAndMirror) {
    struct Case {
        std::uint32_t flags;
        bool lit, mirror;
        int program;
    } cases[] = {
        {0x40, true, true, 3},  {0x40, true, false, 2}, {0x40, false, false, 0}, {0x40, false, true, 1},
        {0x00, true, true, 2},  {0x00, true, false, 2}, {0x00, false, true, 0},  {0x00, false, false, 0},
        {0x01, true, true, 4},  {0x41, false, false, 4}, {0x80, true, true, 0},  {0x80, false, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseProgram(c.flags, c.lit, c.mirror), c.program) << c.flags << c.lit << c.mirror;
}

TEST(HeadlightRamp, DarkNearFullThenFading) {
    const auto ramp = headlightRamp();
    for (int i = 0; i <= 32; ++i) EXPECT_EQ(ramp[i], 0u) << i;
    for (int i = 33; i <= 48; ++i) EXPECT_EQ(ramp[i], 0xFFFFFFFFu) << i;
    // Past entry 48 each step takes 0x10 from every byte: entry 62 is 14 steps on, 255 - 224 = 31
    // = 0x1F. The same rule would leave 0x0F in entry 63, but the last entry has to be exactly
    // zero.
    EXPECT_EQ(ramp[49], 0xEFEFEFEFu);
    EXPECT_EQ(ramp[50], 0xDFDFDFDFu);
    EXPECT_EQ(ramp[62], 0x1F1F1F1Fu);
    EXPECT_EQ(ramp[63], 0u);
}

TEST(HeadlightProjector, StandsAboveTheCarAndLooksSlightlyDown) {
    Mat4 car;  // facing +y at (10, 20, 1)
    // The rows are the car's axes followed by its position, so the first row (0, 1, 0) is the
    // forward direction.
    car.m = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 20, 1, 1};
    const HeadlightProjector p = headlightProjector(car);
    EXPECT_FLOAT_EQ(p.position.x, 10);
    // The car's height of 1 plus 0.75.
    EXPECT_FLOAT_EQ(p.position.z, 1.75f);
    // The direction is the forward axis lowered by 0.1, that is (0, 1, -0.1), divided by its
    // length sqrt(1 + 0.01).
    EXPECT_NEAR(p.direction.y, 1 / std::sqrt(1.01f), 1e-6);
    EXPECT_NEAR(p.direction.z, -0.1f / std::sqrt(1.01f), 1e-6);
    // The diagonal holds cotangents of the half angles, about 0.33 across and 1.07 upwards, so the
    // cone is wider than it is high.
    EXPECT_NEAR(p.projection.at(0, 0), 1 / std::tan(1.2499068), 1e-5);
    EXPECT_NEAR(p.projection.at(1, 1), 1 / std::tan(0.7502125), 1e-5);
    // A point 50 ahead along the axis lies in the middle of the cone at depth 50.
    const Mat4 vp = p.view * p.projection;
    const Vec3 ahead = p.position + p.direction * 50.0f;
    // Points are row vectors here, so each clip coordinate comes from a column of the matrix and
    // the translation from row 3. With this projection w is the depth along the axis.
    const float w = ahead.x * vp.at(0, 3) + ahead.y * vp.at(1, 3) + ahead.z * vp.at(2, 3) + vp.at(3, 3);
    const float x = ahead.x * vp.at(0, 0) + ahead.y * vp.at(1, 0) + ahead.z * vp.at(2, 0) + vp.at(3, 0);
    EXPECT_NEAR(w, 50.0f, 1e-3);
    EXPECT_NEAR(x, 0.0f, 1e-3);
    // Its frustum ends at 100.
    const Frustum f = frustumFromMatrix(vp);
    EXPECT_FALSE(boxOutside(f, ahead - Vec3{0.1f, 0.1f, 0.1f}, ahead + Vec3{0.1f, 0.1f, 0.1f}));
    // The small boxes at 50 and 120 lie on the same axis, so only the far end can make the
    // difference between them.
    const Vec3 far = p.position + p.direction * 120.0f;
    EXPECT_TRUE(boxOutside(f, far - Vec3{0.1f, 0.1f, 0.1f}, far + Vec3{0.1f, 0.1f, 0.1f}));
}

TEST(CubeFaces, EachFaceLooksAlongItsAxis) {
    const Vec3 centre{5, 6, 7};
    for (int face = 0; face < 6; ++face) {
        const Mat4 v = cubeFaceView(face, centre);
        // The centre maps to the origin and the face's axis to +z in view space.
        EXPECT_NEAR(transformPoint(v, centre).z, 0, 1e-5);
        // The third column of the view matrix is the world direction that becomes +z in view
        // space.
        const Vec3 forward{v.at(0, 2), v.at(1, 2), v.at(2, 2)};
        EXPECT_NEAR(length(forward), 1, 1e-5);
        // Looking only at lower faces compares each pair once. The sum of the component
        // differences is 0 for equal directions and 2 for two different axis directions, whether
        // they are opposite or at right angles, so the bounds 0.5 and 3 accept 2 and reject a
        // repeated face.
        for (int other = 0; other < face; ++other) {
            const Mat4 o = cubeFaceView(other, centre);
            EXPECT_LT(std::fabs(o.at(0, 2) - forward.x) + std::fabs(o.at(1, 2) - forward.y) +
                          std::fabs(o.at(2, 2) - forward.z),
                      3.0f)
                << "faces " << face << " and " << other << " look the same way";
            EXPECT_GT(std::fabs(o.at(0, 2) - forward.x) + std::fabs(o.at(1, 2) - forward.y) +
                          std::fabs(o.at(2, 2) - forward.z),
                      0.5f);
        }
    }
}

// A camera looking along +x from (x, y, z).
WorldFrameView cameraAt(float x, float y, float z, float heading = 0) {
    WorldFrameView v;
    v.position = {x, y, z};
    // The heading is in radians about the z axis, and the direction stays level.
    v.direction = {std::cos(heading), std::sin(heading), 0};
    v.view = lookAlong(v.position, v.direction, {0, 0, 1});
    v.projection = perspective(1.0f, 1.333f, 0.5f, 5000);
    v.viewportWidth = 640;
    return v;
}

// One section with three placements of one road mesh and one of a skinned
// mesh, a missing and a DEFAULTALPHA group, an additive texture and lamps.
class RendererWorld : public ::testing::Test {
protected:
    void SetUp() override {
        gamegen::MeshBuilder road;
        road.quad(nameHash("ROAD"), {-5, -5, 0}, {5, -5, 0}, {5, 5, 0}, {-5, 5, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 1});
        road.quad(nameHash("DEFAULTALPHA"), {-5, -5, 1}, {5, -5, 1}, {5, 5, 1}, {-5, 5, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1});
        road.quad(nameHash("GONE"), {-5, -5, 2}, {5, -5, 2}, {5, 5, 2}, {-5, 5, 2}, {0, 0}, {1, 0}, {1, 1}, {0, 1});
        road.quad(nameHash("GLOW"), {-5, -5, 3}, {5, -5, 3}, {5, 5, 3}, {-5, 5, 3}, {0, 0}, {1, 0}, {1, 1}, {0, 1});
        gamegen::ModelSpec roadModel = road.build("ROADPIECE");
        // By the table in ChooseProgram, 0x40 lets the road use the mirror program, and 0x01 below
        // sends the skinned mesh to program 4.
        roadModel.meshFlags = 0x40;
        gamegen::ModelSpec skinned = test::triangleModel("SKINNED", "ROAD");
        skinned.meshFlags = 0x01;

        gamegen::ScenerySectionSpec s;
        s.number = 101;
        gamegen::SlotSpec slot;
        slot.models[0] = roadModel.nameHash;
        slot.radius = 8;
        s.slots.push_back(slot);
        // The same slot object is pushed again with another model, so the radius carries over. The
        // order of pushing gives the indices used by placeModel: 0 for the road, 1 for the skinned
        // mesh.
        slot.models[0] = skinned.nameHash;
        s.slots.push_back(slot);
        for (float x : {20.0f, 40.0f, 200.0f})
            s.placements.push_back(gamegen::placeModel(0, {x, 0, 0}, 0, {-5, -5, 0}, {5, 5, 3}));
        s.placements.push_back(gamegen::placeModel(1, {60, 0, 0}, 0, {-1, -1, 0}, {1, 1, 1}));

        gamegen::TextureSpec glow = test::smallTexture("GLOW");
        glow.additive = true;
        gamegen::TextureSpec flare = test::smallTexture("FLARE_GLOW");
        flare.additive = true;
        folder.addBlock(2, 101, {{test::smallTexture("ROAD"), glow, flare}, {}, {roadModel, skinned}, {s}});
        folder.extra = [](gamegen::ChunkWriter& w) {
            // The rectangle contains the camera at the origin and all four placements, the
            // farthest at x = 200, and the section lists itself as visible.
            gamegen::writeBoundaries(w, {{101, {{-100, -100}, {500, -100}, {500, 100}, {-100, 100}}}});
            gamegen::writeVisibilityLists(w, {{101, {101}}});
            gamegen::writeLamps(w, {{0, false, 0, {30, 3, 6}, {0, 0, -1}, 101}});
        };
        world = std::make_unique<TrackWorld>(assets, folder.write(), 7);
        device.missing.insert(nameHash("GONE"));
    }

    // The world is built from the folder and the assets and is declared after them, so it is
    // destroyed before them.
    test::WorldFolder folder;
    test::RecordingAssets assets;
    std::unique_ptr<TrackWorld> world;
    RecordingDevice device;
};

TEST_F(RendererWorld, PassesInOrderWithoutSkippedGroups) {
    WorldRenderer renderer(device);
    bool hooked = false;
    WorldFrameView view = cameraAt(0, 0, 2);
    // The hook writes into the device's own list, which places the cars among the renderer's
    // calls.
    view.mainHook = [&] {
        hooked = true;
        device.events.push_back("cars");
    };
    renderer.drawWorld(*world, view);
    EXPECT_TRUE(hooked);
    // Opaque: ROAD of three road pieces and the skinned one; blended: GLOW
    // of the road pieces; never DEFAULTALPHA, never the missing texture.
    for (std::uint32_t hash : device.drawn) {
        EXPECT_NE(hash, kDefaultAlphaTexture);
        EXPECT_NE(hash, nameHash("GONE"));
    }
    EXPECT_EQ(std::count(device.drawn.begin(), device.drawn.end(), nameHash("ROAD")), 4);
    EXPECT_EQ(std::count(device.drawn.begin(), device.drawn.end(), nameHash("GLOW")), 3);
    // Gives the index of the first matching event, or the list's size when there is none. A
    // missing event therefore fails wherever it stands on the left; a missing "quad" stands only
    // on the right and is caught by the count at the end.
    const auto at = [&](const std::string& e) {
        return std::find(device.events.begin(), device.events.end(), e) - device.events.begin();
    };
    EXPECT_LT(at("alpha 0"), at("alpha 2"));     // the blended pass is additive for blend 2
    EXPECT_LT(at("alpha 2"), at("cars"));
    EXPECT_LT(at("cars"), at("quad"));           // lamps after the cars
    EXPECT_EQ(device.events.back(), "reset");
    EXPECT_EQ(device.counts["release"], 1);      // not kept
    EXPECT_EQ(device.counts["begin reflection"], 0);
    EXPECT_EQ(device.counts["quad"], 1);
}

TEST_F(RendererWorld, StateChangesOnlyWhenSomethingChanges) {
    WorldRenderer renderer(device);
    renderer.drawWorld(*world, cameraAt(0, 0, 2));
    // The road's three placements share program and mesh: the opaque pass
    // binds road and skinned mesh, the blended pass the road only (the
    // skinned mesh has no blended group); programs: unlit and skinned, unlit
    // again for the blended pass and for the lamp.
    EXPECT_EQ(device.counts["mesh"], 3);
    EXPECT_EQ(device.counts["program"], 2 + 1 + 1);
    // Four ROAD groups, three from road pieces and one from the skinned mesh, plus three GLOW
    // groups.
    EXPECT_EQ(device.counts["draw"], 7);
    // The frame's default, then once per pass, and the flare's own.
    EXPECT_EQ(device.counts["alpha"], 4);
}

TEST_F(RendererWorld, ConstantsFollowEveryProgramChange) {
    // With the headlight on the nearest road piece only, the road alternates
    // between the lamp and the unlit program for placements with the same
    // mesh; every change re-uploads the transform.
    WorldRenderer renderer(device);
    WorldFrameView view = cameraAt(0, 0, 2);
    view.headlights = true;
    Mat4 car;
    // Unrotated, so the car faces +x towards the road pieces, from x = 12 and just above the
    // ground.
    car.m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 12, 0, 0.5f, 1};
    view.headlightSource = car;
    renderer.drawWorld(*world, view);
    std::vector<int> programs;
    for (const std::string& e : device.events)
        if (e.rfind("draw ", 0) == 0) programs.push_back(e.back() - '0');
    EXPECT_NE(std::find(programs.begin(), programs.end(), 2), programs.end());  // lit by the lamp
    EXPECT_NE(std::find(programs.begin(), programs.end(), 0), programs.end());
    // Every program change is followed by the transform before the next draw.
    bool pendingProgram = false;
    // An upload before the program change does not count: the flag is raised by each change and
    // lowered only by a later upload of four registers from 0.
    for (const std::string& e : device.events) {
        if (e.rfind("program ", 0) == 0) pendingProgram = true;
        if (e == "vconst 0 x4") pendingProgram = false;
        if (e.rfind("draw ", 0) == 0) EXPECT_FALSE(pendingProgram) << "draw with another program's constants";
    }
    // The lamp program's projector constants were given.
    EXPECT_FALSE(device.uploadedFor[5].empty());
}

TEST_F(RendererWorld, ReflectionTargetFailureIsLoggedOnceAndNotRetried) {
    device.reflectionWorks = false;
    WorldRenderer renderer(device);
    WorldFrameView view = cameraAt(0, 0, 2);
    view.reflection = 2;
    // Must exist before the first frame and outlive the second, or a repeated message would go
    // unseen.
    test::LogCapture log;
    renderer.drawWorld(*world, view);
    renderer.drawWorld(*world, view);
    // Two frames but one attempt: the renderer has to remember the failure between calls of
    // drawWorld.
    EXPECT_EQ(device.counts["begin reflection"], 1);
    EXPECT_EQ(std::count(log.lines().begin(), log.lines().end(),
                         "Straßenspiegelung: Ziel 320 x 240 nicht anlegbar, zeichne ohne"),
              1);
    EXPECT_TRUE(renderer.reflectionFailed());
    for (const std::string& e : device.events) EXPECT_EQ(e.find("mirror"), std::string::npos);
}

TEST_F(RendererWorld, ReflectionMakesTheRoadMirror) {
    WorldRenderer renderer(device);
    // Without this call a frame ends with one release, as PassesInOrderWithoutSkippedGroups
    // expects.
    renderer.keepTargets(true);
    WorldFrameView view = cameraAt(0, 0, 2);
    view.reflection = 2;
    renderer.drawWorld(*world, view);
    EXPECT_EQ(device.counts["release"], 0);
    const auto end = std::find(device.events.begin(), device.events.end(), "end reflection");
    // The search below starts at this event, so the test stops here if it is absent.
    ASSERT_NE(end, device.events.end());
    // After the reflection the road (flag 0x40) draws with the mirror program.
    EXPECT_NE(std::find(end, device.events.end(), "program 1 mirror"), device.events.end());
}

TEST(LampSections, VisibleMainSectionsOnce) {
    test::WorldFolder f;
    f.extra = [](gamegen::ChunkWriter& w) {
        gamegen::writeBoundaries(w, {{101, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}}});
        // Of this list 101, 103 and 205 remain. 151, 210 and the entry carrying the 0x8000 bit are
        // left out, and the second 101 adds nothing.
        gamegen::writeVisibilityLists(w, {{101, {101, 151, 0x8000 | 102, 103, 101, 210, 205}}});
    };
    for (std::int16_t n : {101, 102, 103, 151, 205, 210}) f.addBlock(2, n, {{}, {}, {}, {test::sectionWith(n, "M")}});
    test::RecordingAssets assets;
    TrackWorld world(assets, f.write(), 7);
    EXPECT_TRUE(lampSections(world).empty());  // no current area yet
    WorldView view;
    view.position = {5, 5, 1};
    // Called for its effect on the world, not its result: it makes the area around (5, 5) current,
    // which lampSections depends on.
    world.visibleSections(view);
    EXPECT_EQ(lampSections(world), (std::vector<std::int16_t>{101, 103, 205}));
}

TEST(Flares, OutsideTheViewOrTooFarGiveNothing) {
    const WorldFrameView v = cameraAt(0, 0, 2);
    const Mat4 vp = v.view * v.projection;
    LampFlare flare;
    flare.direction = {0, 0, -1};
    // The last argument is the distance limit. With 0 a flare 20 away is still built, so zero does
    // not mean a range of nothing.
    EXPECT_EQ(buildFlare(flare, {20, 0, 5}, v.view, vp, v.position, 0).size(), 1u);
    // Stays set for the checks below, so the empty results hold for a flare that would otherwise
    // give two quads.
    flare.flags = 1;
    EXPECT_EQ(buildFlare(flare, {20, 0, 5}, v.view, vp, v.position, 0).size(), 2u);
    EXPECT_TRUE(buildFlare(flare, {-20, 0, 5}, v.view, vp, v.position, 0).empty());   // behind
    EXPECT_TRUE(buildFlare(flare, {20, 40, 5}, v.view, vp, v.position, 0).empty());   // beside
    EXPECT_TRUE(buildFlare(flare, {300, 0, 5}, v.view, vp, v.position, 100).empty()); // beyond the limit
}

}  // namespace
}  // namespace velk

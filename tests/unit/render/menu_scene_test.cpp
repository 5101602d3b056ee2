/*
 * Checks the camera arithmetic, the road movement and the asset loading behind the menu scene. The
 * camera tests build a shot, turn it into a view or projection matrix and compare points or single
 * entries with values worked out by hand; the blend and road tests step a small state forward and
 * look at it between steps. The loading tests write a miniature game folder into a temporary
 * directory, run loadMenuSceneContent on it and examine three results: the returned content, what
 * RecordingAssets was handed, and the captured log. The folder must be complete before the load,
 * and the log capture must already exist when it starts.
 */
#include "engine/render/menu_scene_camera.h"
#include "engine/render/menu_scene_content.h"

#include "common/paths.h"
#include "engine/data/name_hash.h"
#include "support/error_text.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"
#include "tools/gamegen/demo_menu_scene.h"
#include "tools/gamegen/demo_textures.h"
#include "tools/gamegen/game_folder.h"
#include "tools/gamegen/mesh_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace velk {
namespace {

// Absolute, not relative. Values that the code should assign or clamp exactly, such as a road
// speed that has reached its target, are compared with EXPECT_EQ instead.
constexpr float kTolerance = 1e-4f;

// The checks are not fatal, so one call can report all three components. A failure names a line in
// this helper, not the calling test's line.
void expectNear(const Vec3& actual, const Vec3& expected, float tolerance = kTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The camera's position in the world: the point the view maps to the origin.
Vec3 eyeOf(const Mat4& view) {
    // The rotation part is orthonormal, so the eye is -translation times its transpose.
    const Vec3 t{view.at(3, 0), view.at(3, 1), view.at(3, 2)};
    // Points are row vectors here, with the translation in row 3, so the eye solves eye * R + t =
    // 0. With no turn and a distance of 5, t is (0, 0, 5) and the eye comes out at (0, 0, -5).
    return {-(t.x * view.at(0, 0) + t.y * view.at(0, 1) + t.z * view.at(0, 2)),
            -(t.x * view.at(1, 0) + t.y * view.at(1, 1) + t.z * view.at(1, 2)),
            -(t.x * view.at(2, 0) + t.y * view.at(2, 1) + t.z * view.at(2, 2))};
}

// Fields not set here keep the defaults of CameraShot. The fixed field of view keeps it from
// adding to a blend's duration when two plain shots are compared.
CameraShot plainShot(float pitch, float yaw, float distance) {
    CameraShot s;
    s.pitch = pitch;
    s.yaw = yaw;
    s.distance = distance;
    s.fieldOfView = 60;
    return s;
}

// Angles are in degrees; the eye is the one expected at the distance of 5 that the test uses.
struct EyeCase {
    float pitch, yaw;
    Vec3 eye;
};

class ShotViewPlacesTheEye : public ::testing::TestWithParam<EyeCase> {};

// The camera's vector (0, 0, -distance) turned by -pitch about x, then by
// -yaw about z.
TEST_P(ShotViewPlacesTheEye, AroundTheTarget) {
    const EyeCase& c = GetParam();
    const Mat4 view = shotView(plainShot(c.pitch, c.yaw, 5));
    expectNear(eyeOf(view), c.eye);
    // The target (the origin here) lies straight ahead, at the distance.
    expectNear(transformPoint(view, {0, 0, 0}), {0, 0, 5});
}

// For pitch 90 and yaw 90, (0, 0, -5) first turns about x to (0, -5, 0) and then about z to (-5,
// 0, 0). Swapping the two turns would leave the eye at (0, -5, 0), so this case fixes their order.
INSTANTIATE_TEST_SUITE_P(Shots, ShotViewPlacesTheEye,
                         ::testing::Values(EyeCase{0, 0, {0, 0, -5}}, EyeCase{90, 0, {0, -5, 0}},
                                           EyeCase{90, 90, {-5, 0, 0}}, EyeCase{90, 180, {0, 5, 0}},
                                           EyeCase{180, 0, {0, 0, 5}}));

TEST(ShotView, OffsetsAndExtraDistanceMoveTheEyeBeforeTheTurns) {
    // With both angles zero the fields map straight to axes: 4 + 1 gives the depth of 5, and
    // lateral and vertical push the eye to -2 and -3.
    CameraShot shot = plainShot(0, 0, 4);
    shot.extraDistance = 1;
    shot.lateral = 2;
    shot.vertical = 3;
    expectNear(eyeOf(shotView(shot)), {-2, -3, -5});
    // With the eye level with its target, world up stays up in the view.
    shot = plainShot(90, 90, 5);
    // The target sets where the camera looks, not where it stands: the eye is still expected at
    // (-5, 0, 0), measured from the origin, although the target is now at z = 1.
    shot.target = {0, 0, 1};
    const Mat4 level = shotView(shot);
    expectNear(eyeOf(level), {-5, 0, 0});
    const float upward = transformPoint(level, {0, 0, 2}).y;
    EXPECT_GT(upward, 0.5f);
    // A roll of 90 degrees lays the world's up on the view's side.
    shot.roll = 90;
    // The point lies in the upright plane through eye and target, so before the roll it has no
    // sideways part and its whole height moves into x. The absolute value leaves the direction of
    // the roll open.
    const Vec3 above = transformPoint(shotView(shot), {0, 0, 2});
    EXPECT_NEAR(above.y, 0, kTolerance);
    EXPECT_NEAR(std::fabs(above.x), upward, kTolerance);
}

TEST(ShotView, TheNearShotLooksAlongTheRoadFromJustAboveIt) {
    const Mat4 view = shotView(kNearShot);
    const Vec3 eye = eyeOf(view);
    // Turns keep lengths, so a depth of 6 and an offset of 0.75 at right angles to it put the eye
    // about 6.047 from the origin, whatever the angles are.
    EXPECT_NEAR(length(eye), std::sqrt(6.0f * 6.0f + 0.75f * 0.75f), kTolerance);
    EXPECT_GT(eye.z, 0.75f);
    EXPECT_LT(eye.z, 2.0f);
    // The depth of the target is its distance from the eye, which differs from the shot's distance
    // field because the eye is placed around the origin.
    expectNear(transformPoint(view, kNearShot.target), {0, 0, length(kNearShot.target - eye)});
}

TEST(ShotProjection, CoversTheFieldOfViewAcrossTheWholePicture) {
    CameraShot shot;
    shot.fieldOfView = 90;
    const std::optional<Mat4> p = shotProjection(shot, {0, 0, 640, 480}, 640, 480);
    // A fatal check, because the lines below dereference the optional.
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->at(0, 0), 1.0f, kTolerance);  // 90 degrees across
    // The horizontal scale is 1 / tan(45 degrees) = 1; the vertical one is that times 640 / 480,
    // so the angle is measured across the width.
    EXPECT_NEAR(p->at(1, 1), 4.0f / 3.0f, kTolerance);
    EXPECT_NEAR(p->at(2, 2), 1.0001f, kTolerance);
    // Puts the view depth into w for the perspective divide. The depth entries around it fit a
    // near plane of 0.1 and a far plane of 1000: 1000 / 999.9 = 1.0001, and -0.1 times that is
    // -0.10001.
    EXPECT_EQ(p->at(2, 3), 1.0f);
    EXPECT_NEAR(p->at(3, 2), -0.10001f, 1e-6f);
    EXPECT_EQ(p->at(3, 3), 0.0f);
}

TEST(ShotProjection, ACroppedPictureKeepsItsScaleAndShowsLess) {
    CameraShot shot;
    shot.fieldOfView = 90;
    // Only the upper half of a 1280 x 960 picture lies inside the back buffer.
    const std::optional<Mat4> p = shotProjection(shot, {0, 0, 1280, 960}, 1280, 480);
    // The whole picture would span a half height of 480 / 640 = 0.75 at depth 1. Half of it is
    // visible, which leaves 0.375 and a scale of about 2.667. The width is not cropped, so its
    // scale stays 1.
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->at(1, 1), 1.0f / 0.375f, 1e-3f);
    EXPECT_NEAR(p->at(0, 0), 1.0f, kTolerance);
}

// Either a back buffer or a picture without area yields an empty optional, so callers have to test
// the result before using it.
TEST(ShotProjection, NothingToDrawIntoAnEmptyView) {
    const RectF picture{0, 0, 640, 480};
    EXPECT_FALSE(shotProjection(kWideShot, picture, 640, 0));  // minimised window
    EXPECT_FALSE(shotProjection(kWideShot, picture, 0, 480));
    EXPECT_FALSE(shotProjection(kWideShot, {0, 0, 640, 0}, 640, 480));
}

TEST(BlendShots, YawAndRollTurnTheShortWayRound) {
    struct Case {
        float from, to, t, expected;
    };
    // The difference is brought to the short side, but the result is not wrapped. From 350 to 10
    // the step is +20, so halfway is 360, not 0; from 0 to 270 it is -90, so halfway is -45.
    for (const Case& c : {Case{350, 10, 0.5f, 360}, Case{10, 350, 0.5f, 0}, Case{0, 270, 0.5f, -45},
                          Case{20, 100, 0.25f, 40}}) {
        CameraShot a = plainShot(0, c.from, 1), b = plainShot(0, c.to, 1);
        a.roll = c.from;
        b.roll = c.to;
        const CameraShot s = blendShots(a, b, c.t);
        EXPECT_NEAR(s.yaw, c.expected, kTolerance) << c.from << " -> " << c.to;
        EXPECT_NEAR(s.roll, c.expected, kTolerance) << c.from << " -> " << c.to;
    }
}

TEST(BlendShots, OtherFieldsMoveLinearly) {
    const CameraShot s = blendShots(kNearShot, kWideShot, 0.25f);
    EXPECT_NEAR(s.pitch, 93 + (87.239f - 93) * 0.25f, kTolerance);
    EXPECT_NEAR(s.fieldOfView, 45 + (68.466f - 45) * 0.25f, kTolerance);
    EXPECT_NEAR(s.lateral, 0.736f * 0.25f, kTolerance);
    expectNear(s.target, {0, -0.92f * 0.25f, 0.75f + (0.859f - 0.75f) * 0.25f});
    const CameraShot end = blendShots(kNearShot, kWideShot, 1);
    EXPECT_NEAR(end.distance, kWideShot.distance, kTolerance);
    // Since blended angles are not wrapped, the end yaw may be a full turn away from the wide
    // shot's. Adding 360 before fmod also brings a negative angle into the range from 0 to 360.
    EXPECT_NEAR(std::fmod(end.yaw + 360, 360.0f), kWideShot.yaw, 1e-3f);
}

TEST(BlendDuration, GrowsWithTheTurnAndNeverDropsBelowAThirdOfASecond) {
    struct Case {
        CameraShot a, b;
        float seconds;
    };
    CameraShot narrow = plainShot(0, 0, 1), wide = plainShot(0, 0, 1);
    wide.fieldOfView = narrow.fieldOfView + 100;
    // The expected times follow 0.0055 seconds per degree with a floor of 0.3: a pitch of 100
    // gives 0.55, a yaw of 90 gives 0.495, and 20 degrees would give 0.11 and is raised to 0.3.
    // Distance does not count, as the first case shows.
    const Case cases[] = {
        {plainShot(0, 0, 1), plainShot(0, 0, 9), 0.3f},       // no turn at all
        {plainShot(0, 350, 1), plainShot(0, 10, 1), 0.3f},    // 20 degrees the short way
        {plainShot(0, 0, 1), plainShot(100, 0, 1), 0.55f},    // pitch
        {plainShot(0, 0, 1), plainShot(0, 270, 1), 0.495f},   // 90 degrees the short way
        {plainShot(0, 0, 1), plainShot(0, -270, 1), 0.495f},
        {narrow, wide, 1.1f},                                  // the field of view counts twice
    };
    for (const Case& c : cases) EXPECT_NEAR(blendDuration(c.a, c.b), c.seconds, kTolerance) << c.seconds;
}

TEST(ShotBlend, GlidesEaseInEaseOutAndRestartsFromWhereItIs) {
    ShotBlend blend(kWideShot);
    // Asking for the shot already on show must not start a blend.
    blend.want(kWideShot);
    EXPECT_FALSE(blend.blending());
    EXPECT_EQ(blend.current().pitch, kWideShot.pitch);

    blend.want(kNearShot);
    const float duration = blendDuration(kWideShot, kNearShot);
    EXPECT_TRUE(blend.blending());
    EXPECT_NEAR(blend.current().pitch, kWideShot.pitch, kTolerance);
    blend.advance(duration / 4);
    // A quarter of the time covers less than a quarter of the way.
    const float quarter = (blend.current().pitch - kWideShot.pitch) / (kNearShot.pitch - kWideShot.pitch);
    // The easing curve is (sin(pi * t - pi / 2) + 1) / 2. At t = 0.25 that is about 0.146, and at
    // t = 0.5 exactly half, which the next step checks.
    EXPECT_NEAR(quarter, (std::sin(0.25f * 3.14159265f - 3.14159265f / 2) + 1) / 2, 1e-4f);
    blend.advance(duration / 4);
    EXPECT_NEAR(blend.current().pitch, (kWideShot.pitch + kNearShot.pitch) / 2, 1e-3f);

    // Wanting the wide shot again halfway starts from the halfway shot.
    const CameraShot halfway = blend.current();
    // The new blend takes the shot on show as its start, so the picture does not jump when the
    // wish changes midway.
    blend.want(kWideShot);
    EXPECT_NEAR(blend.current().pitch, halfway.pitch, kTolerance);
    // Far longer than the blend lasts: the surplus time must end it at the target and not carry it
    // past.
    blend.advance(10);
    EXPECT_FALSE(blend.blending());
    EXPECT_NEAR(blend.current().pitch, kWideShot.pitch, kTolerance);
    EXPECT_NEAR(blend.current().yaw, kWideShot.yaw, 1e-3f);
}

TEST(RoadMotion, SpeedApproachesItsTargetByTenKilometresAnHourPerSecond) {
    RoadMotion motion;
    // Each step adds 0.1 * 10 = 1 km/h, so 49 steps stop just short of the target.
    for (int i = 0; i < 49; ++i) advanceRoad(motion, 0.1f, 50);
    EXPECT_LT(motion.speed, 50);
    EXPECT_NEAR(motion.speed, 49, 1e-3f);
    advanceRoad(motion, 0.1f, 50);
    EXPECT_NEAR(motion.speed, 50, 1e-3f);  // at rest to 50 in five seconds
    // Repeated float steps may leave the speed a hair off 50. One further step clamps it to the
    // target, hence the exact comparison.
    advanceRoad(motion, 0.1f, 50);
    EXPECT_EQ(motion.speed, 50);
    advanceRoad(motion, 1, 20);
    EXPECT_EQ(motion.speed, 40);
    // Five seconds could take off 50 km/h, but the speed stops at 20 rather than passing it. The
    // clock still counts the full time: 51 steps of 0.1, then 1 and 5, make 11.1.
    advanceRoad(motion, 5, 20);
    EXPECT_EQ(motion.speed, 20);
    EXPECT_NEAR(motion.time, 11.1, 1e-4);
}

TEST(RoadMotion, BelowFiveKilometresAnHourTheRoadMovesAtItsSpeedAlone) {
    RoadMotion motion;
    // Speed and target are equal, so no acceleration mixes into the result. The factor 0.2777778
    // is 1 / 3.6, from km/h to metres per second.
    motion.speed = 3;
    advanceRoad(motion, 2, 3);
    EXPECT_NEAR(motion.distance, 3 * 0.2777778 * 2, 1e-5);
    EXPECT_NEAR(motion.offset, 3 * 0.2777778f * 2, 1e-5f);
}

TEST(RoadMotion, FasterTheSpeedSwellsAndTheOffsetWrapsAtTwoHundred) {
    RoadMotion motion;
    motion.speed = 50;
    // One second at 45 to 55 km/h covers about 12.5 to 15.3, so starting at 199 is sure to pass
    // 200 and wrap. Only the offset wraps; distance goes on growing.
    motion.offset = 199;
    motion.time = 10;
    advanceRoad(motion, 1, 50);
    // At full swell the road moves within 5 km/h of the speed.
    EXPECT_GT(motion.distance, 45 * 0.2777778 - 1e-4);
    EXPECT_LT(motion.distance, 55 * 0.2777778 + 1e-4);
    // Without this check a road moving at a constant 50 km/h would also pass the two bounds above.
    EXPECT_NE(motion.distance, 50 * 0.2777778);
    EXPECT_NEAR(motion.offset, std::fmod(199 + motion.distance, 200.0), 1e-3);
    EXPECT_LT(motion.offset, 199);
}

// Each placement is a fixed slot minus the offset modulo 100, so 130 gives the same as 30. The
// road offset wraps at 200, a multiple of 100, and therefore the wrap causes no visible jump.
TEST(RoadPlacements, FiveStretchesThatRepeatEveryHundredUnits) {
    const std::array<float, 5> start = roadPlacements(0);
    EXPECT_EQ(start, (std::array<float, 5>{200, 100, 0, -100, -200}));
    const std::array<float, 5> moved = roadPlacements(30);
    EXPECT_EQ(moved, (std::array<float, 5>{170, 70, -30, -130, -230}));
    EXPECT_EQ(roadPlacements(130), moved);
    EXPECT_EQ(roadPlacements(100), start);
}

TEST(MenuShot, CarScreensGetTheNearShotAndTheSlowRoad) {
    for (int screen = 0; screen <= 14; ++screen) {
        // The screens expected to use the near shot. The same flag selects the road speed, so
        // camera and road must change together.
        const bool near = screen == 3 || screen == 4 || screen == 12 || screen == 13;
        const CameraShot shot = menuShot(screen, 0);
        EXPECT_EQ(shot.pitch, near ? kNearShot.pitch : kWideShot.pitch) << screen;
        EXPECT_EQ(shot.yaw, near ? kNearShot.yaw : kWideShot.yaw) << screen;
        EXPECT_EQ(menuRoadSpeed(screen), near ? 20 : 50) << screen;
    }
}

TEST(MenuShot, TheGarageTurnsTheNearShotByItsSubState) {
    // Indexed by sub-state minus one, as the sub-states start at 1.
    const float yaws[] = {222, 112, 168};
    for (int sub = 1; sub <= 3; ++sub) {
        const CameraShot shot = menuShot(13, sub);
        EXPECT_EQ(shot.yaw, yaws[sub - 1]);
        EXPECT_EQ(shot.distance, 5);
        EXPECT_EQ(shot.pitch, kNearShot.pitch);
        // Only the garage has sub-states.
        EXPECT_EQ(menuShot(3, sub).yaw, kNearShot.yaw);
    }
    // A sub-state outside 1 to 3 falls back to the unchanged near shot.
    EXPECT_EQ(menuShot(13, 4).yaw, kNearShot.yaw);
}

TEST(SceneViewport, ThePictureClippedToTheBackBuffer) {
    // The input is position and size, the result left, top, right and bottom: 80 + 640 = 720 and
    // 60 + 480 = 540.
    EXPECT_EQ(sceneViewport({80, 60, 640, 480}, 800, 600), (RectI{80, 60, 720, 540}));
    EXPECT_EQ(sceneViewport({-32, -24, 1280, 960}, 1216, 912), (RectI{0, 0, 1216, 912}));
    // Edges are rounded, not sizes: the right edge is 10.4 + 100.2 = 110.6, which becomes 111, and
    // the bottom 50.6 becomes 51.
    EXPECT_EQ(sceneViewport({10.4f, 0.6f, 100.2f, 50}, 800, 600), (RectI{10, 1, 111, 51}));
    EXPECT_TRUE(sceneViewport({0, 0, 640, 480}, 0, 0).empty());
}

// Loading, with assets that keep what they are given.
class RecordingAssets final : public SceneAssets {
public:
    // Keyed by the image's own hash, so a second image with the same hash replaces the first.
    // firstPixel therefore shows which source won.
    void addImage(const TextureImage& image) override { images[image.nameHash] = image; }
    bool hasTexture(std::uint32_t nameHash) const override { return images.count(nameHash) != 0; }
    // The handle is the position in meshes, starting at 0. That keeps it apart from the -1 that
    // stands for no sky.
    std::int32_t addMesh(const Model& model) override {
        meshes.push_back(model.name);
        return static_cast<std::int32_t>(meshes.size() - 1);
    }
    std::size_t textureCount() const override { return images.size(); }

    // The first pixel (blue, green, red, alpha) of a texture.
    std::uint32_t firstPixel(std::uint32_t hash) const {
        // A hash that was never added makes at() throw, which fails the test instead of inserting
        // an empty image.
        const std::vector<std::uint8_t>& p = images.at(hash).pixels;
        return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
    }

    std::map<std::uint32_t, TextureImage> images;
    std::vector<std::string> meshes;
};

// Copies by range, so zero bytes inside the binary data are kept.
std::string bytesOf(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Builds one unit quad per texture name, side by side along x. The model holds just the name
// hashes, so a name need not exist in any texture pack; the missing-texture tests rely on that.
gamegen::ModelSpec quadModel(const std::string& name, std::vector<const char*> textures) {
    gamegen::MeshBuilder b;
    float x = 0;
    for (const char* texture : textures) {
        b.quad(nameHash(texture), {x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 1});
        x += 1;
    }
    return b.build(name);
}

// The colour is packed as alpha, red, green, blue, the layout firstPixel returns, so the two can
// be compared directly.
gamegen::TextureSpec solid(const char* name, std::uint32_t argb) { return gamegen::solidTexture(name, 21, argb, 4); }

// The contents of the three files a load needs. A list left empty still produces its file, so a
// test can tell an absent texture from an absent file.
struct SceneFiles {
    std::vector<gamegen::ModelSpec> models;
    std::vector<gamegen::TextureSpec> segmentTextures;
    std::vector<gamegen::TextureSpec> globalTextures;

    void write(const std::string& root) const {
        gamegen::ChunkWriter front;
        for (const gamegen::ModelSpec& m : models) gamegen::writeModel(front, m);
        gamegen::writeGameFile(root, "FrontEnd\\FrontB.lzc", bytesOf(front.finish()));
        // The pairs hold pointers so that the texture lists are not copied.
        for (const auto& [file, textures] : {std::pair{"FrontEnd\\Road_Segment.bin", &segmentTextures},
                                             std::pair{"Global\\GLOBALB.BUN", &globalTextures}}) {
            gamegen::ChunkWriter w;
            gamegen::writeTexturePack(w, {"PACK", nameHash("PACK"), *textures});
            gamegen::writeGameFile(root, file, bytesOf(w.finish()));
        }
    }
};

TEST(MenuSceneContent, TheDemoSceneMissesOneSegmentAndFillsThePavementFromTheGlobalBundle) {
    test::TempFolder folder;
    gamegen::ChunkWriter front, global;
    gamegen::writeDemoMenuSceneModels(front);
    gamegen::writeGameFile(folder.path(), "FrontEnd\\FrontB.lzc", bytesOf(front.finish()));
    gamegen::writeDemoGlobalBTextures(global);
    gamegen::writeGameFile(folder.path(), "Global\\GLOBALB.BUN", bytesOf(global.finish()));
    gamegen::writeDemoRoadSegmentFile(folder.path());

    test::LogCapture log;
    RecordingAssets assets;
    const MenuSceneContent content = loadMenuSceneContent(assets, folder.path());
    EXPECT_EQ(content.segments.size(), 8u);
    EXPECT_GE(content.sky, 0);
    // The sky is handed over after the road segments.
    EXPECT_EQ(assets.meshes.back(), "SKYDOME");
    const std::string missing = roadSegmentName(gamegen::kDemoMissingRoadSegment);
    EXPECT_EQ(missing, "TRFE_ROAD02_05_A");
    EXPECT_TRUE(log.contains("Frontend-Szene: " + missing + " fehlt")) << log.lines().size();
    EXPECT_TRUE(assets.hasTexture(nameHash("FE_PANEL_METAL")));  // the pavements' texture
    EXPECT_FALSE(assets.hasTexture(nameHash("WHITE_SQUARE")));   // no segment uses it
    for (std::uint32_t hash : content.segmentTextures) EXPECT_TRUE(assets.hasTexture(hash)) << std::hex << hash;
    // The lamps' light is blended additively.
    ASSERT_TRUE(content.alpha.count(nameHash("FE_SCENE_GLOW")));
    EXPECT_EQ(content.alpha.at(nameHash("FE_SCENE_GLOW")).blend, 2);
    // The number comes from the recorder, so demo textures can be added without changing this
    // test.
    EXPECT_TRUE(log.contains("Frontend-Szene: 8 Straßenteile, Himmel ja, " + std::to_string(assets.textureCount()) +
                             " Texturen"));
}

TEST(MenuSceneContent, OneSegmentAloneIsTheWholeRoadAndTheOthersAreLoggedMissing) {
    test::TempFolder folder;
    SceneFiles files;
    gamegen::ModelSpec empty;  // nothing to draw
    empty.name = "TRFE_ROAD02_03_A";
    empty.nameHash = nameHash(empty.name);
    // Two near misses beside the one real segment: a name with something after the expected
    // ending, and a correct name whose model has no geometry. Neither may become a mesh, and
    // segment 3 is still logged as missing.
    files.models = {quadModel("TRFE_ROAD02_A", {"ROAD"}), quadModel("TRFE_ROAD02_A_OLD", {"ROAD"}), empty};
    files.segmentTextures = {solid("ROAD", 0xFF404040)};
    files.write(folder.path());

    test::LogCapture log;
    RecordingAssets assets;
    const MenuSceneContent content = loadMenuSceneContent(assets, folder.path());
    EXPECT_EQ(assets.meshes, std::vector<std::string>{"TRFE_ROAD02_A"});
    EXPECT_EQ(content.segments.size(), 1u);
    EXPECT_EQ(content.sky, -1);
    std::vector<std::string> expected;
    for (int i = 2; i <= 9; ++i) expected.push_back("Frontend-Szene: " + roadSegmentName(i) + " fehlt");
    expected.push_back("Frontend-Szene: 1 Straßenteile, Himmel nein, 1 Texturen");
    // Compares the whole log, so order matters and an extra line fails the test. A missing sky
    // shows up in the summary alone.
    EXPECT_EQ(log.lines(), expected);
}

TEST(MenuSceneContent, MissingTexturesComeFromTheGlobalBundleOrAsItsDefaultAlpha) {
    test::TempFolder folder;
    SceneFiles files;
    // OWN is in both packs, SHARED only in the global one and LOST in neither. CLOUDS is used by
    // the sky alone.
    files.models = {quadModel("TRFE_ROAD02_A", {"OWN", "SHARED"}), quadModel("TRFE_ROAD02_09_A", {"LOST", "OWN"}),
                    quadModel("SKYDOME", {"CLOUDS"})};
    gamegen::TextureSpec shared = solid("SHARED", 0xFF00FF00);
    shared.blend = true;
    files.segmentTextures = {solid("OWN", 0xFF0000FF), solid("CLOUDS", 0xFF8080FF)};
    files.globalTextures = {solid("OWN", 0xFFFF0000), shared, solid("DEFAULTALPHA", 0x00FFFFFF),
                            solid("UNUSED", 0xFF123456)};
    files.write(folder.path());

    test::LogCapture log;
    RecordingAssets assets;
    const MenuSceneContent content = loadMenuSceneContent(assets, folder.path());
    // Order of first use, with the repeated OWN listed once. The sky's CLOUDS is loaded but does
    // not belong to the segments' list.
    EXPECT_EQ(content.segmentTextures,
              (std::vector<std::uint32_t>{nameHash("OWN"), nameHash("SHARED"), nameHash("LOST")}));
    EXPECT_EQ(assets.firstPixel(nameHash("OWN")), 0xFF0000FFu);  // the scene's own file wins
    EXPECT_EQ(assets.firstPixel(nameHash("SHARED")), 0xFF00FF00u);
    EXPECT_EQ(assets.firstPixel(nameHash("LOST")), 0x00FFFFFFu);  // drawn with DEFAULTALPHA
    // The replacement is filed under the lost texture's hash, so the mesh finds it by the hash it
    // already carries; DEFAULTALPHA gets no entry of its own.
    EXPECT_EQ(assets.images.at(nameHash("LOST")).nameHash, nameHash("LOST"));
    EXPECT_FALSE(assets.hasTexture(nameHash("UNUSED")));
    EXPECT_FALSE(assets.hasTexture(kDefaultAlphaTexture));
    EXPECT_EQ(content.alpha.at(nameHash("SHARED")).blend, 1);
    EXPECT_GE(content.sky, 0);
    EXPECT_TRUE(log.contains("Frontend-Szene: 2 Straßenteile, Himmel ja, 4 Texturen"));
}

TEST(MenuSceneContent, WithoutDefaultAlphaAMissingTextureIsLeftToTheStoresWhite) {
    test::TempFolder folder;
    SceneFiles files;
    files.models = {quadModel("TRFE_ROAD02_A", {"LOST"})};
    files.write(folder.path());
    RecordingAssets assets;
    // The load must not throw here: the segment is kept and no image is added for LOST.
    const MenuSceneContent content = loadMenuSceneContent(assets, folder.path());
    EXPECT_EQ(content.segments.size(), 1u);
    EXPECT_EQ(assets.textureCount(), 0u);
}

TEST(MenuSceneContent, FailuresEndTheLoading) {
    {
        test::TempFolder folder;
        SceneFiles files;
        // A sky and a road name without the final _A: models are present, but none counts as a
        // segment.
        files.models = {quadModel("SKYDOME", {"SKY"}), quadModel("TRFE_ROAD02", {"ROAD"})};
        files.write(folder.path());
        RecordingAssets assets;
        EXPECT_EQ(test::runtimeErrorOf([&] { loadMenuSceneContent(assets, folder.path()); }),
                  "Frontend-Szene: keine Straßensegmente in FrontB.lzc");
    }
    // Each round removes one of the three files and leaves the other two, so each is shown to be
    // required by itself.
    for (const char* file : {"FrontEnd\\Road_Segment.bin", "FrontEnd\\FrontB.lzc", "Global\\GLOBALB.BUN"}) {
        test::TempFolder folder;
        SceneFiles files;
        files.models = {quadModel("TRFE_ROAD02_A", {"ROAD"})};
        files.write(folder.path());
        std::string host = file;
        // Game paths use backslashes, while the file on disk is found through forward slashes. The
        // expected message keeps the game's spelling, so only this copy is changed.
        std::replace(host.begin(), host.end(), '\\', '/');
        std::filesystem::remove(folder.file(host));
        RecordingAssets assets;
        EXPECT_EQ(test::runtimeErrorOf([&] { loadMenuSceneContent(assets, folder.path()); }),
                  "Datei nicht lesbar: " + joinPath(folder.path(), file));
    }
}

}  // namespace
}  // namespace velk

/*
 * Computes the menu scene's camera and road motion as plain arithmetic, with no device involved. A
 * CameraShot is what the camera half passes around: menuShot picks one, ShotBlend glides from one
 * to another, and shotView and shotProjection turn one into matrices. On the road half,
 * advanceRoad moves the scroll offset from which roadPlacements derives where the segments stand.
 */
#include "engine/render/menu_scene_camera.h"

#include <algorithm>
#include <cmath>

namespace velk {
namespace {

constexpr float kDegree = 0.017453292f;
constexpr float kPi = 3.14159265f;

float lerp(float a, float b, float t) { return a + (b - a) * t; }

// The difference b - a of two angles reduced into -180..180.
float shortTurn(float a, float b) {
    // fmod keeps the sign of the difference, so either correction may be needed: from 10 to 350
    // the 340 becomes -20, from 350 to 10 the -340 becomes 20.
    float d = std::fmod(b - a, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

Vec3 normalised(const Vec3& v) {
    const float l = length(v);
    // A zero vector stays zero instead of being divided by its length, as when the eye sits
    // exactly on the target.
    return l > 0 ? v / l : Vec3{0, 0, 0};
}

bool sameShot(const CameraShot& a, const CameraShot& b) {
    return a.pitch == b.pitch && a.yaw == b.yaw && a.distance == b.distance && a.roll == b.roll &&
           a.fieldOfView == b.fieldOfView && a.lateral == b.lateral && a.vertical == b.vertical &&
           a.extraDistance == b.extraDistance && a.target == b.target;
}

bool nearShotScreen(int screen) { return screen == 3 || screen == 4 || screen == 12 || screen == 13; }

}  // namespace

Mat4 shotView(const CameraShot& shot) {
    // The offset is turned about x by the pitch, then about z by the yaw. The eye circles the
    // origin, not the target, which only sets the line of sight. Pitch 90, yaw 0 and distance 6
    // without other offsets put the eye at (0, -6, 0).
    const Vec3 v{-shot.lateral, -shot.vertical, -(shot.distance + shot.extraDistance)};
    const float a = -shot.pitch * kDegree, b = -shot.yaw * kDegree;
    const float y1 = v.y * std::cos(a) - v.z * std::sin(a);
    const float z1 = v.y * std::sin(a) + v.z * std::cos(a);
    const Vec3 eye{v.x * std::cos(b) - y1 * std::sin(b), v.x * std::sin(b) + y1 * std::cos(b), z1};
    const Vec3 forward = normalised(shot.target - eye);
    // The world's up turned about the line of sight by the roll (Rodrigues).
    const Vec3 up{0, 0, 1};
    const float r = shot.roll * kDegree;
    const Vec3 rolled = up * std::cos(r) + cross(forward, up) * std::sin(r) +
                        forward * (dot(forward, up) * (1 - std::cos(r)));
    return lookAlong(eye, forward, rolled);
}

std::optional<Mat4> shotProjection(const CameraShot& shot, const RectF& rectangle, float visibleWidth,
                                   float visibleHeight) {
    // Written as negated comparisons so that a NaN is refused as well.
    if (!(rectangle.height > 0) || !(visibleWidth > 0) || !(visibleHeight > 0)) return std::nullopt;
    // The field of view is the horizontal angle of a 4:3 picture; pi / 360 halves it and turns it
    // into radians, and 0.75 makes the tangent vertical. 45 degrees give 0.414 * 0.75 = 0.311.
    const float t = std::tan(shot.fieldOfView * kPi / 360.0f) * 0.75f;
    // Scaled by the visible share of the height, so a picture cut off by the back buffer shows
    // less of the scene instead of shrinking it.
    const float halfAngle = std::atan(t * visibleHeight / rectangle.height);
    const float yScale = 1.0f / std::tan(halfAngle);
    const float xScale = yScale / (visibleWidth / visibleHeight);
    return perspective(xScale, yScale, 0.1f, 1000.0f);
}

CameraShot blendShots(const CameraShot& a, const CameraShot& b, float t) {
    CameraShot s;
    s.pitch = lerp(a.pitch, b.pitch, t);
    // The result is not wrapped: half way from 350 to 10 is 360, which sine and cosine take as 0.
    s.yaw = a.yaw + shortTurn(a.yaw, b.yaw) * t;
    s.distance = lerp(a.distance, b.distance, t);
    s.roll = a.roll + shortTurn(a.roll, b.roll) * t;
    s.fieldOfView = lerp(a.fieldOfView, b.fieldOfView, t);
    s.lateral = lerp(a.lateral, b.lateral, t);
    s.vertical = lerp(a.vertical, b.vertical, t);
    s.extraDistance = lerp(a.extraDistance, b.extraDistance, t);
    s.target = {lerp(a.target.x, b.target.x, t), lerp(a.target.y, b.target.y, t), lerp(a.target.z, b.target.z, t)};
    return s;
}

float blendDuration(const CameraShot& a, const CameraShot& b) {
    float x = std::fabs(std::fmod(b.yaw - a.yaw, 360.0f));
    if (x > 180) x = 360 - x;
    // From the near to the wide shot: (5.761 + 108.068 + 2 * 23.466) * 0.0055 is about 0.88. The
    // floor of 0.3 also keeps the divisor in ShotBlend::current above zero.
    return std::max(0.3f, (std::fabs(b.pitch - a.pitch) + x + 2 * std::fabs(b.fieldOfView - a.fieldOfView)) * 0.0055f);
}

void ShotBlend::want(const CameraShot& shot) {
    // Asking for the same shot again, even on each frame, must not restart the blend.
    if (sameShot(shot, goal_)) return;
    // Has to come before the goal and the elapsed time change, since current() reads both;
    // otherwise the camera would jump.
    start_ = current();
    goal_ = shot;
    duration_ = blendDuration(start_, goal_);
    elapsed_ = 0;
}

void ShotBlend::advance(float dt) { elapsed_ = std::min(elapsed_ + dt, duration_); }

CameraShot ShotBlend::current() const {
    // Half a sine wave eases both ends: a quarter of the time gives about 0.15 of the way, half
    // gives 0.5. The first test also covers a fresh blend, where both times are 0 and the division
    // would be 0 / 0.
    const float e = elapsed_ >= duration_ ? 1.0f : (std::sin(elapsed_ / duration_ * kPi - kPi / 2) + 1) / 2;
    return blendShots(start_, goal_, e);
}

void advanceRoad(RoadMotion& motion, float dt, float targetSpeed) {
    motion.time += dt;
    // The speed changes by 10 km/h a second and stops at the target without overshooting, so going
    // from 50 to 20 takes three seconds.
    if (targetSpeed > motion.speed)
        motion.speed = std::min(motion.speed + 10 * dt, targetSpeed);
    else
        motion.speed = std::max(motion.speed - 10 * dt, targetSpeed);
    // A gentle swell of the speed once the road is moving.
    const float g = std::clamp((motion.speed - 5) / 15, 0.0f, 1.0f);
    const double t = motion.time;
    const float swell = static_cast<float>(3 * std::sin(0.2 * t + 117) + 2 * std::sin(0.125 * t + 51));
    // The swell, at most 5 km/h either way, is faded in by g: nothing up to 5 km/h, full from 20.
    // The factor is 1 / 3.6, from km/h to metres a second.
    const float step = (swell * g + motion.speed) * 0.2777778f * dt;
    // The wrap is invisible because roadPlacements repeats every 100; the distance runs on
    // unwrapped.
    motion.offset = std::fmod(motion.offset + step, 200.0f);
    motion.distance += step;
}

std::array<float, 5> roadPlacements(float offset) {
    // An offset of 130 gives s = 30 and the places 170, 70, -30, -130 and -230. When s falls from
    // just under 100 to 0, each copy takes over its neighbour's place, so the road seems endless.
    const float s = std::fmod(offset, 100.0f);
    std::array<float, 5> x{};
    for (int h = 0; h < 5; ++h) x[static_cast<std::size_t>(h)] = 200 - s - 100.0f * static_cast<float>(h);
    return x;
}

CameraShot menuShot(int screen, int subState) {
    if (!nearShotScreen(screen)) return kWideShot;
    CameraShot shot = kNearShot;
    // Other sub-states of screen 13 keep the near shot's own yaw and distance. The range test also
    // guards the table index below.
    if (screen == 13 && subState >= 1 && subState <= 3) {
        static constexpr float kGarageYaw[3] = {222, 112, 168};
        shot.yaw = kGarageYaw[subState - 1];
        shot.distance = 5;
    }
    return shot;
}

float menuRoadSpeed(int screen) { return nearShotScreen(screen) ? 20.0f : 50.0f; }

// Each edge is rounded and clamped by itself: a picture from -100 to 900 on a back buffer 800 wide
// gives 0 to 800, and one wholly to the right gives 800 to 800, which is empty. Raising a negative
// size to 0 keeps the clamp's bounds in order.
RectI sceneViewport(const RectF& picture, int backWidth, int backHeight) {
    RectI r;
    r.left = std::clamp(static_cast<int>(std::lround(picture.x)), 0, std::max(backWidth, 0));
    r.top = std::clamp(static_cast<int>(std::lround(picture.y)), 0, std::max(backHeight, 0));
    r.right = std::clamp(static_cast<int>(std::lround(picture.x + picture.width)), 0, std::max(backWidth, 0));
    r.bottom = std::clamp(static_cast<int>(std::lround(picture.y + picture.height)), 0, std::max(backHeight, 0));
    return r;
}

}  // namespace velk

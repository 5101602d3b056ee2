/*
 * Works out the eye, direction, up vector and field of view of the picture from the car's pose,
 * once per frame. update() first advances the jump state, since the High view's distance and
 * timeFactor() read it, then builds the frame for the current view and lays the shake over the
 * result. The chase views glide by way of heading_ and distance_, which carry over between frames;
 * nextView() and reset() set fresh_, which makes the next chase frame snap to its goal instead.
 */
#include "engine/race/race_camera.h"

#include <algorithm>
#include <cmath>

namespace velk {
namespace {

constexpr float kHeadingFollow = 4.0f;   // 1/s: how fast the chase views swing round
constexpr float kDistanceFollow = 2.0f;  // 1/s
constexpr float kWallMargin = 0.4f;      // m kept between the eye and a wall
constexpr float kJumpAir = 0.25f;        // s off the ground before the jump view acts
constexpr float kJumpSpeed = 20.0f;      // m/s
constexpr float kLongestJump = 2.0f;     // s of slow motion at most

// A vector too short to have a direction gives `fallback`, which also avoids a division by zero.
Vec3 normalised(const Vec3& v, const Vec3& fallback) {
    const float l = length(v);
    return l > 1e-4f ? v / l : fallback;
}

// The share of the way to a target covered in dt at `rate` per second.
float follow(float rate, float dt) { return 1.0f - std::exp(-rate * std::max(dt, 0.0f)); }

}  // namespace

RaceCamera::RaceCamera(const TrackCollision* collision, CameraView view) : collision_(collision), view_(view) {}

void RaceCamera::nextView() {
    int v = static_cast<int>(view_) + 1;
    if (v == 3) v = 4;
    if (v > 5) v = 0;
    view_ = static_cast<CameraView>(v);
    fresh_ = true;
}

void RaceCamera::reset() {
    fresh_ = true;
    jumping_ = false;
    airTime_ = jumpTime_ = 0;
    shakeTime_ = 0;
}

void RaceCamera::impact(float strength) {
    if (!(strength >= kShakeImpact)) return;
    // From 250 up to 1000 the shake grows from its weakest to its strongest.
    const float share = std::clamp((strength - kShakeImpact) / 750.0f, 0.0f, 1.0f);
    // At strength 625 the share is 0.5: 0.5 s and 0.12 m. Taking the larger value keeps a light
    // knock from cutting a stronger shake short.
    shakeTime_ = std::max(shakeTime_, 0.3f + 0.4f * share);
    shakeAmplitude_ = std::max(shakeTime_ > 0 ? shakeAmplitude_ : 0.0f, 0.08f + 0.08f * share);
}

void RaceCamera::updateJump(const CarPhysics& car, float dt) {
    const bool airborne = car.wheelsOnGround() == 0;
    airTime_ = airborne ? airTime_ + dt : 0;
    if (jumping_) {
        jumpTime_ += dt;
        if (!airborne || jumpTime_ > kLongestJump) jumping_ = false;
    } else if (view_ == CameraView::High && airTime_ > kJumpAir && car.speed() > kJumpSpeed) {
        jumping_ = true;
        jumpTime_ = 0;
    }
}

void RaceCamera::followChase(const CarPhysics& car, float dt, float distance, float height) {
    const CarPose pose = car.pose();
    // A car pointing straight up or down has no flat direction, so the last heading stands in.
    const Vec3 flatForward = normalised({pose.forward.x, pose.forward.y, 0}, heading_);
    // Pulled back with speed, and swung round after the car in turns.
    const float wanted = distance + std::min(car.speed(), 70.0f) * 0.03f;
    if (fresh_) {
        heading_ = flatForward;
        distance_ = wanted;
    } else {
        // The blend is exponential, so the swing hardly depends on the frame rate.
        heading_ = normalised(heading_ + (flatForward - heading_) * follow(kHeadingFollow, dt), flatForward);
        distance_ += (wanted - distance_) * follow(kDistanceFollow, dt);
    }
    // Turns a copy, so heading_ goes on following the car and releasing look back needs no swing.
    const Vec3 look = lookBack_ ? -heading_ : heading_;
    const Vec3 target = pose.origin + Vec3{0, 0, 1.0f};
    frame_.eye = target - look * distance_ + Vec3{0, 0, height};
    const Vec3 aim = target + look * 4.0f;
    frame_.direction = normalised(aim - frame_.eye, look);
    frame_.fieldOfView = 0.95f + std::min(car.speed(), 70.0f) * 0.003f;
    keepOutOfWalls(target);
}

void RaceCamera::keepOutOfWalls(const Vec3& target) {
    if (!collision_) return;
    SegmentHit hit;
    if (!collision_->segmentHit(target, frame_.eye, kKindWall | kKindOther, hit)) return;
    const Vec3 toEye = frame_.eye - target;
    const float reach = length(toEye);
    if (!(reach > 0)) return;
    // hit.t is a share of the way to the eye: at 0.5 of 6 m the eye moves to 3 - 0.4 = 2.6 m. A
    // wall nearer than the margin puts it on the target itself.
    const float keep = std::max(0.0f, hit.t * reach - kWallMargin) / reach;
    frame_.eye = target + toEye * keep;
}

void RaceCamera::update(const CarPhysics& car, float dt) {
    updateJump(car, dt);
    const CarPose pose = car.pose();
    switch (view_) {
    case CameraView::Bumper:
    case CameraView::Hood: {
        const bool bumper = view_ == CameraView::Bumper;
        const Vec3 look = lookBack_ ? -pose.forward : pose.forward;
        frame_.eye = pose.origin + pose.forward * (bumper ? 2.1f : 0.6f) + pose.up * (bumper ? 0.55f : 1.15f);
        frame_.direction = look;
        frame_.up = pose.up;
        frame_.fieldOfView = 1.05f;
        heading_ = normalised({pose.forward.x, pose.forward.y, 0}, heading_);
        break;
    }
    case CameraView::Near: frame_.up = {0, 0, 1}; followChase(car, dt, 5.5f, 1.4f); break;
    case CameraView::Far: frame_.up = {0, 0, 1}; followChase(car, dt, 8.5f, 2.2f); break;
    case CameraView::High:
        frame_.up = {0, 0, 1};
        // The extra distance comes in smoothly through distance_, the extra height at once.
        followChase(car, dt, jumping_ ? 12.0f : 10.0f, jumping_ ? 5.0f : 3.5f);
        break;
    }
    fresh_ = false;

    if (shakeTime_ > 0) {
        shakeClock_ += dt;
        shakeTime_ = std::max(0.0f, shakeTime_ - dt);
        // Fades over the last 0.3 s: with 0.15 s left the offset is halved.
        const float fade = std::min(1.0f, shakeTime_ / 0.3f);
        frame_.eye = frame_.eye + Vec3{std::sin(shakeClock_ * 61.0f), std::sin(shakeClock_ * 47.0f + 1.3f),
                                       std::sin(shakeClock_ * 53.0f + 2.1f)} *
                                      (shakeAmplitude_ * fade);
        if (shakeTime_ == 0) shakeAmplitude_ = 0;
    }
}

}  // namespace velk

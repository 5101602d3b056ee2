#pragma once
// The race cameras, as street-racing players expect them: chase views behind
// the car that lag a little in turns and pull back with speed, a bumper and a
// hood view, and a jump view that slows the race down while the car flies.
// The camera-change action cycles through the views 0 to 5, skipping 3; look
// back turns any view round while held; a hard impact shakes the picture; the
// chase views keep out of the walls by the track's collision.
#include "engine/vehicle/car_physics.h"
#include "engine/world/mat4.h"
#include "engine/world/track_collision.h"

#include <cstdint>

namespace velk {

enum class CameraView : int { Bumper = 0, Hood = 1, Near = 2, Far = 4, High = 5 };

inline constexpr float kJumpTimeFactor = 0.4f;
inline constexpr float kShakeImpact = 250.0f;

struct RaceCameraFrame {
    Vec3 eye;
    Vec3 direction{1, 0, 0};
    Vec3 up{0, 0, 1};
    float fieldOfView = 1.0f;  // vertical, radians
    Mat4 view() const { return lookAlong(eye, direction, up); }
};

class RaceCamera {
public:
    // `collision` may be null (no wall checks); it must outlive the camera.
    explicit RaceCamera(const TrackCollision* collision = nullptr, CameraView view = CameraView::Near);

    // The next view of 0, 1, 2, 4, 5.
    void nextView();
    CameraView view() const { return view_; }
    void setLookBack(bool held) { lookBack_ = held; }

    // Follows the car for one frame of `dt` seconds (the unscaled frame time).
    void update(const CarPhysics& car, float dt);
    // Forgets where it was: the next update starts right behind the car.
    void reset();
    // A player impact of 250 or more shakes for 0.3 to 0.7 s with an
    // amplitude of 0.08 to 0.16 m, harder impacts more.
    void impact(float strength);

    // 0.4 while the jump view shows a jump, else 1: the race's step is scaled by it.
    float timeFactor() const { return jumping_ ? kJumpTimeFactor : 1.0f; }
    bool jumping() const { return jumping_; }
    float shakeLeft() const { return shakeTime_; }
    float shakeAmplitude() const { return shakeAmplitude_; }

    const RaceCameraFrame& frame() const { return frame_; }

private:
    void followChase(const CarPhysics& car, float dt, float distance, float height);
    void keepOutOfWalls(const Vec3& target);
    void updateJump(const CarPhysics& car, float dt);

    const TrackCollision* collision_;
    CameraView view_;
    bool lookBack_ = false;
    bool fresh_ = true;
    Vec3 heading_{1, 0, 0};     // smoothed direction the chase views look along
    float distance_ = 6;        // smoothed chase distance
    RaceCameraFrame frame_;
    float shakeTime_ = 0;
    float shakeAmplitude_ = 0;
    float shakeClock_ = 0;
    bool jumping_ = false;
    float airTime_ = 0;
    float jumpTime_ = 0;
};

}  // namespace velk

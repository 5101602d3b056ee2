#pragma once
// The menu's road scene without a device: the two camera shots and their
// blend, the road's motion, where the segments stand, and which shot and
// speed each screen of the menus wants.
#include "engine/render/presentation.h"
#include "engine/world/mat4.h"

#include <array>
#include <optional>

namespace velk {

struct CameraShot {
    float pitch = 0;  // degrees
    float yaw = 0;    // degrees
    float distance = 0;
    float roll = 0;         // degrees
    float fieldOfView = 0;  // degrees
    float lateral = 0;
    float vertical = 0;
    float extraDistance = 0;
    Vec3 target;
};

inline constexpr CameraShot kNearShot{93, 115, 6, 0, 45, 0, 0.75f, 0, {0, 0, 0.75f}};
inline constexpr CameraShot kWideShot{87.239f, 223.068f, 3.19f, 6.626f, 68.466f, 0.736f,
                                      0.92f,   0,        {0, -0.92f, 0.859f}};

Mat4 shotView(const CameraShot& shot);
// The projection for the part of the picture rectangle that lies inside the
// back buffer (visible width x height); none when either has no height or
// no width, as a minimised window gives.
std::optional<Mat4> shotProjection(const CameraShot& shot, const RectF& rectangle, float visibleWidth,
                                   float visibleHeight);
// Every field moves linearly; yaw and roll the short way round.
CameraShot blendShots(const CameraShot& a, const CameraShot& b, float t);
float blendDuration(const CameraShot& a, const CameraShot& b);

// The glide between shots: a new wanted shot starts a blend from wherever
// the camera is at that moment.
class ShotBlend {
public:
    explicit ShotBlend(const CameraShot& start) : start_(start), goal_(start) {}

    void want(const CameraShot& shot);
    void advance(float dt);
    CameraShot current() const;
    bool blending() const { return elapsed_ < duration_; }

private:
    CameraShot start_;
    CameraShot goal_;
    float duration_ = 0;
    float elapsed_ = 0;
};

// The road's motion: speed in km/h approaching its target, the scroll offset
// (0..200), the distance travelled and the scene's time.
struct RoadMotion {
    float speed = 0;
    float offset = 0;
    double distance = 0;
    double time = 0;
};
void advanceRoad(RoadMotion& motion, float dt, float targetSpeed);

// The five places along x at which every segment model is drawn, each at
// height 0.291, for the motion's offset.
inline constexpr float kRoadHeight = 0.291f;
std::array<float, 5> roadPlacements(float offset);

// What the menu shows on a screen: the near shot on the car screens (3, 4,
// 12 and 13) with the garage's turn on screen 13 by its sub-state 1..3, the
// wide shot elsewhere; the road runs at 20 km/h on those screens, else 50.
CameraShot menuShot(int screen, int subState);
float menuRoadSpeed(int screen);

// The part of the picture rectangle inside the back buffer, in whole pixels.
RectI sceneViewport(const RectF& picture, int backWidth, int backHeight);

}  // namespace velk

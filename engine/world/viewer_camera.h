#pragma once
// The track viewer's free camera, its start at the beginning of a route and
// its projection, apart from the device so that they can be checked alone.
#include "engine/world/mat4.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velk {

struct ViewerCamera {
    Vec3 position;
    float yaw = 0;    // radians about z, 0 along +x
    float pitch = 0;  // radians, positive up
};

struct ViewerKeys {
    bool left = false, right = false, up = false, down = false, shift = false;
    bool forward = false, back = false, strafeRight = false, strafeLeft = false, rise = false, sink = false;
};

Vec3 viewerDirection(const ViewerCamera& camera);
// Turning first, then the speed, then moving: W, S, D, A, E, Q.
void updateViewerCamera(ViewerCamera& camera, const ViewerKeys& keys, float dt);

// The number in a track text: leading white space, a sign, the digits up to
// the first other character; 0 without digits.
int trackNumberOf(const std::string& text);

struct ViewerStart {
    bool onRoute = false;
    Vec3 point;       // (x0, y0, z0)
    float heading = 0;
    Mat4 carTransform;
    ViewerCamera camera;
};

// The car at the first route node facing the second, the camera 12 behind and
// 4 above it looking at it. `ground` gives the collision's height (none when
// there is no ground), `scenery` the world's rough height.
ViewerStart viewerStart(const std::vector<std::pair<float, float>>& nodes,
                        const std::function<std::optional<float>(float, float)>& ground,
                        const std::function<float(float, float)>& scenery, float carRestHeight);

// The camera of the -cam option: position, yaw and pitch in degrees.
std::optional<ViewerCamera> cameraFromOption(const std::vector<float>& values);

// A left-handed perspective for row vectors; `fov` in 1/65536 of a turn.
Mat4 viewerPerspective(int fov, int width, int height, float zNear, float zFar);

// The view matrix from the camera towards position + direction, up +z.
Mat4 viewerView(const ViewerCamera& camera);

}  // namespace velk

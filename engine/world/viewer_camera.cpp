/*
 * Steers the free camera from key states, places car and camera at the start of a route, and
 * builds the view and projection matrices. The functions keep no state: the caller holds the
 * ViewerCamera. Movement and viewerView both take their direction from viewerDirection, so flying
 * forward goes where the picture looks.
 */
#include "engine/world/viewer_camera.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

namespace velk {

// The result has length 1, so speeds multiplied by it are true distances. Yaw and pitch 0 give (1,
// 0, 0).
Vec3 viewerDirection(const ViewerCamera& c) {
    return {std::cos(c.pitch) * std::cos(c.yaw), std::cos(c.pitch) * std::sin(c.yaw), std::sin(c.pitch)};
}

void updateViewerCamera(ViewerCamera& c, const ViewerKeys& k, float dt) {
    // An infinite or NaN step would stay in the position and angles for good, so such a frame
    // changes nothing.
    if (!std::isfinite(dt)) return;
    if (k.left) c.yaw += 1.6f * dt;
    if (k.right) c.yaw -= 1.6f * dt;
    if (k.up) c.pitch += 1.6f * dt;
    if (k.down) c.pitch -= 1.6f * dt;
    // 1.5 is just short of a quarter turn (about 1.571), so steering never reaches the vertical.
    c.pitch = std::clamp(c.pitch, -1.5f, 1.5f);
    const float speed = (k.shift ? 120.0f : 30.0f) * dt;
    const Vec3 direction = viewerDirection(c);
    if (k.forward) c.position = c.position + direction * speed;
    if (k.back) c.position = c.position - direction * speed;
    // Strafing uses the yaw alone and stays level whatever the pitch. At yaw 0, right is -y.
    const float s = std::sin(c.yaw), co = std::cos(c.yaw);
    if (k.strafeRight) c.position.x += s * speed, c.position.y -= co * speed;
    if (k.strafeLeft) c.position.x -= s * speed, c.position.y += co * speed;
    if (k.rise) c.position.z += speed;
    if (k.sink) c.position.z -= speed;
}

int trackNumberOf(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    // Saturated: a track text of many digits must not overflow.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = std::min<long long>(value * 10 + (text[i] - '0'), 1LL << 31);
    value = negative ? -value : value;
    // The digits saturate at 2147483648, which fits an int only when negative; the positive case
    // becomes 2147483647.
    return static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

ViewerStart viewerStart(const std::vector<std::pair<float, float>>& nodes,
                        const std::function<std::optional<float>(float, float)>& ground,
                        const std::function<float(float, float)>& scenery, float carRestHeight) {
    ViewerStart start;
    // One node gives no direction, so the default start with onRoute false is returned.
    if (nodes.size() < 2) return start;
    start.onRoute = true;
    const auto [x0, y0] = nodes[0];
    const std::optional<float> g = ground(x0, y0);
    const float z0 = (g ? *g : scenery(x0, y0)) + 0.0f;  // never -0 in the log
    start.point = {x0, y0, z0};
    float ux = nodes[1].first - x0, uy = nodes[1].second - y0;
    const float len = std::hypot(ux, uy);
    if (len > 0) ux /= len, uy /= len;
    else ux = 1, uy = 0;  // two nodes on one spot: face +x rather than divide by nothing
    start.heading = std::atan2(uy, ux);
    const float c = std::cos(start.heading), s = std::sin(start.heading);
    // The rows are the car's forward, left and up axes, then its position. Heading 0 gives an
    // unrotated car.
    start.carTransform.m = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, x0, y0, z0 + carRestHeight, 1};
    ViewerCamera& cam = start.camera;
    cam.position = {x0 - 12 * ux, y0 - 12 * uy, z0 + 4};
    cam.yaw = std::atan2(y0 - cam.position.y, x0 - cam.position.x);
    // From 12 behind and 4 above, this is atan2(-4, 12), about -18 degrees.
    cam.pitch = std::atan2(z0 - cam.position.z, std::hypot(x0 - cam.position.x, y0 - cam.position.y));
    return start;
}

std::optional<ViewerCamera> cameraFromOption(const std::vector<float>& v) {
    if (v.size() != 5) return std::nullopt;
    ViewerCamera c;
    c.position = {v[0], v[1], v[2]};
    c.yaw = v[3] * 0.017453292f;
    c.pitch = v[4] * 0.017453292f;
    return c;
}

Mat4 viewerPerspective(int fov, int width, int height, float zNear, float zFar) {
    const double aspect = width <= 0 ? 0.75 : static_cast<double>(height) / width;
    // Half angles, widened by 1.1 and 1.21. With fov 16384 and 640 by 480, h is 9011 (about 49.5
    // degrees) and v is 7434 (about 40.8).
    const auto h = static_cast<long long>(std::trunc(fov * 1.1 * 0.5));
    const auto v = static_cast<long long>(std::trunc(aspect * 1.21 * fov * 0.5));
    auto cotangent = [](long long angle) {
        const double radians = static_cast<double>(angle & 0xFFFF) * 2 * std::numbers::pi / 65536.0;
        const double s = std::sin(radians);
        // An angle of a whole or half turn has no cotangent; a huge scale keeps the matrix finite.
        return static_cast<float>(s == 0 ? 1e6 : std::cos(radians) / s);
    };
    Mat4 m;
    // After division by w, which is the view depth, zNear maps to 0 and zFar to 1.
    const float q = zFar / (zFar - zNear);
    m.m = {cotangent(h), 0, 0, 0, 0, cotangent(v), 0, 0, 0, 0, q, 1, 0, 0, -zNear * q, 0};
    return m;
}

Mat4 viewerView(const ViewerCamera& camera) {
    const Vec3 f = viewerDirection(camera);
    // Looking straight up or down, the yaw still decides which way is right.
    const bool vertical = f.x == 0 && f.y == 0;
    // A z-axis up would be parallel to a vertical view. Looking down, the yaw direction becomes
    // up; looking up, its opposite.
    const Vec3 up = vertical ? Vec3{std::cos(camera.yaw), std::sin(camera.yaw), 0} * -f.z : Vec3{0, 0, 1};
    return lookAlong(camera.position, f, up);
}

}  // namespace velk

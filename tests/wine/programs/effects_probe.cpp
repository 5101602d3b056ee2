// velk-effects-probe: draws a track's city from one fixed camera through the
// race's effects frame, once with the eye standing and once with it moving,
// so that the two pictures differ by the speed blur alone.
//
//   velk-effects-probe -data <game folder> [-track n] [-cam x y z heading] [-res WxH] [-speed m/s]
//                      [-resize WxH] [-timing frames]
//
// Pictures: "still.bmp" and "blur.bmp" at the first size; with -resize the
// window and the device change size (the targets are released first, as the
// race does before a reset) and "resized-still.bmp" and "resized-blur.bmp"
// follow; then the device is reset at that size and "reset-still.bmp" and
// "reset-blur.bmp" follow. With -timing the frame time is measured as many
// frames without and with the blur, in alternating groups, and logged.
#include "common/log.h"
#include "common/paths.h"
#include "common/platform.h"
#include "tests/wine/programs/probe_arguments.h"
#include "engine/render/d3d9_device.h"
#include "engine/render/d3d9_world_device.h"
#include "engine/render/effects_frame_d3d.h"
#include "engine/render/win32_game_window.h"
#include "engine/render/world_assets.h"
#include "engine/render/world_renderer.h"
#include "engine/world/world_selection.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

using namespace velk;

constexpr float kStep = 1.0f / 60.0f;
constexpr std::uint32_t kClear = 0xFF000000;

bool parseSize(const std::string& text, int& width, int& height) {
    return std::sscanf(text.c_str(), "%dx%d", &width, &height) == 2 && width > 0 && height > 0;
}

class Probe {
public:
    Probe(Win32GameWindow& window, D3D9Device& device, const std::string& game, int track, const float cam[4],
          float speed)
        : window_(window), device_(device), textures_(device.device()), assets_(device.device(), textures_),
          world_(assets_, game, track), worldDevice_(device.device(), assets_), renderer_(worldDevice_),
          effects_(device.device()), speed_(speed) {
        renderer_.keepTargets(true);
        eye_ = {cam[0], cam[1], cam[2]};
        direction_ = normalised({std::cos(cam[3]), std::sin(cam[3]), -0.05f});
        movingEye_ = eye_;
    }

    // One frame; the moving eye advances by the speed, the standing one keeps
    // its place, and the camera itself never moves.
    bool frame(bool moving, const std::string& shot) {
        if (!window_.pump() || !device_.beginFrame(kClear)) return false;
        device_.setFrameDefaults();
        const int width = device_.backBufferWidth(), height = device_.backBufferHeight();
        const bool post = effects_.begin(kClear);
        if (moving) movingEye_ = movingEye_ + direction_ * (speed_ * kStep);
        const Vec3 up{0, 0, 1};
        last_ = effects_.parameters(movingEye_, {cross(direction_, up), up, direction_}, kStep, false);
        renderer_.drawWorld(world_, view(width, height));
        device_.device()->SetVertexShader(nullptr);
        device_.device()->SetPixelShader(nullptr);
        device_.setFrameDefaults();
        if (post) {
            effects_.blur(last_);
            effects_.end();
        }
        bool saved = true;
        if (!shot.empty()) {
            saved = device_.saveBackBuffer(shot);
            logLine("Effekte: Bild %s %dx%d, Auge %.1f m/s, Unschärfe t %.3f Blendfaktor %u (%s), %s", shot.c_str(),
                    width, height, last_.eyeSpeed, last_.strength, last_.blendFactor,
                    blurStateText(last_, false, effects_.noTargets()).c_str(), saved ? "gespeichert" : "FEHLER");
        }
        device_.endFrame();
        return saved;
    }

    // A standing and a moving picture; the frames before each let the blur
    // state settle.
    bool pair(const std::string& prefix) {
        return frame(false, "") && frame(false, prefix + "still.bmp") && frame(true, "") &&
               frame(true, prefix + "blur.bmp");
    }

    void releaseDeviceResources() {
        effects_.releaseTargets();
        worldDevice_.releaseTargets();
    }

    // Milliseconds per frame without and with the blur, over `frames` each.
    std::pair<double, double> timing(int frames) {
        double total[2] = {0, 0};
        int counted[2] = {0, 0};
        constexpr int kGroup = 10;
        for (int done = 0; done < 2 * frames;) {
            for (int moving = 0; moving < 2; ++moving) {
                frame(moving == 1, "");  // settles the blur state for the group
                const double start = platform::monotonicSeconds();
                for (int k = 0; k < kGroup; ++k) frame(moving == 1, "");
                total[moving] += platform::monotonicSeconds() - start;
                counted[moving] += kGroup;
                done += kGroup;
            }
        }
        return {1000.0 * total[0] / counted[0], 1000.0 * total[1] / counted[1]};
    }

private:
    static Vec3 normalised(const Vec3& v) { return v / length(v); }

    WorldFrameView view(int width, int height) const {
        WorldFrameView v;
        v.position = eye_;
        v.direction = direction_;
        v.view = lookAlong(eye_, direction_, {0, 0, 1});
        const float sy = 1.0f / std::tan(0.5f);
        v.projection = perspective(sy * static_cast<float>(height) / static_cast<float>(width), sy, 0.5f, 6000);
        v.viewportWidth = width;
        return v;
    }

    Win32GameWindow& window_;
    D3D9Device& device_;
    TextureStore textures_;
    D3DTrackAssets assets_;
    TrackWorld world_;
    D3D9WorldDevice worldDevice_;
    WorldRenderer renderer_;
    EffectsFrame effects_;
    float speed_;
    Vec3 eye_, direction_, movingEye_;
    BlurParameters last_;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const std::vector<std::string> args = probeArguments();
    std::string game;
    int track = 1001, width = 640, height = 480, resizeWidth = 0, resizeHeight = 0, timingFrames = 0;
    float cam[4] = {0, -200, 1.5f, 0};
    float speed = 75;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool more = i + 1 < args.size();
        if (args[i] == "-data" && more) game = args[i + 1];
        if (args[i] == "-track" && more) track = std::stoi(args[i + 1]);
        if (args[i] == "-cam" && i + 4 < args.size())
            for (std::size_t k = 0; k < 4; ++k) cam[k] = std::stof(args[i + 1 + k]);
        if (args[i] == "-res" && more && !parseSize(args[i + 1], width, height)) return 2;
        if (args[i] == "-resize" && more && !parseSize(args[i + 1], resizeWidth, resizeHeight)) return 2;
        if (args[i] == "-speed" && more) speed = std::stof(args[i + 1]);
        if (args[i] == "-timing" && more) timingFrames = std::stoi(args[i + 1]);
    }
    openLog(joinPath(exeFolder(), "velk.log"));

    try {
        Win32GameWindow window("velk effects probe", width, height, true, false);
        D3D9Device device(window.handle(), width, height);
        Probe probe(window, device, game, track, cam, speed);
        bool ok = probe.pair("");
        if (ok && resizeWidth > 0) {
            probe.releaseDeviceResources();
            window.applyWindowed(resizeWidth, resizeHeight);
            device.resize(resizeWidth, resizeHeight);
            ok = probe.pair("resized-");
            // A reset at the same size, as after a lost device.
            probe.releaseDeviceResources();
            device.resize(resizeWidth, resizeHeight);
            ok = ok && probe.pair("reset-");
        }
        if (ok && timingFrames > 0) {
            const auto [still, blurred] = probe.timing(timingFrames);
            logLine("Effekte: %d Bilder je Art bei %dx%d: ohne Unschärfe %.2f ms, mit Unschärfe %.2f ms je Bild",
                    timingFrames, device.backBufferWidth(), device.backBufferHeight(), still, blurred);
        }
        return ok ? 0 : 1;
    } catch (const std::exception& error) {
        logLine("Fehler: %s", error.what());
        return 1;
    }
}

// velk-world-probe: loads a track's city onto the Direct3D device and draws
// it from one camera with the world renderer, then saves the frame.
//
//   velk-world-probe -data <game folder> -shot <file.bmp> [-track n] [-cam x y z heading]
//                    [-reflection 0|1|2] [-headlight] [-time seconds] [-frames n] [-cubemap] [-noflares]
//
// With -cubemap the 128-pixel environment cube map is drawn around the camera
// every frame before the view itself, and the mean brightness of its first
// face is logged.
#include "common/log.h"
#include "common/paths.h"
#include "common/platform.h"
#include "common/text_number.h"
#include "common/wide_text.h"
#include "tests/wine/programs/probe_arguments.h"
#include "engine/render/d3d9_device.h"
#include "engine/render/win32_game_window.h"
#include "engine/render/d3d9_world_device.h"
#include "engine/render/world_assets.h"
#include "engine/render/world_renderer.h"
#include "engine/world/world_selection.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <exception>
#include <string>
#include <vector>

namespace {

using namespace velk;

// The heading is in radians in the ground plane, with z up: 0 looks along +x and pi / 2 along +y.
// The -0.05 tips the view slightly downwards.
WorldFrameView cameraView(float x, float y, float z, float heading, int width, int height) {
    WorldFrameView v;
    v.position = {x, y, z};
    v.direction = {std::cos(heading), std::sin(heading), -0.05f};
    // The tilt makes the vector a little longer than 1 (about 1.00125), so it is brought back to
    // unit length before use.
    const float len = length(v.direction);
    v.direction = v.direction / len;
    v.view = lookAlong(v.position, v.direction, {0, 0, 1});
    // Half the vertical field of view is 0.5 radians, so the whole is 1 radian, about 57 degrees,
    // and sy is about 1.83. The horizontal scale is reduced by height / width, which at 640 x 480
    // gives about 1.37 and keeps shapes undistorted.
    const float sy = 1.0f / std::tan(0.5f);
    v.projection = perspective(sy * height / width, sy, 0.5f, 6000);
    v.viewportWidth = width;
    return v;
}

// Mean of red, green and blue over the cube map's first face, 0..255.
int faceBrightness(IDirect3DDevice9* device, const EnvironmentCubeMap& cube, D3DCUBEMAP_FACES which) {
    // The face is a render target and can't be read directly, so it is copied to a system memory
    // surface first. GetRenderTargetData needs the same size and format on both sides, so the 128
    // here must follow the edge length the cube map is created with. The result is -1 if a step
    // fails, which no real mean can be.
    ComPtr<IDirect3DSurface9> face, copy;
    if (FAILED(cube.texture()->GetCubeMapSurface(which, 0, face.put())) ||
        FAILED(device->CreateOffscreenPlainSurface(128, 128, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, copy.put(), nullptr)) ||
        FAILED(device->GetRenderTargetData(face.get(), copy.get())))
        return -1;
    D3DLOCKED_RECT locked{};
    if (FAILED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return -1;
    std::uint64_t sum = 0;
    for (int y = 0; y < 128; ++y) {
        // Rows are Pitch bytes apart, which may be more than the 512 bytes of the pixels.
        const auto* row = static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch;
        // A8R8G8B8 lies in memory as blue, green, red, alpha; the fourth byte is left out.
        for (int x = 0; x < 128; ++x) sum += row[x * 4] + row[x * 4 + 1] + row[x * 4 + 2];
    }
    copy->UnlockRect();
    // Divides by pixels times channels, 49152, and drops the fraction. A face filled with red 30,
    // green 60 and blue 90 gives 60.
    return static_cast<int>(sum / (128 * 128 * 3));
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const std::vector<std::string> args = probeArguments();
    std::string shot, game;
    int track = 1001;
    float cam[4] = {0, -200, 1.5f, 0};
    int reflection = 0, frames = 2;
    bool headlight = false, cubemap = false, flares = true;
    double time = 0;
    // Each word is compared with every option, so their order is free, a repeated option takes its
    // last value and unknown words are ignored. An option with too few words after it keeps its
    // default; -cam needs four.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-shot" && i + 1 < args.size()) shot = args[i + 1];
        if (args[i] == "-data" && i + 1 < args.size()) game = args[i + 1];
        if (args[i] == "-track" && i + 1 < args.size()) track = std::stoi(args[i + 1]);
        if (args[i] == "-cam" && i + 4 < args.size())
            for (int k = 0; k < 4; ++k) cam[k] = std::stof(args[i + 1 + static_cast<std::size_t>(k)]);
        if (args[i] == "-reflection" && i + 1 < args.size()) reflection = std::stoi(args[i + 1]);
        if (args[i] == "-time" && i + 1 < args.size()) time = std::stod(args[i + 1]);
        // At least two frames, so the saved one is never frame 0: -frames 1 still runs frames 0
        // and 1.
        if (args[i] == "-frames" && i + 1 < args.size()) frames = std::max(2, std::stoi(args[i + 1]));
        if (args[i] == "-headlight") headlight = true;
        if (args[i] == "-cubemap") cubemap = true;
        if (args[i] == "-noflares") flares = false;
    }
    openLog(joinPath(exeFolder(), "velk.log"));

    try {
        Win32GameWindow window("velk world probe", 640, 480, true, false);
        D3D9Device device(window.handle(), window.clientWidth(), window.clientHeight());
        TextureStore textures(device.device());
        D3DTrackAssets assets(device.device(), textures);
        TrackWorld world(assets, game, track);

        WorldFrameView view = cameraView(cam[0], cam[1], cam[2], cam[3], 640, 480);
        view.reflection = reflection;
        view.time = time;
        view.lampFlares = flares;
        if (headlight) {
            // A car standing under the camera, facing the same way.
            Mat4 car;
            const float c = std::cos(cam[3]), s = std::sin(cam[3]);
            // The rows are the car's forward, left and up axes and then its position, 1 unit below
            // the camera. At heading 0 the rotation is the identity, and the default camera height
            // 1.5 puts the car at 0.5.
            car.m = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, cam[0], cam[1], cam[2] - 1.0f, 1};
            view.headlights = true;
            view.headlightSource = car;
        }
        D3D9WorldDevice worldDevice(device.device(), assets);
        WorldRenderer renderer(worldDevice);
        renderer.keepTargets(true);

        std::unique_ptr<EnvironmentCubeMap> environment;
        // The pointer stays null without -cubemap, and the frame loop and the log below test it
        // before use.
        if (cubemap) environment = std::make_unique<EnvironmentCubeMap>(device.device(), 128);
        auto drawEnvironment = [&] {
            environment->render(
                view.position,
                [&](const Mat4& faceView, const Mat4& faceProjection) {
                    // Each face is drawn from the camera's own position and at the same time as
                    // the main view, so both show the same moment.
                    renderer.drawWorld(world, cubeFaceFrame(faceView, faceProjection, view.position, 128, view.time));
                },
                0xFF000000);
        };

        bool saved = false;
        double drawing = 0;
        for (int frame = 0; frame < frames && window.pump(); ++frame) {
            if (!device.beginFrame(0xFF000000)) continue;
            device.setFrameDefaults();
            // The measured span takes in the cube map, the view, endFrame() and, on the last
            // frame, saving the picture.
            const double start = platform::monotonicSeconds();
            // Drawn before the main view, which leaves that view as the last drawWorld() call, the
            // one the statistics below are read for.
            if (environment) drawEnvironment();
            renderer.drawWorld(world, view);
            // If the window closes before the last frame, nothing is saved and the probe returns
            // 1.
            if (frame == frames - 1) saved = device.saveBackBuffer(shot);
            device.endFrame();
            drawing += platform::monotonicSeconds() - start;
        }
        const WorldFrameStats& stats = renderer.lastFrame();
        logLine("Welt: Bereich %d, %u Objekte, %u Spiegelobjekte, %u Gruppen, %u Flares, %.1f ms je Bild",
                world.currentSection(), stats.items, stats.reflectionItems, stats.groups, stats.flares,
                1000.0 * drawing / frames);
        if (environment) {
            std::string faces;
            // Logs one number per face in Direct3D's order: +X, -X, +Y, -Y, +Z, -Z. A -1 marks a
            // face that couldn't be read.
            for (int face = 0; face < 6; ++face)
                faces += " " + std::to_string(faceBrightness(device.device(), *environment,
                                                             static_cast<D3DCUBEMAP_FACES>(face)));
            logLine("Umgebung: Helligkeit der Seiten%s", faces.c_str());
        }
        logLine("Bild %s: %s", shot.c_str(), saved ? "gespeichert" : "FEHLER");
        return saved ? 0 : 1;
    } catch (const std::exception& error) {
        logLine("Fehler: %s", error.what());
        return 1;
    }
}

// velk-world-probe: loads a track's city onto the Direct3D device and draws
// what the section selection picks from one camera with the fixed-function
// pipeline, then saves the frame.
//
//   velk-world-probe -data <game folder> -shot <file.bmp> [-track n] [-cam x y z heading]
#include "common/log.h"
#include "common/paths.h"
#include "common/text_number.h"
#include "common/wide_text.h"
#include "engine/render/d3d9_device.h"
#include "engine/render/win32_game_window.h"
#include "engine/render/world_assets.h"
#include "engine/world/world_selection.h"

#include <windows.h>
#include <shellapi.h>

#include <cmath>
#include <exception>
#include <string>
#include <vector>

namespace {

using namespace velk;

D3DMATRIX toD3D(const Mat4& m) {
    D3DMATRIX d;
    for (int i = 0; i < 16; ++i) d.m[i / 4][i % 4] = m.m[static_cast<std::size_t>(i)];
    return d;
}

WorldView cameraView(float x, float y, float z, float heading, int width, int height) {
    WorldView v;
    v.position = {x, y, z};
    v.direction = {std::cos(heading), std::sin(heading), -0.05f};
    const float len = length(v.direction);
    v.direction = v.direction / len;
    const Vec3 f = v.direction, worldUp{0, 0, 1};
    // View space is left-handed (x right, y up, z ahead); the world is z up.
    Vec3 right = cross(f, worldUp);
    right = right / length(right);
    const Vec3 up = cross(right, f);
    v.view.m = {right.x, up.x, f.x, 0, right.y, up.y, f.y, 0, right.z, up.z, f.z, 0,
                -dot(right, v.position), -dot(up, v.position), -dot(f, v.position), 1};
    const float zn = 0.5f, zf = 6000, sy = 1.0f / std::tan(0.5f * 1.0f), sx = sy * height / width;
    v.projection.m = {sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, -zn * zf / (zf - zn), 0};
    v.viewportWidth = width;
    return v;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i) args.push_back(toUtf8(wide[i]));
    LocalFree(wide);
    std::string shot, game;
    int track = 1001;
    float cam[4] = {0, -200, 1.5f, 0};
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-shot" && i + 1 < args.size()) shot = args[i + 1];
        if (args[i] == "-data" && i + 1 < args.size()) game = args[i + 1];
        if (args[i] == "-track" && i + 1 < args.size()) track = std::stoi(args[i + 1]);
        if (args[i] == "-cam" && i + 4 < args.size())
            for (int k = 0; k < 4; ++k) cam[k] = std::stof(args[i + 1 + static_cast<std::size_t>(k)]);
    }
    openLog(joinPath(exeFolder(), "velk.log"));

    try {
        Win32GameWindow window("velk world probe", 640, 480, true, false);
        D3D9Device device(window.handle(), window.clientWidth(), window.clientHeight());
        TextureStore textures(device.device());
        D3DTrackAssets assets(device.device(), textures);
        TrackWorld world(assets, game, track);

        const WorldView view = cameraView(cam[0], cam[1], cam[2], cam[3], 640, 480);
        std::vector<DrawItem> items;
        const std::vector<std::int16_t> sections = world.visibleSections(view);
        world.collectDrawItems(view, sections, view.passFlags, false, frustumFromMatrix(view.view * view.projection),
                               nullptr, lodScale(view.viewportWidth, view.projection), items);
        logLine("Welt: Bereich %d, %u Sektionen, %u Zeichenobjekte", world.currentSection(),
                static_cast<unsigned>(sections.size()), static_cast<unsigned>(items.size()));

        bool saved = false;
        for (int frame = 0; frame < 2 && window.pump(); ++frame) {
            if (!device.beginFrame(0xFF000000)) continue;
            device.setFrameDefaults();
            IDirect3DDevice9* d = device.device();
            const D3DMATRIX viewMatrix = toD3D(view.view), projection = toD3D(view.projection);
            d->SetTransform(D3DTS_VIEW, &viewMatrix);
            d->SetTransform(D3DTS_PROJECTION, &projection);
            if (world.skyMesh() >= 0) {
                // The dome follows the camera and stays behind everything.
                Mat4 sky = world.skyTransform();
                sky.at(3, 0) += view.position.x;
                sky.at(3, 1) += view.position.y;
                d->SetRenderState(D3DRS_ZENABLE, FALSE);
                assets.mesh(world.skyMesh()).draw(d, textures, toD3D(sky), nullptr, 0);
                d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
            }
            for (const DrawItem& item : items) assets.mesh(item.mesh).draw(d, textures, toD3D(*item.transform), nullptr, 0);
            if (frame == 1) saved = device.saveBackBuffer(shot);
            device.endFrame();
        }
        logLine("Bild %s: %s", shot.c_str(), saved ? "gespeichert" : "FEHLER");
        return saved ? 0 : 1;
    } catch (const std::exception& error) {
        logLine("Fehler: %s", error.what());
        return 1;
    }
}

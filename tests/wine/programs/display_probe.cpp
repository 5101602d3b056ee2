// velk-display-probe: the engine's window, device and display settings
// drawing a known pattern, for whole-program tests of presentation and
// screenshots before any mode of the engine draws.
//
//   velk-display-probe -shot <file.bmp> [-res WxH] [-integer 0|1]
//                      [-borders blur|black] [-window windowed|borderless|exclusive]
//
// The 640 x 480 picture has four quadrants: red, green, blue, white.
// Exit code 0 when the screenshot was saved, 1 otherwise.
#include "common/log.h"
#include "common/paths.h"
#include "common/platform.h"
#include "common/settings.h"
#include "common/text_number.h"
#include "common/wide_text.h"
#include "tests/wine/programs/probe_arguments.h"
#include "engine/render/border_painter.h"
#include "engine/render/d3d9_device.h"
#include "engine/render/display_settings.h"
#include "engine/render/win32_game_window.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

namespace {

// Fills a rectangle given in the coordinates of the 640 x 480 picture, after scaling and shifting
// it to where the picture lies in the back buffer. W and H are the back buffer's size and limit
// the result.
void fillPictureRect(IDirect3DDevice9* device, const velk::RectF& picture, float x0, float y0, float x1, float y1,
                     D3DCOLOR color, int W, int H) {
    const float sx = picture.width / velk::kPictureWidth, sy = picture.height / velk::kPictureHeight;
    // Each edge is rounded by itself, so neighbours that share an edge get the same pixel and
    // leave neither gap nor overlap. With a picture 960 wide at x 160, the scale is 1.5 and the
    // middle edge 320 lands on 640 for both sides.
    D3DRECT r{std::max(0L, std::lround(picture.x + x0 * sx)), std::max(0L, std::lround(picture.y + y0 * sy)),
              std::min(static_cast<long>(W), std::lround(picture.x + x1 * sx)),
              std::min(static_cast<long>(H), std::lround(picture.y + y1 * sy))};
    // A rectangle that is empty after clipping is skipped. Clear fills the area without shaders,
    // textures or vertex data.
    if (r.x2 > r.x1 && r.y2 > r.y1) device->Clear(1, &r, D3DCLEAR_TARGET, color, 1.0f, 0);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const std::vector<std::string> args = velk::probeArguments();

    velk::openLog(velk::joinPath(velk::exeFolder(), "velk.log"));
    velk::Settings settings;
    std::string shot;
    // Arguments are read strictly in pairs: an unknown key is skipped along with its value, and a
    // last key without a value is ignored.
    for (size_t i = 0; i + 1 < args.size(); i += 2) {
        const std::string& key = args[i];
        const std::string& value = args[i + 1];
        if (key == "-shot") shot = value;
        if (key == "-integer") settings.integer = value != "0";
        if (key == "-borders") settings.blurBorders = value == "blur";
        if (key == "-window") settings.windowMode = velk::windowModeFromText(value).value_or(0);
        if (key == "-res") {
            settings.width = velk::readLenientInt(value);
            // The height is what follows the first x, so 1024x768 gives 768; without an x it
            // becomes 0.
            const size_t x = value.find_first_of("xX");
            settings.height = x == std::string::npos ? 0 : velk::readLenientInt(value.substr(x + 1));
        }
    }
    try {
        // The order is needed: the window takes its first size from the display settings, the
        // device needs the window's handle, and start needs both.
        velk::DisplaySettings display(settings, false, velk::joinPath(velk::exeFolder(), "velk.ini"), {640, 480});
        velk::Win32GameWindow window("velk display probe", display.initialWidth(), display.initialHeight(), true,
                                     false);
        velk::D3D9Device device(window.handle(), window.clientWidth(), window.clientHeight());
        display.start(window, device);
        velk::BorderPainter borders;
        bool saved = false;
        for (int frame = 0; frame < 3 && window.pump(); ++frame) {
            // The resize has to come before beginFrame, so that the size and the picture rectangle
            // read below belong to the new back buffer.
            if (window.takeResized()) device.resize(window.clientWidth(), window.clientHeight());
            // A frame that can't begin still counts towards the three. If it is the last one, no
            // screenshot is taken and the probe ends with 1.
            if (!device.beginFrame(0xff000000)) continue;
            device.setFrameDefaults();
            const int W = device.backBufferWidth(), H = device.backBufferHeight();
            const velk::RectF picture = display.presentedRect(device);
            fillPictureRect(device.device(), picture, 0, 0, 320, 240, 0xffff0000, W, H);
            fillPictureRect(device.device(), picture, 320, 0, 640, 240, 0xff00ff00, W, H);
            fillPictureRect(device.device(), picture, 0, 240, 320, 480, 0xff0000ff, W, H);
            fillPictureRect(device.device(), picture, 320, 240, 640, 480, 0xffffffff, W, H);
            borders.paint(device.device(), picture, W, H, display.blur());
            if (frame == 2 && !shot.empty()) saved = device.saveBackBuffer(shot);  // as the engine's loop does
            device.endFrame();
        }
        borders.release();
        velk::logLine("Bild %s: %s", shot.c_str(), saved ? "gespeichert" : "FEHLER");
        // saved also stays false when no -shot was given or the window closed early, so both end
        // with 1.
        return saved ? 0 : 1;
    } catch (const std::exception& error) {
        velk::logLine("Fehler: %s", error.what());
        return 1;
    }
}

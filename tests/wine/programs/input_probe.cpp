// velk-input-probe [-frames N] [-direct]: the engine's window with the race's
// driver input (keyboard, then the game controller through DirectInput 8)
// sampled for N frames (8 unless given); each frame's drive command goes to
// velk.log, so tests see what a controller makes of the car. -direct opens the
// controller as the controls screen does, without the race's input set-up.
#include "common/background_run.h"
#include "common/bindings.h"
#include "common/log.h"
#include "common/paths.h"
#include "common/text_number.h"
#include "engine/input/input_actions.h"
#include "engine/input/joystick_device.h"
#include "engine/render/win32_game_window.h"
#include "tests/wine/programs/probe_arguments.h"

#include <windows.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <vector>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    using namespace velk;
    openLog(joinPath(exeFolder(), "velk.log"));
    const std::vector<std::string> args = probeArguments();
    const std::string framesText = valueAfter(args, "-frames");
    const bool direct = std::find(args.begin(), args.end(), "-direct") != args.end();
    const int frames = framesText.empty() ? 8 : readLenientInt(framesText);
    if (frames < 0 || frames > 100000) {
        logLine("Fehler: -frames %s", framesText.c_str());
        return 1;
    }
    try {
        const bool background = isBackgroundRun();
        Win32GameWindow window("velk input probe", 320, 240, false, background);
        bool opened = false;
        std::unique_ptr<InputActions> input;
        if (direct) {
            input = std::make_unique<InputActions>();
            input->addSource(std::make_unique<KeyboardSource>(window, defaultBindings()));
            if (auto reader = openJoystickFor(window)) {
                opened = true;
                input->addSource(std::make_unique<JoystickSource>(std::move(reader), defaultBindings()));
            }
        } else {
            input = makeDriverInput(window, defaultBindings(), [&] {
                auto reader = openJoystickFor(window);
                opened = reader != nullptr;
                return reader;
            }, background);
        }
        logLine("Quellen: %u, Controller geöffnet: %s", static_cast<unsigned>(input->sourceCount()),
                opened ? "ja" : "nein");
        for (int frame = 0; frame < frames; ++frame) {
            window.pump();
            input->update();
            const DriveControls c = input->driveControls();
            logLine("Bild %d: Gas %.3f Bremse %.3f Lenkung %.3f Handbremse %.3f Gang %d Nitro %d Analog %d", frame,
                    c.throttle, c.brake, c.steer, c.handbrake, c.shift, c.nitrous ? 1 : 0,
                    input->current().analogValid ? 1 : 0);
        }
        input.reset();
        logLine("Ende");
        return 0;
    } catch (const std::exception& error) {
        logLine("Fehler: %s", error.what());
        return 1;
    }
}

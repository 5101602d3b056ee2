#pragma once
// The first attached game controller, read through DirectInput 8. dinput8.dll
// is loaded at run time, so the engine starts on systems without it and just
// drives with the keyboard. The keyboard never goes through DirectInput.
#ifndef DIRECTINPUT_VERSION
#define DIRECTINPUT_VERSION 0x0800
#endif
#include "engine/input/input_source.h"
#include "engine/render/com_ptr.h"

#include <windows.h>
#include <dinput.h>

#include <array>
#include <cstdint>
#include <memory>

namespace velk {

class GameWindow;

// The values an axis reports: -1000..1000 as the engine asks, or what a device
// that refuses that range keeps.
struct JoystickAxisRange {
    LONG min = -1000;
    LONG max = 1000;
};

class JoystickDevice final : public JoystickReader {
public:
    // Never fails: without DirectInput ("Eingabe: DirectInput 8 nicht
    // verfügbar") or without a controller the device simply reads nothing.
    static std::unique_ptr<JoystickDevice> create(HWND window);
    ~JoystickDevice() override;
    JoystickDevice(const JoystickDevice&) = delete;
    JoystickDevice& operator=(const JoystickDevice&) = delete;

    // Without a controller every 64th poll searches again; a controller that
    // cannot be read any more is dropped ("Eingabe: Gerät nicht mehr lesbar,
    // wird neu gesucht").
    bool poll(JoystickState& state) override;

    bool hasDirectInput() const { return static_cast<bool>(input_); }
    bool hasController() const { return static_cast<bool>(device_); }
    // Low byte of the DirectInput device type of the open controller.
    int deviceType() const { return deviceType_; }

private:
    explicit JoystickDevice(HWND window) : window_(window) {}
    void search();
    void drop();

    HWND window_;
    HMODULE library_ = nullptr;
    ComPtr<IDirectInput8W> input_;
    ComPtr<IDirectInputDevice8W> device_;
    int deviceType_ = 0;
    uint32_t pollsWithoutController_ = 0;
    std::array<JoystickAxisRange, 6> ranges_{};
};

// The 80-byte standard joystick record as the engine's reading: axes scaled
// from their ranges to -1..1 (and clamped there), the 32 buttons, the first
// hat (-1 when centred or not a valid angle).
JoystickState joystickStateFrom(const DIJOYSTATE& raw, const std::array<JoystickAxisRange, 6>& ranges = {});

// The controller for the engine's window, for the race and the controls
// screen; none in a background run and when `window` is not the engine's
// Win32 window.
std::unique_ptr<JoystickReader> openJoystickFor(GameWindow& window);

}  // namespace velk

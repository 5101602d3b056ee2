/*
 * Finds the first attached game controller through DirectInput, configures it and converts its raw
 * records into the engine's joystick state. create loads the library and searches once; after that
 * poll drives everything: it searches again at intervals while no device is open, reacquires a
 * lost device and drops one that stays unreadable. The axis ranges found during the search are
 * kept beside the device, because each reading is scaled with them.
 */
#include "engine/input/joystick_device.h"

#include "common/background_run.h"
#include "common/log.h"
#include "common/wide_text.h"
#include "engine/render/win32_game_window.h"

#include <array>
#include <cstddef>

namespace velk {
namespace {

using DirectInput8CreateFunction = HRESULT(WINAPI*)(HINSTANCE, DWORD, REFIID, LPVOID*, LPUNKNOWN);

constexpr LONG kAxisRange = 1000;
constexpr int kPollsBetweenSearches = 64;
constexpr std::size_t kButtons = 32;
constexpr DWORD kFullCircle = 36000;

// The standard joystick record's layout (the same as the system's
// c_dfDIJoystick), written out here so nothing links against dinput8.dll.
struct JoystickFormat {
    // 6 axes, 2 sliders, 4 hats and 32 buttons make 44. The format points into this array, so a
    // copied JoystickFormat would still refer to the original's objects.
    std::array<DIOBJECTDATAFORMAT, 44> objects{};
    DIDATAFORMAT format{};

    JoystickFormat() {
        std::size_t n = 0;
        auto add = [&](const GUID* guid, std::size_t offset, DWORD type) {
            // Optional objects let a device without, say, a second slider still accept the whole
            // format.
            objects[n++] = DIOBJECTDATAFORMAT{guid, static_cast<DWORD>(offset),
                                              DIDFT_OPTIONAL | type | DIDFT_ANYINSTANCE, 0};
        };
        add(&GUID_XAxis, offsetof(DIJOYSTATE, lX), DIDFT_AXIS);
        add(&GUID_YAxis, offsetof(DIJOYSTATE, lY), DIDFT_AXIS);
        add(&GUID_ZAxis, offsetof(DIJOYSTATE, lZ), DIDFT_AXIS);
        add(&GUID_RxAxis, offsetof(DIJOYSTATE, lRx), DIDFT_AXIS);
        add(&GUID_RyAxis, offsetof(DIJOYSTATE, lRy), DIDFT_AXIS);
        add(&GUID_RzAxis, offsetof(DIJOYSTATE, lRz), DIDFT_AXIS);
        for (std::size_t i = 0; i < 2; ++i)
            add(&GUID_Slider, offsetof(DIJOYSTATE, rglSlider) + i * sizeof(LONG), DIDFT_AXIS);
        for (std::size_t i = 0; i < 4; ++i)
            add(&GUID_POV, offsetof(DIJOYSTATE, rgdwPOV) + i * sizeof(DWORD), DIDFT_POV);
        for (std::size_t i = 0; i < kButtons; ++i)
            add(nullptr, offsetof(DIJOYSTATE, rgbButtons) + i, DIDFT_BUTTON);
        format = DIDATAFORMAT{sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_ABSAXIS, sizeof(DIJOYSTATE),
                              static_cast<DWORD>(n), objects.data()};
    }
};
// 24 bytes of axes, 8 of sliders, 16 of hats and 32 of buttons.
static_assert(sizeof(DIJOYSTATE) == 80);

// Same order as the axes in joystickStateFrom, since both index the ranges array.
constexpr DWORD kAxisOffsets[6] = {offsetof(DIJOYSTATE, lX),  offsetof(DIJOYSTATE, lY),
                                   offsetof(DIJOYSTATE, lZ),  offsetof(DIJOYSTATE, lRx),
                                   offsetof(DIJOYSTATE, lRy), offsetof(DIJOYSTATE, lRz)};

// Copying the whole record also sets dwSize, which is how search tells that a device was found.
BOOL CALLBACK takeFirst(LPCDIDEVICEINSTANCEW instance, LPVOID found) {
    *static_cast<DIDEVICEINSTANCEW*>(found) = *instance;
    return DIENUM_STOP;
}

float axisValue(LONG raw, const JoystickAxisRange& range) {
    float value;
    if (range.min == -kAxisRange && range.max == kAxisRange) {
        value = static_cast<float>(raw) / static_cast<float>(kAxisRange);
    } else {
        // Computed in double, since the difference of two extreme LONG values could overflow. In a
        // range of 0 to 1000, a raw 750 becomes 2 * 750 / 1000 - 1 = 0.5.
        const double span = static_cast<double>(range.max) - range.min;
        value = static_cast<float>(2.0 * (static_cast<double>(raw) - range.min) / span - 1.0);
    }
    return value < -1.0f ? -1.0f : value > 1.0f ? 1.0f : value;
}

// The range an axis keeps when it refuses ours; the standard range when it
// cannot say either (the axis is missing and reads 0).
JoystickAxisRange keptRange(IDirectInputDevice8W& device, DWORD offset) {
    DIPROPRANGE range{};
    range.diph.dwSize = sizeof(DIPROPRANGE);
    range.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    range.diph.dwObj = offset;
    range.diph.dwHow = DIPH_BYOFFSET;
    // An empty or reversed range is refused too, so axisValue never divides by zero.
    if (FAILED(device.GetProperty(DIPROP_RANGE, &range.diph)) || range.lMax <= range.lMin) return {};
    return {range.lMin, range.lMax};
}

}  // namespace

JoystickState joystickStateFrom(const DIJOYSTATE& raw, const std::array<JoystickAxisRange, 6>& ranges) {
    JoystickState state;
    const LONG axes[6] = {raw.lX, raw.lY, raw.lZ, raw.lRx, raw.lRy, raw.lRz};
    for (std::size_t i = 0; i < 6; ++i) state.axes[i] = axisValue(axes[i], ranges[i]);
    for (std::size_t i = 0; i < kButtons; ++i)
        if (raw.rgbButtons[i] & 0x80) state.buttons |= 1u << i;
    const DWORD hat = raw.rgdwPOV[0];
    // DirectInput gives the angle in hundredths of a degree clockwise from up, so 9000 is right.
    // Some drivers report a centred hat as 65535 instead of -1, hence the test of the low word
    // alone.
    state.hat = (LOWORD(hat) == 0xFFFF || hat >= kFullCircle) ? -1 : static_cast<int32_t>(hat);
    return state;
}

std::unique_ptr<JoystickDevice> JoystickDevice::create(HWND window) {
    std::unique_ptr<JoystickDevice> device(new JoystickDevice(window));
    device->library_ = LoadLibraryW(L"dinput8.dll");
    auto createInput = device->library_ ? reinterpret_cast<DirectInput8CreateFunction>(reinterpret_cast<void*>(
                                              GetProcAddress(device->library_, "DirectInput8Create")))
                                        : nullptr;
    // The wide interface, so the product name reaches the UTF-8 log intact.
    if (!createInput || FAILED(createInput(GetModuleHandleW(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8W,
                                           reinterpret_cast<void**>(device->input_.put()), nullptr))) {
        // With input_ empty, poll returns false at once and never searches.
        device->input_.reset();
        logLine("Eingabe: DirectInput 8 nicht verfügbar");
        return device;
    }
    device->search();
    return device;
}

// The interfaces must be released before the library is unloaded, because their code lives in it;
// the device goes first, then the object that created it.
JoystickDevice::~JoystickDevice() {
    drop();
    input_.reset();
    if (library_) FreeLibrary(library_);
}

// Each early return leaves device_ empty, so a later poll tries again from the start.
void JoystickDevice::search() {
    DIDEVICEINSTANCEW found{};  // dwSize stays 0 until the callback copies a device in
    if (FAILED(input_->EnumDevices(DI8DEVCLASS_GAMECTRL, takeFirst, &found, DIEDFL_ATTACHEDONLY)) ||
        found.dwSize == 0)
        return;
    ComPtr<IDirectInputDevice8W> device;
    if (FAILED(input_->CreateDevice(found.guidInstance, device.put(), nullptr)) || !device) return;
    // Only the record layout and the cooperative level are essential; the
    // range and the centring spring fail on devices without that axis or
    // without force feedback, and such a device still drives.
    static const JoystickFormat format;
    if (FAILED(device->SetDataFormat(&format.format))) return;
    // Background access keeps the readings coming while the window has no focus; non-exclusive
    // access leaves the controller usable by other programs.
    if (FAILED(device->SetCooperativeLevel(window_, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND))) return;
    // Starts with the requested range for each axis; only axes that refuse it are overwritten.
    std::array<JoystickAxisRange, 6> ranges{};
    for (std::size_t i = 0; i < 6; ++i) {
        DIPROPRANGE range{};
        range.diph.dwSize = sizeof(DIPROPRANGE);
        range.diph.dwHeaderSize = sizeof(DIPROPHEADER);
        range.diph.dwObj = kAxisOffsets[i];
        range.diph.dwHow = DIPH_BYOFFSET;
        range.lMin = -kAxisRange;
        range.lMax = kAxisRange;
        if (FAILED(device->SetProperty(DIPROP_RANGE, &range.diph)))
            ranges[i] = keptRange(*device.get(), kAxisOffsets[i]);
    }
    DIPROPDWORD centring{};
    centring.diph.dwSize = sizeof(DIPROPDWORD);
    centring.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    centring.diph.dwObj = 0;
    centring.diph.dwHow = DIPH_DEVICE;
    centring.dwData = DIPROPAUTOCENTER_OFF;
    device->SetProperty(DIPROP_AUTOCENTER, &centring.diph);

    // Stored only once the setup is through, so poll never sees a half-configured device, and the
    // ranges always belong to the open one.
    device_ = std::move(device);
    ranges_ = ranges;
    deviceType_ = static_cast<int>(found.dwDevType & 0xFF);
    // Guarantees a terminator before the name is read as a string.
    found.tszProductName[MAX_PATH - 1] = L'\0';
    logLine("Eingabe: %s (Typ 0x%x)", toUtf8(found.tszProductName).c_str(), static_cast<unsigned>(deviceType_));
}

void JoystickDevice::drop() {
    if (!device_) return;
    device_->Unacquire();
    device_.reset();
    deviceType_ = 0;
}

bool JoystickDevice::poll(JoystickState& state) {
    if (!device_) {
        if (!input_) return false;
        // The counter isn't reset when a device is dropped, so the next search comes 1 to 64 polls
        // later. Its wrap at 2^32 keeps the rhythm, as that is a multiple of 64.
        if (++pollsWithoutController_ % kPollsBetweenSearches == 0) search();
        if (!device_) return false;
    }
    // Many devices answer a successful Poll with DI_NOEFFECT: only a real
    // failure means the device has to be acquired first.
    if (FAILED(device_->Poll())) {
        // The results are ignored here because a device that is still unavailable shows up in
        // GetDeviceState below.
        device_->Acquire();
        device_->Poll();
    }
    DIJOYSTATE raw{};
    if (FAILED(device_->GetDeviceState(sizeof(raw), &raw))) {
        // The device can be lost between Poll and this read, so one reacquire is tried before
        // giving it up.
        device_->Acquire();
        if (FAILED(device_->GetDeviceState(sizeof(raw), &raw))) {
            logLine("Eingabe: Gerät nicht mehr lesbar, wird neu gesucht");
            drop();
            return false;
        }
    }
    state = joystickStateFrom(raw, ranges_);
    return true;
}

std::unique_ptr<JoystickReader> openJoystickFor(GameWindow& window) {
    // Unattended runs must not depend on whatever pad is plugged in.
    if (isBackgroundRun()) return nullptr;
    auto* win32 = dynamic_cast<Win32GameWindow*>(&window);
    if (!win32) return nullptr;
    // Never null, even with no controller attached, so the caller keeps a reader that can pick up
    // one plugged in later.
    return JoystickDevice::create(win32->handle());
}

}  // namespace velk

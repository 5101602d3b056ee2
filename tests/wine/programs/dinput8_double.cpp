// A stand-in for dinput8.dll with scripted game controllers, so the engine's
// DirectInput code runs under Wine (which reports no controllers) through
// every case a real system can show. Loaded instead of the system DLL by a
// DLL override when it lies beside the program.
//
// VELK_DINPUT_DOUBLE picks the case:
//   create-fails  DirectInput8Create fails
//   none          no controller attached (also when the variable is unset)
//   pad           a pad with only X and Y, a hat and eight buttons; without
//                 force feedback; Poll answers DI_NOEFFECT; its readings follow
//                 a fixed script, one step per read
//   unreadable    a joystick whose state can never be read
//   late          the pad, attached only from the second search on
//   format-fails  a device that refuses the data format
//   fixed-range   the pad, but its axes keep their range of 0..65535
//
// Every call of interest is appended to "dinput8-double.log" in the current
// folder, so the tests see what the engine asked for.
#define DIRECTINPUT_VERSION 0x0800
#include <windows.h>
#include <dinput.h>

#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Opens, appends and closes the log on each call, so lines already written survive if the program
// ends abruptly. Nothing here clears the lines of an earlier run. Binary mode keeps the line end a
// bare newline. If the file can't be opened, the line is dropped and the caller's answer stays the
// same.
void note(const char* format, ...) {
    FILE* file = std::fopen("dinput8-double.log", "ab");
    if (!file) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(file, format, args);
    va_end(args);
    std::fputc('\n', file);
    std::fclose(file);
}

std::string scenario() {
    char value[64] = {};
    const DWORD length = GetEnvironmentVariableA("VELK_DINPUT_DOUBLE", value, sizeof value);
    // GetEnvironmentVariableA returns 0 for an unset or empty variable and the needed size when
    // the buffer is too small, so at most 63 characters are accepted. A name that no comparison
    // below knows is returned as it is and behaves like the pad.
    if (length == 0 || length >= sizeof value) return "none";
    return value;
}

// {7d1c5c2a-...}: an instance GUID of our own for the scripted controller.
constexpr GUID kDeviceInstance = {0x7d1c5c2a, 0x1b3e, 0x4c55, {0x9a, 0x01, 0x42, 0x65, 0x69, 0x6e, 0x67, 0x61}};

// x and y run from -1 to 1 across whatever range the axis has, so the script doesn't depend on the
// range the engine sets. hat is in hundredths of a degree clockwise from up, with 0xFFFFFFFF for
// centred: 27000 is 270 degrees, left.
struct Step {
    float x, y;
    DWORD hat;
    DWORD buttons;  // bit i = button i
};

// The pad's readings, one per GetDeviceState; the last one repeats.
constexpr Step kPadScript[] = {
    {0.0f, 0.0f, 0xFFFFFFFF, 0},          // at rest
    {-0.5f, 0.0f, 0xFFFFFFFF, 0},         // stick half left
    {0.0f, -1.0f, 0xFFFFFFFF, 1u << 1},   // full throttle, button 2
    {0.0f, 0.0f, 27000, 1u << 3},         // hat left, button 4
    {0.0f, 0.0f, 27000, 1u << 3},         // both still held
    {0.0f, 0.0f, 4500, 0},                // hat on the up-right diagonal
    {0.0f, 0.0f, 45000, 0},               // no angle a hat can report (450 degrees)
    {0.0f, 0.0f, 0xFFFFFFFF, 0},          // at rest again
};

// Reference counting and the interface query, noting when the object goes.
template <class Interface>
class ComObject : public Interface {
public:
    // Only a reference and a pointer are kept, so both arguments must outlive the object. The
    // classes below pass global interface IDs and string literals.
    ComObject(const IID& iid, const char* name) : iid_(iid), name_(name) {}
    // Release deletes through this base class, so the destructor must be virtual for the derived
    // part, with its kind_ string, to be destroyed too.
    virtual ~ComObject() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, iid_)) {
            this->AddRef();
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is copied because the member can't be read once the object is deleted. The
        // note comes before the delete for the same reason: it uses name_.
        const ULONG left = --references_;
        if (left == 0) {
            note("release %s", name_);
            delete this;
        }
        return left;
    }

private:
    const IID& iid_;
    const char* name_;
    // Starts at 1 for the reference that the creating call hands to its caller, which is why
    // CreateDevice and DirectInput8Create don't call AddRef.
    ULONG references_ = 1;
};

// The calls depend on each other: SetDataFormat must succeed before Acquire does, and
// GetDeviceState and Poll work only while acquired. In return, the format and the properties can
// be changed only while not acquired. kind_ selects the deviations from the plain pad, and min_
// and max_ link the range properties to the values that are read.
class Device final : public ComObject<IDirectInputDevice8W> {
public:
    explicit Device(const std::string& kind) : ComObject(IID_IDirectInputDevice8W, "device"), kind_(kind) {}

    HRESULT STDMETHODCALLTYPE GetCapabilities(LPDIDEVCAPS) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKW, LPVOID, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetProperty(REFGUID property, LPDIPROPHEADER header) override {
        // The predefined DIPROP names are small integers cast to a GUID reference, not GUIDs in
        // memory. Only the addresses may be compared; reading through the reference, as
        // IsEqualGUID does, would access an invalid address.
        if (&property != &DIPROP_RANGE) return DIERR_UNSUPPORTED;
        if (!header || header->dwSize != sizeof(DIPROPRANGE) || header->dwHeaderSize != sizeof(DIPROPHEADER))
            return DIERR_INVALIDPARAM;
        // A range can be asked for one axis at a time, by its offset in DIJOYSTATE. Any other way
        // of addressing, DIPH_DEVICE included, gives -1 and ends as not found.
        const int axis = header->dwHow == DIPH_BYOFFSET ? axisAt(header->dwObj) : -1;
        note("get range object=%lu %s", header->dwObj, axis < 0 ? "notfound" : "ok");
        if (axis < 0) return DIERR_OBJECTNOTFOUND;
        auto* range = reinterpret_cast<DIPROPRANGE*>(header);
        range->lMin = min_[axis];
        range->lMax = max_[axis];
        return DI_OK;
    }

    HRESULT STDMETHODCALLTYPE SetProperty(REFGUID property, LPCDIPROPHEADER header) override {
        // The range has to be set before Acquire. This refusal comes before any note, so it leaves
        // no line in the log.
        if (acquired_) return DIERR_ACQUIRED;
        if (&property == &DIPROP_RANGE) {
            if (!header || header->dwSize != sizeof(DIPROPRANGE) || header->dwHeaderSize != sizeof(DIPROPHEADER))
                return DIERR_INVALIDPARAM;
            const auto* range = reinterpret_cast<const DIPROPRANGE*>(header);
            // Stays not found when the loop matches no axis, for example for offset 8, the Z axis
            // that the pad lacks. DIPH_DEVICE matches both axes, and an offset matches at most
            // one.
            HRESULT result = DIERR_OBJECTNOTFOUND;
            const bool everyAxis = header->dwHow == DIPH_DEVICE;
            for (int axis = 0; axis < 2; ++axis) {
                if (!everyAxis && !(header->dwHow == DIPH_BYOFFSET && axisAt(header->dwObj) == axis)) continue;
                // The stored limits stay untouched, so GetProperty goes on reporting 0..65535 and
                // the readings keep that scale.
                if (kind_ == "fixed-range") {
                    result = DIERR_UNSUPPORTED;
                    continue;
                }
                min_[axis] = range->lMin;
                max_[axis] = range->lMax;
                result = DI_OK;
            }
            note("range how=%lu object=%lu %ld..%ld %s", header->dwHow, header->dwObj, range->lMin, range->lMax,
                 result == DI_OK ? "ok" : result == DIERR_UNSUPPORTED ? "refused" : "notfound");
            return result;
        }
        if (&property == &DIPROP_AUTOCENTER) {
            const auto* value = reinterpret_cast<const DIPROPDWORD*>(header);
            note("autocenter %lu unsupported", value->dwData);
            return DIERR_UNSUPPORTED;
        }
        // The property's address is its DIPROP number, so the pointer in the log tells which
        // property was asked for.
        note("property %p unsupported", static_cast<const void*>(&property));
        return DIERR_UNSUPPORTED;
    }

    HRESULT STDMETHODCALLTYPE Acquire() override {
        // Without an accepted data format the call fails before the note, so an acquire line in
        // the log means that a format was in place.
        if (!formatSet_) return DIERR_INVALIDPARAM;
        note("acquire");
        // Acquiring twice is logged again but changes nothing. S_FALSE is a success code, so
        // callers that test with SUCCEEDED carry on.
        if (acquired_) return S_FALSE;
        acquired_ = true;
        return DI_OK;
    }
    HRESULT STDMETHODCALLTYPE Unacquire() override {
        note("unacquire");
        if (!acquired_) return DI_NOEFFECT;
        acquired_ = false;
        return DI_OK;
    }

    HRESULT STDMETHODCALLTYPE GetDeviceState(DWORD size, LPVOID data) override {
        if (!acquired_) return DIERR_NOTACQUIRED;
        // Checked after the acquired state, so this device can be opened, set up and acquired like
        // the others and fails only when it is read. Acquiring it again doesn't help.
        if (kind_ == "unreadable") return DIERR_INPUTLOST;
        if (size != sizeof(DIJOYSTATE) || !data) return DIERR_INVALIDPARAM;
        const std::size_t last = sizeof kPadScript / sizeof kPadScript[0] - 1;
        // With eight steps last is 7: reads 0 to 6 walk through the script, and read 7 and later
        // ones stay on the final step. Failed reads return earlier and use up no step, and
        // Unacquire doesn't rewind the script.
        const Step& step = kPadScript[reads_ < last ? reads_ : last];
        ++reads_;
        DIJOYSTATE state{};
        state.lX = scaled(0, step.x);
        state.lY = scaled(1, step.y);
        state.rgdwPOV[0] = step.hat;
        // The unused hats must be set to centred, because the 0 left by the initialisation would
        // mean pointing up. The axes the pad lacks stay at 0.
        state.rgdwPOV[1] = state.rgdwPOV[2] = state.rgdwPOV[3] = 0xFFFFFFFF;
        // DirectInput marks a pressed button with the high bit of its byte. A mask of 1u << 3
        // therefore sets rgbButtons[3] to 0x80 and leaves the others 0.
        for (int i = 0; i < 32; ++i)
            if ((step.buttons >> i) & 1u) state.rgbButtons[i] = 0x80;
        std::memcpy(data, &state, sizeof state);
        return DI_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeviceData(DWORD, LPDIDEVICEOBJECTDATA, LPDWORD, DWORD) override { return E_NOTIMPL; }

    HRESULT STDMETHODCALLTYPE SetDataFormat(LPCDIDATAFORMAT format) override {
        if (acquired_) return DIERR_ACQUIRED;
        // The order of the tests matters: the null pointer, the structure sizes and the count of
        // 44 are checked before standardObjects walks through 44 entries of the array.
        const bool standard = format && format->dwSize == sizeof(DIDATAFORMAT) &&
                              format->dwObjSize == sizeof(DIOBJECTDATAFORMAT) && format->dwFlags == DIDF_ABSAXIS &&
                              format->dwDataSize == sizeof(DIJOYSTATE) && format->dwNumObjs == 44 &&
                              standardObjects(format->rgodf);
        // Logged before the refusal, so in the format-fails case the log still shows whether the
        // engine passed the standard format.
        note("format size=%lu objects=%lu %s", format ? format->dwDataSize : 0ul, format ? format->dwNumObjs : 0ul,
             standard ? "standard" : "other");
        if (kind_ == "format-fails" || !standard) return DIERR_INVALIDPARAM;
        formatSet_ = true;
        return DI_OK;
    }
    HRESULT STDMETHODCALLTYPE SetEventNotification(HANDLE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD flags) override {
        // The flags are only recorded, not checked; the result depends on the window handle alone.
        note("cooperative 0x%lx window %s", flags, IsWindow(window) ? "valid" : "invalid");
        return IsWindow(window) ? DI_OK : E_HANDLE;
    }
    HRESULT STDMETHODCALLTYPE GetObjectInfo(LPDIDEVICEOBJECTINSTANCEW, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDeviceInfo(LPDIDEVICEINSTANCEW) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RunControlPanel(HWND, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Initialize(HINSTANCE, DWORD, REFGUID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateEffect(REFGUID, LPCDIEFFECT, LPDIRECTINPUTEFFECT*, LPUNKNOWN) override {
        return DIERR_UNSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE EnumEffects(LPDIENUMEFFECTSCALLBACKW, LPVOID, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetEffectInfo(LPDIEFFECTINFOW, REFGUID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetForceFeedbackState(LPDWORD) override { return DIERR_UNSUPPORTED; }
    HRESULT STDMETHODCALLTYPE SendForceFeedbackCommand(DWORD) override { return DIERR_UNSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumCreatedEffectObjects(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK, LPVOID, DWORD) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Escape(LPDIEFFESCAPE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Poll() override {
        if (!acquired_) return DIERR_NOTACQUIRED;
        // DI_NOEFFECT is a success code but differs from DI_OK, so a caller comparing with DI_OK
        // would take it for a failure. Polling neither logs nor advances the script.
        return DI_NOEFFECT;
    }
    HRESULT STDMETHODCALLTYPE SendDeviceData(DWORD, LPCDIDEVICEOBJECTDATA, LPDWORD, DWORD) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE EnumEffectsInFile(LPCWSTR, LPDIENUMEFFECTSINFILECALLBACK, LPVOID, DWORD) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE WriteEffectToFile(LPCWSTR, DWORD, LPDIFILEEFFECT, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BuildActionMap(LPDIACTIONFORMATW, LPCWSTR, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetActionMap(LPDIACTIONFORMATW, LPCWSTR, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetImageInfo(LPDIDEVICEIMAGEINFOHEADERW) override { return E_NOTIMPL; }

private:
    // The pad has X and Y only.
    static int axisAt(DWORD offset) {
        // The result indexes min_ and max_: offset 0 gives 0, offset 4 gives 1, and everything
        // else gives -1.
        return offset == offsetof(DIJOYSTATE, lX) ? 0 : offset == offsetof(DIJOYSTATE, lY) ? 1 : -1;
    }

    // A range the engine never set leaves DirectInput's default, 0..65535.
    LONG scaled(int axis, float value) const {
        // Computed in double, since the difference of two LONG limits can overflow a LONG.
        const double span = static_cast<double>(max_[axis]) - min_[axis];
        // Maps -1 to the lower limit and 1 to the upper. Half left, -0.5, gives -500 in a range of
        // -1000..1000 and 16384 in the default range, rounded from 16383.75.
        return static_cast<LONG>(std::lround(min_[axis] + (value + 1.0) / 2.0 * span));
    }

    // The layout of the standard joystick record: six axes, two sliders,
    // four hats and 32 buttons at their offsets in DIJOYSTATE.
    static bool standardObjects(const DIOBJECTDATAFORMAT* objects) {
        if (!objects) return false;
        const GUID* axes[6] = {&GUID_XAxis, &GUID_YAxis, &GUID_ZAxis, &GUID_RxAxis, &GUID_RyAxis, &GUID_RzAxis};
        for (int i = 0; i < 44; ++i) {
            const DIOBJECTDATAFORMAT& object = objects[i];
            DWORD offset;
            DWORD type;
            const GUID* guid;
            // The groups follow each other without gaps: axes at 0 to 20, sliders at 24 and 28,
            // hats at 32 to 44, and buttons from 48 to 79, one byte each. That fills the 80 bytes
            // of DIJOYSTATE.
            if (i < 6) {
                offset = 4 * i, type = DIDFT_AXIS, guid = axes[i];
            } else if (i < 8) {
                offset = 24 + 4 * (i - 6), type = DIDFT_AXIS, guid = &GUID_Slider;
            } else if (i < 12) {
                offset = 32 + 4 * (i - 8), type = DIDFT_POV, guid = &GUID_POV;
            } else {
                offset = 48 + (i - 12), type = DIDFT_BUTTON, guid = nullptr;
            }
            // Extra type bits, such as the any-instance mask, are allowed, but all bits of the
            // expected kind must be present. The optional flag is required because it lets a
            // device without that object accept the format.
            if (object.dwOfs != offset || (object.dwType & type) != type || !(object.dwType & DIDFT_OPTIONAL))
                return false;
            // Axes, sliders and hats must name their GUID, compared by content, so a copy of it
            // passes too. Buttons must leave the pointer null.
            if (guid ? (!object.pguid || !IsEqualGUID(*object.pguid, *guid)) : object.pguid != nullptr) return false;
        }
        return true;
    }

    std::string kind_;
    bool formatSet_ = false;
    bool acquired_ = false;
    std::size_t reads_ = 0;
    LONG min_[2] = {0, 0};
    LONG max_[2] = {65535, 65535};
};

// Hands out the scripted controller: EnumDevices reports its instance GUID, and CreateDevice
// accepts that GUID alone. Both ask attached(), which depends on the number of searches made on
// this object.
class Input final : public ComObject<IDirectInput8W> {
public:
    explicit Input(const std::string& kind) : ComObject(IID_IDirectInput8W, "input"), kind_(kind) {}

    HRESULT STDMETHODCALLTYPE CreateDevice(REFGUID instance, LPDIRECTINPUTDEVICE8W* device, LPUNKNOWN outer) override {
        // Aggregation isn't supported, so an outer object is refused.
        if (!device || outer) return DIERR_INVALIDPARAM;
        *device = nullptr;
        // In the late case even the right GUID fails until a second search has been made.
        if (!IsEqualGUID(instance, kDeviceInstance) || !attached()) return DIERR_DEVICENOTREG;
        note("create device");
        *device = new Device(kind_);
        return DI_OK;
    }

    HRESULT STDMETHODCALLTYPE EnumDevices(DWORD type, LPDIENUMDEVICESCALLBACKW callback, LPVOID context,
                                          DWORD flags) override {
        // Counted before any check, so a search with a null callback or for another device class
        // also brings the late pad closer.
        ++searches_;
        note("enum type=%lu flags=%lu", type, flags);
        if (!callback) return DIERR_INVALIDPARAM;
        const bool gameControllers = type == DI8DEVCLASS_GAMECTRL || type == DI8DEVCLASS_ALL;
        // Finding nothing is a success without a callback, so the caller learns it only from the
        // callback not having run. attached() is true for none as well, hence the separate test.
        if (!gameControllers || !attached() || kind_ == "none") return DI_OK;
        DIDEVICEINSTANCEW instance{};
        instance.dwSize = sizeof instance;
        instance.guidInstance = kDeviceInstance;
        instance.guidProduct = kDeviceInstance;
        const bool joystick = kind_ == "unreadable";
        // The low byte holds the device type and the next byte its subtype, hence the shift by 8.
        instance.dwDevType = joystick ? (DI8DEVTYPE_JOYSTICK | (DI8DEVTYPEJOYSTICK_STANDARD << 8))
                                      : (DI8DEVTYPE_GAMEPAD | (DI8DEVTYPEGAMEPAD_STANDARD << 8));
        const wchar_t* name = joystick ? L"Stick ohne Antwort" : L"Testpad f\u00fcr Wine";
        lstrcpynW(instance.tszInstanceName, name, MAX_PATH);
        lstrcpynW(instance.tszProductName, name, MAX_PATH);
        // There is only one device to report, so the callback's wish to continue or stop makes no
        // difference.
        callback(&instance, context);
        return DI_OK;
    }

    HRESULT STDMETHODCALLTYPE GetDeviceStatus(REFGUID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RunControlPanel(HWND, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Initialize(HINSTANCE, DWORD) override { return DI_OK; }
    HRESULT STDMETHODCALLTYPE FindDevice(REFGUID, LPCWSTR, LPGUID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumDevicesBySemantics(LPCWSTR, LPDIACTIONFORMATW, LPDIENUMDEVICESBYSEMANTICSCBW,
                                                     LPVOID, DWORD) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ConfigureDevices(LPDICONFIGUREDEVICESCALLBACK, LPDICONFIGUREDEVICESPARAMSW, DWORD,
                                               LPVOID) override {
        return E_NOTIMPL;
    }

private:
    // The late pad appears from the second search on.
    bool attached() const { return kind_ != "late" || searches_ >= 2; }

    std::string kind_;
    // Counts for this object only; a further DirectInput8Create starts again at 0, and the late
    // pad is missing from its first search again.
    int searches_ = 0;
};

}  // namespace

extern "C" HRESULT WINAPI DirectInput8Create(HINSTANCE instance, DWORD version, REFIID riid, LPVOID* out,
                                             LPUNKNOWN outer) {
    // Read once per call and copied into the Input and from there into its devices, so a later
    // change of the variable doesn't affect existing objects.
    const std::string kind = scenario();
    const bool wide = IsEqualGUID(riid, IID_IDirectInput8W);
    // Logged before any check, so failing calls show up too. The module counts as the program when
    // the handle is that of the running executable.
    note("create version=0x%lx interface=%s module=%s", version, wide ? "wide" : "other",
         instance == GetModuleHandleW(nullptr) ? "program" : "other");
    if (!out) return DIERR_INVALIDPARAM;
    *out = nullptr;
    // Comes after the output pointer is cleared, so the caller sees null with this error as with
    // the ones that follow.
    if (kind == "create-fails") return DIERR_OLDDIRECTINPUTVERSION;
    if (outer) return DIERR_NOAGGREGATION;
    if (!wide) return DIERR_NOINTERFACE;
    *out = static_cast<IDirectInput8W*>(new Input(kind));
    return DI_OK;
}

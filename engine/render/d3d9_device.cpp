/*
 * Owns the Direct3D 9 library, interface and device, and runs the frame cycle, mode changes and
 * screenshots on them. params_ is the shared description of the back buffer: mode changes edit it
 * and each reset passes it on, so a failed change can be retried by a later beginFrame. A frame
 * runs from beginFrame through the draws to endFrame, with inScene_ recording whether a scene is
 * open. Device loss shows up at the start of the next frame, which either resets the device or is
 * skipped. The free functions at the end hand the device and its matrices to Direct3D drawing
 * code.
 */
#include "engine/render/d3d9_device.h"

#include <cstring>

#include "common/log.h"
#include "engine/render/bmp_writer.h"

#include <string>
#include <vector>

namespace velk {
namespace {

using Direct3DCreate9Function = IDirect3D9*(WINAPI*)(UINT);

// Gives the signed decimal form: 0x88760868, device lost, reads -2005530520.
std::string hresultText(HRESULT hr) { return std::to_string(static_cast<long>(hr)); }

}  // namespace

D3D9Device::D3D9Device(HWND window, int width, int height) {
    library_ = LoadLibraryW(L"d3d9.dll");
    if (!library_) throw std::runtime_error("d3d9.dll is missing: please install DirectX 9.0c");
    auto create = reinterpret_cast<Direct3DCreate9Function>(
        reinterpret_cast<void*>(GetProcAddress(library_, "Direct3DCreate9")));
    if (!create) {
        // The destructor does not run when a constructor throws, so each failing path from here on
        // frees the library itself.
        FreeLibrary(library_);
        throw std::runtime_error("d3d9.dll has no Direct3DCreate9: please install DirectX 9.0c");
    }
    d3d_ = ComPtr<IDirect3D9>(create(D3D_SDK_VERSION));
    if (!d3d_) {
        FreeLibrary(library_);
        throw std::runtime_error("Direct3DCreate9 failed (is DirectX 9.0c installed?)");
    }

    D3DADAPTER_IDENTIFIER9 identifier{};
    if (SUCCEEDED(d3d_->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &identifier)))
        logLine("Grafik: %s (%s)", identifier.Description, identifier.Driver);

    // A size of zero would make Direct3D take the window's client area, so at least 1 x 1 is
    // requested.
    params_.BackBufferWidth = static_cast<UINT>(width > 0 ? width : 1);
    params_.BackBufferHeight = static_cast<UINT>(height > 0 ? height : 1);
    params_.BackBufferFormat = D3DFMT_UNKNOWN;
    params_.BackBufferCount = 0;
    params_.MultiSampleType = D3DMULTISAMPLE_NONE;
    params_.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params_.hDeviceWindow = window;
    params_.Windowed = TRUE;
    params_.EnableAutoDepthStencil = TRUE;
    params_.AutoDepthStencilFormat = D3DFMT_D24S8;
    params_.Flags = 0;
    params_.FullScreen_RefreshRateInHz = 0;
    params_.PresentationInterval = D3DPRESENT_INTERVAL_ONE;

    // Without FPU_PRESERVE a 32-bit device drops the x87 unit of this thread to
    // single precision for good. The C runtime's float functions (tan, atan,
    // sin, ...) compute on that unit, so the physics would round differently
    // from a 64-bit build of the same engine, and a race would drift apart.
    const DWORD keepFpu = D3DCREATE_FPU_PRESERVE;
    HRESULT hr = d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                    D3DCREATE_HARDWARE_VERTEXPROCESSING | keepFpu, &params_, device_.put());
    if (FAILED(hr)) {
        // The second attempt asks for less: a 16-bit depth buffer and vertex processing on the
        // CPU. The format stays in params_, so later resets keep using it.
        params_.AutoDepthStencilFormat = D3DFMT_D16;
        hr = d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                D3DCREATE_SOFTWARE_VERTEXPROCESSING | keepFpu, &params_, device_.put());
    }
    if (FAILED(hr)) {
        // The interface has to go before the library: its Release is code inside d3d9.dll, and the
        // member's own destructor would run after the unload.
        d3d_.reset();
        FreeLibrary(library_);
        library_ = nullptr;
        const std::string message = "CreateDevice fehlgeschlagen, HRESULT " + hresultText(hr);
        if (hr == D3DERR_NOTAVAILABLE || hr == D3DERR_DEVICELOST) throw NoDeviceError(message);
        throw std::runtime_error(message);
    }
    logLine("D3D9-Gerät %dx%d", backBufferWidth(), backBufferHeight());
}

D3D9Device::~D3D9Device() {
    // Device, interface, library: each is released while the code it depends on is still loaded.
    device_.reset();
    d3d_.reset();
    if (library_) FreeLibrary(library_);
}

// Codes other than the two loss states count as ok here; beginFrame turns those failures into
// exceptions.
DeviceState D3D9Device::testCooperativeLevel() {
    const HRESULT hr = device_->TestCooperativeLevel();
    if (hr == D3DERR_DEVICELOST) return DeviceState::lost;
    if (hr == D3DERR_DEVICENOTRESET) return DeviceState::notReset;
    return DeviceState::ok;
}

// Needs all default-pool resources released beforehand, otherwise Direct3D refuses. Success also
// puts render states back to Direct3D's defaults, so they must be set again.
bool D3D9Device::reset() { return SUCCEEDED(device_->Reset(&params_)); }

// False means that there is no scene and nothing should be drawn. A lost device can only be waited
// for; one that is ready for a reset gets it here, with the current params_.
bool D3D9Device::beginFrame(uint32_t clearColor) {
    const HRESULT state = device_->TestCooperativeLevel();
    if (state == D3DERR_DEVICELOST) return false;
    if (state == D3DERR_DEVICENOTRESET) {
        if (!reset()) return false;
    } else if (FAILED(state)) {
        throw std::runtime_error("D3D9-Gerät unbrauchbar, HRESULT " + hresultText(state));
    }
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clearColor, 1.0f, 0);
    inScene_ = SUCCEEDED(device_->BeginScene());
    return inScene_;
}

// Sets the fixed-pipeline baseline, which a reset would otherwise have wiped. It does not switch
// on alpha testing, but prepares its comparison: alpha 64 and above passes, 63 is dropped.
void D3D9Device::setFrameDefaults() {
    IDirect3DDevice9* d = device_.get();
    d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_FOGENABLE, FALSE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    d->SetRenderState(D3DRS_AMBIENT, 0xff5a5a64);
    // Keeps scaled world matrices from changing the brightness of lit surfaces.
    d->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
    // Lighting takes its colours from the white material below instead of the vertex colours.
    d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    d->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
    d->SetRenderState(D3DRS_ALPHAREF, 64);
    d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);

    D3DMATERIAL9 material{};
    material.Diffuse = {1, 1, 1, 1};
    material.Ambient = {1, 1, 1, 1};
    d->SetMaterial(&material);

    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 0.95f, 1.0f};
    light.Direction = {-0.4f, -0.3f, -0.85f};
    d->SetLight(0, &light);
    d->LightEnable(0, TRUE);

    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
}

// The scene must be closed before Present. The result of Present is not read, since a loss is
// found by the cooperative-level test of the next beginFrame.
void D3D9Device::endFrame() {
    if (inScene_) device_->EndScene();
    inScene_ = false;
    device_->Present(nullptr, nullptr, nullptr, nullptr);
}

void D3D9Device::resize(int width, int height) {
    // Exclusive mode keeps its display mode's size, and a minimised window reports zero; both
    // leave the back buffer alone.
    if (!params_.Windowed || width <= 0 || height <= 0) return;
    params_.BackBufferWidth = static_cast<UINT>(width);
    params_.BackBufferHeight = static_cast<UINT>(height);
    // A failed reset leaves the device "not reset"; the next frame retries.
    if (!reset()) logLine("Reset nach Größenänderung fehlgeschlagen, später erneut");
}

// Works from exclusive mode too, unlike resize. After a failure params_ still describes the
// window, so a retry in beginFrame also heads there.
bool D3D9Device::goWindowed(int width, int height) {
    params_.Windowed = TRUE;
    // Direct3D may have replaced the format with the actual one, so the desktop's format is
    // requested anew.
    params_.BackBufferFormat = D3DFMT_UNKNOWN;
    params_.FullScreen_RefreshRateInHz = 0;
    params_.BackBufferWidth = static_cast<UINT>(width > 0 ? width : 1);
    params_.BackBufferHeight = static_cast<UINT>(height > 0 ? height : 1);
    const HRESULT hr = device_->Reset(&params_);
    if (FAILED(hr)) {
        logLine("Reset ins Fenster %dx%d fehlgeschlagen, HRESULT %ld", width, height, static_cast<long>(hr));
        return false;
    }
    return true;
}

bool D3D9Device::goExclusive(const DisplayMode& mode) {
    const D3DPRESENT_PARAMETERS saved = params_;
    params_.Windowed = FALSE;
    params_.BackBufferFormat = D3DFMT_X8R8G8B8;
    params_.BackBufferWidth = mode.width;
    params_.BackBufferHeight = mode.height;
    params_.FullScreen_RefreshRateInHz = mode.refresh;
    const HRESULT hr = device_->Reset(&params_);
    if (SUCCEEDED(hr)) return true;
    logLine("Vollbild %ux%u %u Hz abgelehnt, HRESULT %ld", mode.width, mode.height, mode.refresh,
            static_cast<long>(hr));
    // Goes back to the previous size, but always windowed, as the saved state may itself have been
    // exclusive. If this reset fails as well, beginFrame can repeat it.
    params_ = saved;
    params_.Windowed = TRUE;
    params_.BackBufferFormat = D3DFMT_UNKNOWN;
    params_.FullScreen_RefreshRateInHz = 0;
    device_->Reset(&params_);
    return false;
}

std::optional<DisplayMode> D3D9Device::nearestDisplayMode(int width, int height) {
    std::vector<DisplayMode> modes;
    // Lists the same format that goExclusive sets, so the chosen mode fits it.
    const UINT count = d3d_->GetAdapterModeCount(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8);
    for (UINT i = 0; i < count; ++i) {
        D3DDISPLAYMODE mode{};
        if (SUCCEEDED(d3d_->EnumAdapterModes(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8, i, &mode)))
            modes.push_back({mode.Width, mode.Height, mode.RefreshRate});
    }
    // The qualifier is needed: inside the class the plain name finds this method, not the free
    // function.
    return velk::nearestDisplayMode(modes, width, height);
}

// Must come before endFrame, because the discard swap effect leaves the back buffer undefined
// after Present. inScene_ stays unchanged while the scene is briefly closed, so it tells whether
// to reopen it.
bool D3D9Device::saveBackBuffer(const std::string& path) {
    // Copies out of the back buffer happen outside a scene.
    if (inScene_) device_->EndScene();
    const bool saved = copyBackBufferTo(path);
    if (inScene_) device_->BeginScene();
    return saved;
}

bool D3D9Device::copyBackBufferTo(const std::string& path) {
    ComPtr<IDirect3DSurface9> back;
    if (FAILED(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.put()))) return false;
    D3DSURFACE_DESC desc{};
    if (FAILED(back->GetDesc(&desc))) return false;
    // Both formats store B, G, R and a fourth byte, the layout encodeBmp24 reads; others are
    // refused.
    if (desc.Format != D3DFMT_X8R8G8B8 && desc.Format != D3DFMT_A8R8G8B8) return false;
    ComPtr<IDirect3DSurface9> copy;
    // GetRenderTargetData copies only into system memory of the same size and format, and that
    // copy can then be locked.
    if (FAILED(device_->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                    copy.put(), nullptr)))
        return false;
    if (FAILED(device_->GetRenderTargetData(back.get(), copy.get()))) return false;
    D3DLOCKED_RECT locked{};
    if (FAILED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return false;
    const std::vector<uint8_t> bytes = encodeBmp24(static_cast<const uint8_t*>(locked.pBits),
                                                   static_cast<int>(desc.Width), static_cast<int>(desc.Height),
                                                   locked.Pitch);
    copy->UnlockRect();
    return writeBytesToFile(path, bytes);
}

IDirect3DDevice9* direct3dOf(GraphicsDevice& device) {
    auto* d3d = dynamic_cast<D3D9Device*>(&device);
    if (!d3d) throw std::logic_error("this mode draws with the Direct3D 9 device");
    return d3d->device();
}

// Copies the 16 floats in their order, without transposing.
D3DMATRIX toD3D(const Mat4& m) {
    D3DMATRIX d;
    static_assert(sizeof d == sizeof m.m);
    std::memcpy(&d, m.m.data(), sizeof d);
    return d;
}

void setViewProjection(IDirect3DDevice9* device, const Mat4& view, const Mat4& projection) {
    const D3DMATRIX v = toD3D(view), p = toD3D(projection);
    device->SetTransform(D3DTS_VIEW, &v);
    device->SetTransform(D3DTS_PROJECTION, &p);
}

}  // namespace velk

#pragma once
// The one Direct3D 9 device of the engine. d3d9.dll is loaded at run time so
// that a missing DirectX ends in a clear message instead of a loader error.
#include "engine/render/com_ptr.h"
#include "engine/render/graphics_device.h"
#include "engine/world/mat4.h"

#include <d3d9.h>

#include <stdexcept>

namespace velk {

// Device creation failed because no device can be had now (lost, not
// available): the caller may report it differently from a plain failure.
class NoDeviceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class D3D9Device final : public GraphicsDevice {
public:
    D3D9Device(HWND window, int width, int height);
    ~D3D9Device() override;
    D3D9Device(const D3D9Device&) = delete;
    D3D9Device& operator=(const D3D9Device&) = delete;

    DeviceState testCooperativeLevel() override;
    bool beginFrame(uint32_t clearColor) override;
    void setFrameDefaults() override;
    void endFrame() override;
    void resize(int width, int height) override;
    bool goWindowed(int width, int height) override;
    bool goExclusive(const DisplayMode& mode) override;
    std::optional<DisplayMode> nearestDisplayMode(int width, int height) override;
    int backBufferWidth() const override { return static_cast<int>(params_.BackBufferWidth); }
    int backBufferHeight() const override { return static_cast<int>(params_.BackBufferHeight); }
    bool saveBackBuffer(const std::string& path) override;

    IDirect3DDevice9* device() const { return device_.get(); }

private:
    bool reset();
    bool copyBackBufferTo(const std::string& path);

    HMODULE library_ = nullptr;
    ComPtr<IDirect3D9> d3d_;
    ComPtr<IDirect3DDevice9> device_;
    D3DPRESENT_PARAMETERS params_{};
    bool inScene_ = false;
};

// The engine's Direct3D 9 device behind a `GraphicsDevice`; a logic error
// when the device is another kind (the modes that draw with Direct3D need it).
IDirect3DDevice9* direct3dOf(GraphicsDevice& device);

// A row-vector matrix as Direct3D takes it.
D3DMATRIX toD3D(const Mat4& m);
// The fixed pipeline's view and projection transforms.
void setViewProjection(IDirect3DDevice9* device, const Mat4& view, const Mat4& projection);

}  // namespace velk

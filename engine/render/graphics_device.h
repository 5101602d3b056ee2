#pragma once
// What the main loop needs of the Direct3D device holder; the device layer
// implements it and tests use a recording fake.
#include <cstdint>
#include <string>

namespace velk {

enum class DeviceState {
    ok,
    lost,      // cannot draw now, nothing to do but wait
    notReset,  // can be reset now: default-pool resources must go first
};

class GraphicsDevice {
public:
    virtual ~GraphicsDevice() = default;
    virtual DeviceState testCooperativeLevel() = 0;
    // False means no frame now; the caller waits a moment and tries again.
    virtual bool beginFrame(uint32_t clearColor) = 0;
    // The default 3D state every frame starts from.
    virtual void setFrameDefaults() = 0;
    virtual void endFrame() = 0;
    virtual void resize(int width, int height) = 0;
    // Screenshot of the back buffer; true only when every byte was written.
    virtual bool saveBackBuffer(const std::string& path) = 0;
};

}  // namespace velk

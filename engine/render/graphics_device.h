#pragma once
// The Direct3D device holder as the loop and the display settings see it; the
// Direct3D 9 layer implements it and tests use a recording fake.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace velk {

enum class DeviceState {
    ok,
    lost,      // cannot draw now, nothing to do but wait
    notReset,  // can be reset now: default-pool resources must go first
};

struct DisplayMode {
    uint32_t width = 0, height = 0, refresh = 0;
    bool operator==(const DisplayMode&) const = default;
};

// The mode with the least |dw| + |dh|; on a tie the strictly higher refresh
// rate wins, so the first listed stays on a full tie.
std::optional<DisplayMode> nearestDisplayMode(std::span<const DisplayMode> modes, int width, int height);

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
    virtual bool goWindowed(int width, int height) = 0;
    virtual bool goExclusive(const DisplayMode& mode) = 0;
    virtual std::optional<DisplayMode> nearestDisplayMode(int width, int height) = 0;
    virtual int backBufferWidth() const = 0;
    virtual int backBufferHeight() const = 0;
    // Screenshot of the back buffer; true only when every byte was written.
    virtual bool saveBackBuffer(const std::string& path) = 0;
};

}  // namespace velk

#pragma once
// What the main loop needs of the engine's one window. The Win32 window
// implements it; tests use a fake.

namespace velk {

class GameWindow {
public:
    virtual ~GameWindow() = default;
    // Dispatches waiting messages without blocking; false once the window was
    // closed.
    virtual bool pump() = 0;
    // Alt+Enter, read and cleared.
    virtual bool takeToggle() = 0;
    // A new client size since the last call, read and cleared.
    virtual bool takeResized() = 0;
    virtual int clientWidth() const = 0;
    virtual int clientHeight() const = 0;
    virtual void setCaptureWanted(bool wanted) = 0;
};

}  // namespace velk

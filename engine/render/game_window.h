#pragma once
// The engine's one window as the loop, the display settings and the modes see
// it. The key and click records are plain state kept here; the Win32 window
// fills them from its messages and tests drive them directly.
#include <array>
#include <string>
#include <utility>

namespace velk {

class GameWindow {
public:
    virtual ~GameWindow() = default;

    // Dispatches waiting messages without blocking; false once the window was
    // closed.
    virtual bool pump() = 0;
    virtual int clientWidth() const = 0;
    virtual int clientHeight() const = 0;
    virtual void setCaptureWanted(bool wanted) = 0;
    virtual void applyWindowed(int clientWidth, int clientHeight) = 0;
    virtual void applyBorderless() = 0;
    virtual void applyExclusive(int width, int height) = 0;
    // Size of the monitor that holds most of the window.
    virtual std::pair<int, int> monitorSize() const = 0;
    // Minimized and not running in the background.
    virtual bool isMinimized() const = 0;

    bool takeToggle() { return std::exchange(toggleRequested, false); }
    bool takeResized() { return std::exchange(resized, false); }

    // A key went up: a press that began after the last resetClicks counts as
    // a click; one that was already held then does not.
    void keyUp(int key);
    void resetClicks();
    bool takeClick(int key);
    void addTypedCharacter(char32_t c);
    std::u32string takeTypedText() { return std::exchange(typedText, {}); }
    bool isDown(int key) const { return key >= 0 && key < 256 && down[static_cast<size_t>(key)]; }

    std::array<bool, 256> down{};
    std::array<bool, 256> clicked{};
    std::array<bool, 256> heldAtReset{};
    std::u32string typedText;
    bool escapeCloses = true;
    bool toggleRequested = false;
    bool resized = false;

    static constexpr size_t kTypedTextLimit = 64;
};

}  // namespace velk

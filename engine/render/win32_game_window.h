#pragma once
// The engine's top-level Win32 window.
#include "engine/render/game_window.h"

#include <windows.h>

#include <array>
#include <string>

namespace velk {

class Win32GameWindow final : public GameWindow {
public:
    // Throws "CreateWindowEx fehlgeschlagen" when the window cannot be made.
    Win32GameWindow(const std::string& title, int clientWidth, int clientHeight, bool show, bool background);
    ~Win32GameWindow() override;

    bool pump() override;
    bool takeToggle() override;
    bool takeResized() override;
    int clientWidth() const override { return width_; }
    int clientHeight() const override { return height_; }
    void setCaptureWanted(bool wanted) override { captureWanted_ = wanted; }

    HWND handle() const { return handle_; }
    bool isDown(int key) const { return key > 0 && key < 256 && down_[static_cast<size_t>(key)]; }

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void readClientSize();

    HWND handle_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    bool resized_ = false;
    bool closed_ = false;
    bool toggleRequested_ = false;
    bool captureWanted_ = false;
    std::array<bool, 256> down_{};
};

}  // namespace velk

#pragma once
// The engine's top-level Win32 window.
#include "engine/render/game_window.h"

#include <windows.h>

#include <string>

namespace velk {

class Win32GameWindow final : public GameWindow {
public:
    // Throws "CreateWindowEx fehlgeschlagen" when the window cannot be made.
    Win32GameWindow(const std::string& title, int clientWidth, int clientHeight, bool show, bool background);
    ~Win32GameWindow() override;
    Win32GameWindow(const Win32GameWindow&) = delete;
    Win32GameWindow& operator=(const Win32GameWindow&) = delete;

    bool pump() override;
    int clientWidth() const override { return width_; }
    int clientHeight() const override { return height_; }
    void setCaptureWanted(bool wanted) override;
    void applyWindowed(int clientWidth, int clientHeight) override;
    void applyBorderless() override;
    void applyExclusive(int width, int height) override;
    std::pair<int, int> monitorSize() const override;
    bool isMinimized() const override;

    HWND handle() const { return handle_; }
    void setTitle(const std::string& title);

    // The frame (outer minus client size) of a window of the overlapped style.
    static std::pair<int, int> overlappedFrameSize();
    // The desktop's work area, 1024 x 768 when the system cannot say.
    static std::pair<int, int> workAreaSize();

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void restyle(DWORD style, RECT outer);
    void readClientSize();
    void updateCapture();

    HWND handle_ = nullptr;
    bool background_ = false;
    int width_ = 0;
    int height_ = 0;
    bool closed_ = false;
    bool captureWanted_ = false;
    bool captured_ = false;
    bool inSizeMove_ = false;
};

}  // namespace velk

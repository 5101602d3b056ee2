#include "engine/render/win32_game_window.h"

#include "common/wide_text.h"

#include <stdexcept>
#include <utility>

namespace velk {
namespace {

constexpr wchar_t kClassName[] = L"velk_window";

bool registerClass(HINSTANCE instance) {
    static bool registered = false;
    if (registered) return true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = DefWindowProcW;  // replaced per window once it exists
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kClassName;
    registered = RegisterClassExW(&wc) != 0;
    return registered;
}

}  // namespace

Win32GameWindow::Win32GameWindow(const std::string& title, int clientWidth, int clientHeight, bool show,
                                 bool background) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    registerClass(instance);
    RECT outer{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, FALSE, 0);
    handle_ = CreateWindowExW(0, kClassName, toWide(title).c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                              CW_USEDEFAULT, outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                              instance, nullptr);
    if (!handle_) throw std::runtime_error("CreateWindowEx fehlgeschlagen");
    SetWindowLongPtrW(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Win32GameWindow::windowProc));
    if (show) {
        ShowWindow(handle_, background ? SW_SHOWMINNOACTIVE : SW_SHOW);
        UpdateWindow(handle_);
    }
    readClientSize();
    resized_ = false;
}

Win32GameWindow::~Win32GameWindow() {
    if (handle_) {
        SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
        DestroyWindow(handle_);
    }
}

void Win32GameWindow::readClientSize() {
    RECT client{};
    if (!GetClientRect(handle_, &client)) return;
    const int w = client.right - client.left, h = client.bottom - client.top;
    if (w <= 0 || h <= 0) return;
    if (w != width_ || h != height_) resized_ = true;
    width_ = w;
    height_ = h;
}

bool Win32GameWindow::pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            closed_ = true;
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return !closed_;
}

bool Win32GameWindow::takeToggle() { return std::exchange(toggleRequested_, false); }
bool Win32GameWindow::takeResized() { return std::exchange(resized_, false); }

LRESULT CALLBACK Win32GameWindow::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Win32GameWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    return self->handle(window, message, wParam, lParam);
}

LRESULT Win32GameWindow::handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Virtual-key codes fit a byte; anything larger is not a key we track.
    const bool keyInRange = wParam < down_.size();
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        handle_ = nullptr;
        closed_ = true;
        PostQuitMessage(0);
        return 0;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED && LOWORD(lParam) > 0 && HIWORD(lParam) > 0) readClientSize();
        return 0;
    case WM_KILLFOCUS:
        down_.fill(false);
        break;
    case WM_KEYDOWN:
        if (keyInRange) down_[wParam] = true;
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_RETURN && (HIWORD(lParam) & KF_ALTDOWN)) {
            if (!(HIWORD(lParam) & KF_REPEAT)) toggleRequested_ = true;
            return 0;
        }
        if (wParam == VK_F4) break;
        if (keyInRange) down_[wParam] = true;
        return 0;
    case WM_SYSCHAR:
        if (wParam == VK_RETURN) return 0;  // no beep for Alt+Enter
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (keyInRange) down_[wParam] = false;
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace velk

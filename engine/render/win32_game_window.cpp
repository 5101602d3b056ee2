/*
 * Creates the engine's top-level window, feeds its messages into input and size state, and
 * switches it between windowed, borderless and exclusive layouts. The pump dispatches messages to
 * a static procedure, which finds the object through the window's user data and passes them to its
 * member handler. The layouts share one step that sets style and rectangle and then brings the
 * stored client size up to date. Cursor confinement depends on several flags at once, so the
 * handlers that affect it evaluate the whole condition again. Once the window is destroyed, the
 * handle is null and the pump keeps returning false.
 */
#include "engine/render/win32_game_window.h"

#include "common/wide_text.h"

#include <stdexcept>

namespace velk {
namespace {

constexpr wchar_t kClassName[] = L"velk_window";

// Runs before the first window is created, because the DPI mode has to be settled by then. The
// function is looked up at run time, so a user32.dll without it just leaves the default mode in
// force.
void declareDpiAware() {
    static bool done = false;
    if (done) return;
    done = true;
    if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
        using SetAware = BOOL(WINAPI*)();
        if (auto set = reinterpret_cast<SetAware>(reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDPIAware"))))
            set();
    }
}

void registerClass(HINSTANCE instance) {
    static bool registered = false;
    if (registered) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = DefWindowProcW;  // each window installs its own procedure once it exists
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kClassName;
    // Set only on success, so the next window tries a failed registration again.
    registered = RegisterClassExW(&wc) != 0;
}

// Picks the nearest monitor, so a window lying off every screen still gets one. On failure the
// outputs stay untouched, which lets callers fill in defaults beforehand.
bool monitorRects(HWND window, RECT& monitor, RECT& work) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info)) return false;
    monitor = info.rcMonitor;
    work = info.rcWork;
    return true;
}

}  // namespace

// Grows a 100 x 100 client area by the frame and takes the 100 off again: an outer size of 116 x
// 139 gives 16 x 39.
std::pair<int, int> Win32GameWindow::overlappedFrameSize() {
    RECT r{0, 0, 100, 100};
    AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
    return {(r.right - r.left) - 100, (r.bottom - r.top) - 100};
}

std::pair<int, int> Win32GameWindow::workAreaSize() {
    RECT work{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return {1024, 768};
    return {work.right - work.left, work.bottom - work.top};
}

Win32GameWindow::Win32GameWindow(const std::string& title, int clientWidth, int clientHeight, bool show,
                                 bool background)
    : background_(background) {
    declareDpiAware();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    registerClass(instance);
    // The requested size is that of the client area, while CreateWindowExW takes the outer size,
    // so the frame is added first.
    RECT outer{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, FALSE, 0);
    handle_ = CreateWindowExW(0, kClassName, toWide(title).c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                              CW_USEDEFAULT, outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                              instance, nullptr);
    if (!handle_) throw std::runtime_error("CreateWindowEx fehlgeschlagen");
    // Stored before the procedure is swapped, so the first message the new procedure gets already
    // finds its object. Messages sent during creation went to DefWindowProcW, which is why the
    // client size is read explicitly below.
    SetWindowLongPtrW(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Win32GameWindow::windowProc));
    if (show) {
        ShowWindow(handle_, background ? SW_SHOWMINNOACTIVE : SW_SHOW);
        UpdateWindow(handle_);
    }
    if (background) {
        // A minimized window reports no client area: take the requested one.
        width_ = clientWidth;
        height_ = clientHeight;
    }
    readClientSize();
    // Reading the first size has set the flag; creation does not count as a resize.
    resized = false;
}

Win32GameWindow::~Win32GameWindow() {
    if (captured_) ClipCursor(nullptr);
    if (handle_) {
        // Detaches the object first, so the WM_DESTROY sent by DestroyWindow gets default handling
        // and posts no WM_QUIT. A quit message left in the thread's queue would close the next
        // window at its first pump.
        SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
        DestroyWindow(handle_);
    }
}

void Win32GameWindow::setTitle(const std::string& title) {
    if (handle_) SetWindowTextW(handle_, toWide(title).c_str());
}

void Win32GameWindow::readClientSize() {
    RECT client{};
    if (!handle_ || !GetClientRect(handle_, &client)) return;
    const int w = client.right - client.left, h = client.bottom - client.top;
    // A minimized window has an empty client area; the last real size is kept, so the stored size
    // does not drop to zero.
    if (w <= 0 || h <= 0) return;
    if (w != width_ || h != height_) resized = true;
    width_ = w;
    height_ = h;
}

bool Win32GameWindow::pump() {
    MSG message;
    // Drains the queue without waiting. The null window filter also lets through WM_QUIT, which
    // belongs to the thread and not to a window.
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

// A background window may sit minimized as its normal state, so that does not count here.
bool Win32GameWindow::isMinimized() const { return !background_ && handle_ && IsIconic(handle_); }

std::pair<int, int> Win32GameWindow::monitorSize() const {
    RECT monitor, work;
    if (!monitorRects(handle_, monitor, work))
        return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return {monitor.right - monitor.left, monitor.bottom - monitor.top};
}

// Takes the outer rectangle, frame included. Writing the style replaces all its bits, so
// WS_VISIBLE is carried over in both branches; otherwise the style would mark a shown window as
// hidden.
void Win32GameWindow::restyle(DWORD style, RECT outer) {
    if (!handle_) return;
    const bool minimized = IsIconic(handle_) != 0;
    if (background_ && minimized) {
        // Stays minimized without activation: only the restore rectangle moves.
        SetWindowLongPtrW(handle_, GWL_STYLE, static_cast<LONG_PTR>(style | WS_MINIMIZE | (GetWindowLongPtrW(handle_, GWL_STYLE) & WS_VISIBLE)));
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        GetWindowPlacement(handle_, &placement);
        placement.rcNormalPosition = outer;
        placement.showCmd = SW_SHOWMINNOACTIVE;
        SetWindowPlacement(handle_, &placement);
        // There is no client area to read while minimized, so the size is computed: the frame
        // around an empty rectangle is subtracted from the outer one. WS_POPUP has no frame, so
        // 1280 x 720 outside is 1280 x 720 inside.
        RECT frame{0, 0, 0, 0};
        AdjustWindowRectEx(&frame, style, FALSE, 0);
        const int w = (outer.right - outer.left) - (frame.right - frame.left);
        const int h = (outer.bottom - outer.top) - (frame.bottom - frame.top);
        if (w > 0 && h > 0) {
            if (w != width_ || h != height_) resized = true;
            width_ = w;
            height_ = h;
        }
        return;
    }
    // Restored first, since a minimized window would give no client size at the end.
    if (minimized) ShowWindow(handle_, SW_RESTORE);
    const LONG_PTR visible = GetWindowLongPtrW(handle_, GWL_STYLE) & WS_VISIBLE;
    SetWindowLongPtrW(handle_, GWL_STYLE, static_cast<LONG_PTR>(style) | visible);
    // SWP_FRAMECHANGED makes the system apply the style just written; without it the old frame
    // would stay. HWND_NOTOPMOST also ends a topmost state.
    SetWindowPos(handle_, background_ ? HWND_BOTTOM : HWND_NOTOPMOST, outer.left, outer.top, outer.right - outer.left,
                 outer.bottom - outer.top, SWP_FRAMECHANGED | SWP_NOACTIVATE);
    readClientSize();
}

// Centres the window in the work area, or pins it to the left or top edge on an axis where it does
// not fit. With a work area of 1920 x 1040 at the origin and an outer size of 1296 x 759, x is 312
// and y is 140.
void Win32GameWindow::applyWindowed(int clientWidth, int clientHeight) {
    RECT outer{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, FALSE, 0);
    const int w = outer.right - outer.left, h = outer.bottom - outer.top;
    RECT monitor{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, work = monitor;
    monitorRects(handle_, monitor, work);
    const int workW = work.right - work.left, workH = work.bottom - work.top;
    const int x = w <= workW ? work.left + (workW - w) / 2 : work.left;
    const int y = h <= workH ? work.top + (workH - h) / 2 : work.top;
    restyle(WS_OVERLAPPEDWINDOW, RECT{x, y, x + w, y + h});
}

void Win32GameWindow::applyBorderless() {
    RECT monitor{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, work = monitor;
    monitorRects(handle_, monitor, work);
    // Covers the whole monitor, taskbar included, and not just the work area.
    restyle(WS_POPUP, monitor);
}

void Win32GameWindow::applyExclusive(int width, int height) { restyle(WS_POPUP, RECT{0, 0, width, height}); }

void Win32GameWindow::setCaptureWanted(bool wanted) {
    if (wanted == captureWanted_) return;
    captureWanted_ = wanted;
    updateCapture();
}

// May run at any time and any number of times. The clip rectangle is set anew on each call,
// because moving or resizing shifts the client area, while the cursor shape changes only on the
// transitions. A clip is lifted only if this window set it.
void Win32GameWindow::updateCapture() {
    const bool capture = handle_ && captureWanted_ && !background_ && GetForegroundWindow() == handle_ &&
                         !IsIconic(handle_) && !inSizeMove_;
    if (capture) {
        RECT client{};
        GetClientRect(handle_, &client);
        POINT corners[2] = {{client.left, client.top}, {client.right, client.bottom}};
        // ClipCursor expects screen coordinates, so both client corners are mapped to the screen.
        MapWindowPoints(handle_, nullptr, corners, 2);
        RECT clip{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
        ClipCursor(&clip);
        if (!captured_) {
            captured_ = true;
            SetCursor(nullptr);
        }
    } else if (captured_) {
        captured_ = false;
        ClipCursor(nullptr);
        SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
    }
}

LRESULT CALLBACK Win32GameWindow::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Win32GameWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    return self->handle(window, message, wParam, lParam);
}

LRESULT Win32GameWindow::handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Virtual-key codes fit a byte; anything larger is not a key we track.
    const bool keyInRange = wParam < down.size();
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        if (captured_) ClipCursor(nullptr);
        captured_ = false;
        // The handle dies with the window; clearing it keeps the destructor from destroying it a
        // second time.
        handle_ = nullptr;
        closed_ = true;
        PostQuitMessage(0);
        return 0;
    case WM_SIZE:
        // Minimizing keeps the last size, but the capture is still updated below so that the
        // cursor is freed.
        if (wParam != SIZE_MINIMIZED && LOWORD(lParam) > 0 && HIWORD(lParam) > 0) {
            const int w = LOWORD(lParam), h = HIWORD(lParam);
            if (w != width_ || h != height_) resized = true;
            width_ = w;
            height_ = h;
        }
        updateCapture();
        return 0;
    case WM_KILLFOCUS:
        // Releases of keys still held will go to another window, so without this they would stay
        // down here.
        down.fill(false);
        heldAtReset.fill(false);
        updateCapture();
        break;
    case WM_MOVE:
    case WM_ACTIVATE:
        updateCapture();
        break;
    case WM_ENTERSIZEMOVE:
        // The cursor has to move freely while the user drags the window or its border.
        inSizeMove_ = true;
        updateCapture();
        break;
    case WM_EXITSIZEMOVE:
        inSizeMove_ = false;
        updateCapture();
        break;
    case WM_KEYDOWN:
        if (keyInRange) down[wParam] = true;
        if (wParam == VK_ESCAPE && escapeCloses) DestroyWindow(window);
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_RETURN && (HIWORD(lParam) & KF_ALTDOWN)) {
            // The repeat bit is set while the key is held, so one long press asks for a single
            // toggle.
            if (!(HIWORD(lParam) & KF_REPEAT)) toggleRequested = true;
            return 0;
        }
        if (wParam == VK_F4) break;  // Alt+F4 closes as everywhere
        if (keyInRange) down[wParam] = true;
        // Skipping the default handling keeps Alt and F10 from activating the window menu.
        return 0;
    case WM_SYSCHAR:
        if (wParam == VK_RETURN) return 0;  // no beep for Alt+Enter
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (keyInRange) keyUp(static_cast<int>(wParam));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        down[VK_LBUTTON] = true;
        return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        down[VK_RBUTTON] = true;
        return 0;
    case WM_LBUTTONUP:
        keyUp(VK_LBUTTON);
        return 0;
    case WM_RBUTTONUP:
        keyUp(VK_RBUTTON);
        return 0;
    case WM_CHAR:
        addTypedCharacter(static_cast<char32_t>(wParam));
        return 0;
    case WM_SETCURSOR:
        // Windows asks for the cursor as the mouse moves; default handling would bring back the
        // arrow of the window class.
        if (captured_ && LOWORD(lParam) == HTCLIENT) {
            SetCursor(nullptr);
            return TRUE;
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace velk

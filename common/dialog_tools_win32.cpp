/*
 * Runs a modeless dialog with its own message loop and can photograph and close it by timer.
 * runDialog puts the options into the file-wide `run`, starts the timer if there is something to
 * do unattended, and onToolTimer later takes the picture through captureClientPng and notes a
 * failure there for the return value. Because `run` is shared, a second runDialog inside the first
 * would overwrite its options and result. The remaining functions wrap single system calls and
 * keep no state.
 */
#include "common/dialog_tools.h"

#include "common/background_run.h"
#include "common/log.h"
#include "common/png_writer.h"
#include "common/wide_text.h"

#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace velk {
namespace {

struct DialogRun {
    DialogToolOptions options;
    bool shotFailed = false;
};

DialogRun run;

void onToolTimer(HWND dialog) {
    // Window timers repeat until killed; without this the picture would be taken again every 700
    // ms while the dialog stays open.
    KillTimer(dialog, kToolTimer);
    if (!run.options.shotFile.empty() && !captureClientPng(dialog, toUtf8(run.options.shotFile))) {
        logLine("Bild nicht gespeichert");
        run.shotFailed = true;
    }
    // Comes after the picture, which needs the living window. Destroying the dialog also ends the
    // loop in runDialog through its IsWindow test.
    if (run.options.quit) DestroyWindow(dialog);
}

// Copies the 32-bit top-down bitmap (blue, green, red, unused) into red, green, blue.
void copyPixels(const uint8_t* bits, int width, int height, std::vector<uint8_t>& rgb) {
    // Rows are read without a gap: at 32 bits per pixel each row already ends on the four-byte
    // boundary that bitmaps need.
    rgb.resize(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
        rgb[3 * i] = bits[4 * i + 2];
        rgb[3 * i + 1] = bits[4 * i + 1];
        rgb[3 * i + 2] = bits[4 * i];
    }
}

// Compares each pixel with the first one and stops at the first difference, so only a blank
// picture is read to its end.
bool isUniform(const std::vector<uint8_t>& rgb) {
    for (size_t i = 3; i < rgb.size(); i += 3)
        if (std::memcmp(&rgb[i], &rgb[0], 3) != 0) return false;
    return true;
}

}  // namespace

int runDialog(int templateId, DLGPROC procedure, const DialogToolOptions& options) {
    run.options = options;
    run.shotFailed = false;
    HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), nullptr, procedure, 0);
    if (!dialog) {
        logLine("Dialog %d nicht angelegt (Fehler %lu)", templateId, static_cast<unsigned long>(GetLastError()));
        return 1;
    }
    // A background run shows the dialog beneath the other windows and leaves the focus where it
    // is.
    if (isBackgroundRun())
        SetWindowPos(dialog, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    else
        ShowWindow(dialog, SW_SHOW);
    UpdateWindow(dialog);
    // The delay gives the dialog time to paint before it is photographed.
    if (!options.shotFile.empty() || options.quit) SetTimer(dialog, kToolTimer, 700, nullptr);

    MSG message;
    // IsWindow is tested before each wait, so the dialog procedure need not post a quit message.
    // GetMessageW returns 0 for a quit message and -1 for an error, and both end the loop.
    while (IsWindow(dialog) && GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Taken out before IsDialogMessageW and the dispatch, so the dialog procedure never sees
        // this timer from the loop.
        if (message.message == WM_TIMER && message.hwnd == dialog && message.wParam == kToolTimer) {
            onToolTimer(dialog);
            continue;
        }
        if (IsDialogMessageW(dialog, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return run.shotFailed ? 1 : 0;
}

bool captureClientPng(HWND dialog, const std::string& path) {
    RECT client{};
    if (!GetClientRect(dialog, &client)) return false;
    const int width = client.right - client.left, height = client.bottom - client.top;
    if (width <= 0 || height <= 0) return false;

    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!memory || !bitmap || !bits) {
        if (bitmap) DeleteObject(bitmap);
        if (memory) DeleteDC(memory);
        return false;
    }
    // The old bitmap is kept because ours can only be deleted once it is no longer selected into
    // the device context.
    HGDIOBJ old = SelectObject(memory, bitmap);

    std::vector<uint8_t> rgb;
    bool taken = PrintWindow(dialog, memory, PW_CLIENTONLY) != 0;
    // GDI may batch its drawing; the flush makes sure it has reached `bits` before they are read
    // directly.
    GdiFlush();
    if (taken) copyPixels(static_cast<const uint8_t*>(bits), width, height, rgb);
    // Some systems (Wine among them) print a dialog's client area as one blank
    // colour; the pixels the dialog shows then come from its own device context.
    if (!taken || isUniform(rgb)) {
        HDC window = GetDC(dialog);
        // Overwrites the same bitmap. If this copy fails too, the function returns false, even
        // when the first attempt gave a one-coloured picture.
        taken = window && BitBlt(memory, 0, 0, width, height, window, 0, 0, SRCCOPY) != 0;
        if (window) ReleaseDC(dialog, window);
        GdiFlush();
        if (taken) copyPixels(static_cast<const uint8_t*>(bits), width, height, rgb);
    }

    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    return taken && writePng(path, static_cast<uint32_t>(width), static_cast<uint32_t>(height), rgb);
}

void setDialogIcons(HWND dialog) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    auto load = [&](int sizeX, int sizeY) {
        // LR_SHARED leaves the icon to the system, so it must not be destroyed here.
        return reinterpret_cast<LPARAM>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(sizeX),
                                                   GetSystemMetrics(sizeY), LR_SHARED));
    };
    SendMessageW(dialog, WM_SETICON, ICON_SMALL, load(SM_CXSMICON, SM_CYSMICON));
    SendMessageW(dialog, WM_SETICON, ICON_BIG, load(SM_CXICON, SM_CYICON));
}

bool chooseFolder(HWND owner, const std::wstring& title, std::wstring& out) {
    BROWSEINFOW browse{};
    browse.hwndOwner = owner;
    browse.lpszTitle = title.c_str();
    // The new dialog style needs COM initialised on the calling thread, which this function does
    // not do itself.
    browse.ulFlags = BIF_NEWDIALOGSTYLE | BIF_RETURNONLYFSDIRS;
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&browse);
    if (!chosen) return false;
    wchar_t path[MAX_PATH + 1] = {};
    const bool ok = SHGetPathFromIDListW(chosen, path) != 0;
    // The shell allocates the item list and the caller has to free it, whether or not it could be
    // turned into a path.
    CoTaskMemFree(chosen);
    if (ok) out = path;
    return ok;
}

std::vector<std::wstring> commandLineArguments() {
    std::vector<std::wstring> arguments;
    int count = 0;
    // The array and its strings are one block, so a single LocalFree releases them after copying.
    // On failure the result is an empty list, without even the program name.
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i) arguments.emplace_back(wide[i]);
        LocalFree(wide);
    }
    return arguments;
}

}  // namespace velk

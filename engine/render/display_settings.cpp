/*
 * Keeps the wanted window kind and size beside the kind really in force, and moves window and
 * device between windowed, borderless and exclusive display. Starting, toggling and pending
 * changes go through apply, which records the outcome in current_. New settings are only stored
 * and flagged, so applyPending has to run afterwards before they show. Toggling, new settings and
 * exit write the display fields to the ini file; in the background the window stays windowed and
 * nothing is written.
 */
#include "engine/render/display_settings.h"

#include "common/log.h"
#include "engine/render/game_window.h"
#include "engine/render/graphics_device.h"

namespace velk {
namespace {

constexpr int kWindowed = static_cast<int>(WindowMode::windowed);
constexpr int kBorderless = static_cast<int>(WindowMode::borderless);
constexpr int kExclusive = static_cast<int>(WindowMode::exclusive);

}  // namespace

DisplaySettings::DisplaySettings(const Settings& settings, bool background, std::string iniPath,
                                 std::pair<int, int> defaultSize)
    : configured_(settings.windowMode),
      fullscreenKind_(settings.fullscreenKind),
      width_(settings.width > 0 ? settings.width : defaultSize.first),
      height_(settings.height > 0 ? settings.height : defaultSize.second),
      integer_(settings.integer),
      blur_(settings.blurBorders),
      skipIntro_(settings.skipIntro),
      originalTraffic_(settings.originalTraffic),
      background_(background),
      iniPath_(std::move(iniPath)) {
    // If either side is still not positive after the default, both are replaced, so a width of 800
    // without a usable height gives the picture size and not a mix of the two.
    if (width_ <= 0 || height_ <= 0) {
        width_ = kPictureWidth;
        height_ = kPictureHeight;
    }
}

void DisplaySettings::apply(int target, GameWindow& window, GraphicsDevice& device) {
    // The device leaves exclusive mode before the window changes style and size. The later
    // goWindowed call passes the client size the window has after that change.
    if (current_ == kExclusive && target != kExclusive) device.goWindowed(window.clientWidth(), window.clientHeight());

    if (target == kExclusive) {
        const auto [monitorWidth, monitorHeight] = window.monitorSize();
        // Two things can fail here: finding a mode, or the device entering it after the window was
        // already resized. Both fall through to the borderless branch, which sets the window up
        // again.
        if (auto mode = device.nearestDisplayMode(monitorWidth, monitorHeight)) {
            window.applyExclusive(static_cast<int>(mode->width), static_cast<int>(mode->height));
            if (device.goExclusive(*mode)) {
                window.takeResized();
                current_ = kExclusive;
                logLine("Anzeige: exklusiv %ux%u %u Hz", mode->width, mode->height, mode->refresh);
                return;
            }
        }
        logLine("Anzeige: exklusives Vollbild geht nicht, randlos");
        target = kBorderless;
    }

    if (target == kBorderless)
        window.applyBorderless();
    else
        window.applyWindowed(width_, height_);
    device.goWindowed(window.clientWidth(), window.clientHeight());
    window.takeResized();
    current_ = target;
    logLine("Anzeige: %s, Bildpuffer %dx%d", windowModeName(current_), device.backBufferWidth(),
            device.backBufferHeight());
}

void DisplaySettings::start(GameWindow& window, GraphicsDevice& device) {
    current_ = kWindowed;
    if (background_) configured_ = kWindowed;
    // A fallback inside apply changes current_ alone: configured_ stays exclusive until a toggle,
    // new settings or exit replaces it.
    if (configured_ != kWindowed) apply(configured_, window, device);
    logLine("Anzeige: %s, Fenster %dx%d, Bildpuffer %dx%d, Oberfläche %s, Ränder %s", windowModeName(current_),
            width_, height_, device.backBufferWidth(), device.backBufferHeight(), integer_ ? "ganzzahlig" : "frei",
            blur_ ? "unscharf" : "schwarz");
}

void DisplaySettings::toggle(GameWindow& window, GraphicsDevice& device) {
    if (background_) return;
    int target = kWindowed;
    // The client size is saved before leaving windowed mode, because apply hands width_ and
    // height_ back to the window on return. From either fullscreen kind the target stays windowed.
    if (current_ == kWindowed) {
        width_ = window.clientWidth();
        height_ = window.clientHeight();
        target = fullscreenKind_;
    }
    apply(target, window, device);
    // Adopts what apply achieved, so a toggle to exclusive that ended borderless is also written
    // as borderless.
    configured_ = current_;
    if (current_ == kWindowed && !window.isMinimized()) {
        width_ = window.clientWidth();
        height_ = window.clientHeight();
    }
    write();
}

void DisplaySettings::setSettings(const Settings& settings) {
    if (background_) return;
    const int width = settings.width > 0 ? settings.width : width_;
    const int height = settings.height > 0 ? settings.height : height_;
    // Compared before the members are overwritten, and with the kind in force, not the configured
    // one: choosing exclusive again after a fallback counts as a change and is retried. The flag
    // is only raised here, so a second call with equal values does not cancel a waiting change.
    if (settings.windowMode != current_ || width != width_ || height != height_) pending_ = true;
    configured_ = settings.windowMode;
    // Windowed is not accepted as the fullscreen kind, since toggle uses this value to leave
    // windowed mode.
    if (settings.fullscreenKind == kBorderless || settings.fullscreenKind == kExclusive)
        fullscreenKind_ = settings.fullscreenKind;
    width_ = width;
    height_ = height;
    integer_ = settings.integer;
    blur_ = settings.blurBorders;
    skipIntro_ = settings.skipIntro;
    originalTraffic_ = settings.originalTraffic;
    write();
}

void DisplaySettings::applyPending(GameWindow& window, GraphicsDevice& device) {
    if (!pending_) return;
    pending_ = false;
    apply(configured_, window, device);
}

void DisplaySettings::storeOnExit(GameWindow& window) {
    if (background_) return;
    // A minimised window has no client size worth restoring, so the last stored one is kept.
    if (current_ == kWindowed && !window.isMinimized()) {
        width_ = window.clientWidth();
        height_ = window.clientHeight();
    }
    configured_ = current_;  // a failed exclusive mode is stored as borderless
    write();
}

void DisplaySettings::copyDisplayFields(Settings& settings) const {
    settings.windowMode = configured_;
    settings.fullscreenKind = fullscreenKind_;
    settings.width = width_;
    settings.height = height_;
    settings.integer = integer_;
    settings.blurBorders = blur_;
    settings.skipIntro = skipIntro_;
    settings.originalTraffic = originalTraffic_;
}

RectF DisplaySettings::presentedRect(const GraphicsDevice& device) const {
    // The qualifier is needed: the bare name would find this member instead of the free function.
    return velk::presentedRect(static_cast<float>(device.backBufferWidth()),
                               static_cast<float>(device.backBufferHeight()), integer_);
}

void DisplaySettings::write() const {
    if (background_) return;
    // Read-modify-write: the launcher's or the options screen's values in the
    // file survive; only the display fields are ours.
    Settings onDisk;
    readSettings(iniPath_, onDisk);
    copyDisplayFields(onDisk);
    if (!writeSettings(iniPath_, onDisk)) logLine("Anzeige: %s nicht schreibbar", iniPath_.c_str());
}

}  // namespace velk

#pragma once
// The run-time owner of the display settings: applies the window kind to the
// window and the device, handles Alt+Enter and the options screen's changes,
// and writes the display values back to velk.ini (never in the background).
#include "common/settings.h"
#include "engine/render/presentation.h"

#include <string>
#include <utility>

namespace velk {

class GameWindow;
class GraphicsDevice;

class DisplaySettings {
public:
    // `defaultSize` stands in for a width or height the settings leave unset.
    DisplaySettings(const Settings& settings, bool background, std::string iniPath, std::pair<int, int> defaultSize);
    virtual ~DisplaySettings() = default;

    int initialWidth() const { return width_; }
    int initialHeight() const { return height_; }

    virtual void start(GameWindow& window, GraphicsDevice& device);
    virtual void toggle(GameWindow& window, GraphicsDevice& device);
    virtual void setSettings(const Settings& settings);
    virtual bool pending() const { return pending_; }
    virtual void applyPending(GameWindow& window, GraphicsDevice& device);
    virtual void storeOnExit(GameWindow& window);
    // Copies the display values in effect into the first eight fields of a
    // settings record, leaving its game options alone.
    virtual void copyDisplayFields(Settings& settings) const;

    RectF presentedRect(const GraphicsDevice& device) const;
    int currentMode() const { return current_; }
    int configuredMode() const { return configured_; }
    bool integer() const { return integer_; }
    bool blur() const { return blur_; }

private:
    void apply(int target, GameWindow& window, GraphicsDevice& device);
    void write() const;

    int configured_;
    int fullscreenKind_;
    int width_;
    int height_;
    bool integer_;
    bool blur_;
    bool skipIntro_;
    bool originalTraffic_;
    int current_ = 0;
    bool background_;
    bool pending_ = false;
    std::string iniPath_;
};

}  // namespace velk

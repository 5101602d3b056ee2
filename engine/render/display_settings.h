#pragma once
// The run-time owner of the display settings as the main loop sees it.
#include "common/settings.h"

namespace velk {

class GameWindow;
class GraphicsDevice;

class DisplaySettings {
public:
    virtual ~DisplaySettings() = default;
    virtual int initialWidth() const = 0;
    virtual int initialHeight() const = 0;
    virtual void start(GameWindow& window, GraphicsDevice& device) = 0;
    virtual void toggle(GameWindow& window, GraphicsDevice& device) = 0;
    virtual bool pending() const = 0;
    virtual void applyPending(GameWindow& window, GraphicsDevice& device) = 0;
    virtual void storeOnExit(GameWindow& window) = 0;
    // Copies the display values in effect into the first eight fields of a
    // settings record, leaving its game options alone.
    virtual void copyDisplayFields(Settings& settings) const = 0;
};

}  // namespace velk

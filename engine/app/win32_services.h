/*
 * Supplies the engine's Windows services and the factory that builds its modes, both as final
 * implementations of engine interfaces. The services object holds the factory and a monotonic
 * clock by value and hands them out by reference. Windows, devices, the audio system and the
 * career are instead created on request, and ownership passes to the caller.
 */
#pragma once
#include "engine/app/clock.h"
#include "engine/app/engine_services.h"
#include "engine/app/mode_factory.h"

namespace velk::app {

// The modes this program carries so far.
class Win32ModeFactory final : public ModeFactory {
public:
    std::unique_ptr<Mode> makeMenu(AppContext& context, const ModeRequest& request) override;
    std::unique_ptr<Mode> makeRace(AppContext& context, const ModeRequest& request) override;
    // Unlike the menu, race and movie makers, this one takes a bare track string instead of a
    // ModeRequest.
    std::unique_ptr<Mode> makeTrack(AppContext& context, const std::string& track) override;
    std::unique_ptr<Mode> makeCar(AppContext& context) override;
    std::unique_ptr<Mode> makeMovie(AppContext& context, const ModeRequest& request) override;
};

// The engine's services on Windows.
class Win32Services final : public EngineServices {
public:
    std::string programPath() override;
    std::unique_ptr<DisplaySettings> createDisplaySettings(const Settings& settings, bool background,
                                                           const std::string& iniPath) override;
    std::unique_ptr<GameWindow> createWindow(const std::string& title, int clientWidth, int clientHeight) override;
    std::unique_ptr<GraphicsDevice> createDevice(GameWindow& window, int width, int height) override;
    std::unique_ptr<audio::AudioSystem> createAudio(GameWindow& window, const RunOptions& options, bool silent,
                                                    const Settings& settings) override;
    std::unique_ptr<Career> createCareer(const RunOptions& options) override;
    // The reference points into this object, so it must not be used after the services are
    // destroyed; the same holds for clock().
    ModeFactory& modeFactory() override { return factory_; }
    Clock& clock() override { return clock_; }
    void sleep(int milliseconds) override;
    void showErrorBox(const std::string& text) override;

private:
    Win32ModeFactory factory_;
    MonotonicClock clock_;
};

}  // namespace velk::app

#pragma once
// The mode "race": builds the race world from the mode request, runs it frame
// by frame with the player's input, the camera and the log, handles pause,
// resets and the end of the race, and draws the city and the cars.
#include "engine/app/app_context.h"
#include "engine/app/mode.h"
#include "engine/data/ai_tuning.h"
#include "engine/data/track_routes.h"
#include "engine/frontend/pause_menu.h"
#include "engine/frontend/results_screens.h"
#include "engine/input/input_actions.h"
#include "engine/race/race_camera.h"
#include "engine/race/race_career.h"
#include "engine/race/race_display_d3d.h"
#include "engine/race/race_screen_d3d.h"
#include "engine/race/race_script.h"
#include "engine/race/race_setup.h"
#include "engine/race/race_sounds.h"
#include "engine/race/race_world.h"
#include "engine/race/traffic.h"
#include "engine/render/d3d9_world_device.h"
#include "engine/render/effects_frame_d3d.h"
#include "engine/render/texture_store.h"
#include "engine/render/world_assets.h"
#include "engine/render/world_renderer.h"
#include "engine/vehicle/car_catalog.h"
#include "engine/vehicle/car_visual.h"
#include "engine/world/track_collision.h"
#include "engine/world/track_world.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velk {

class RaceSession final : public app::Mode {
public:
    RaceSession(app::AppContext& context, const app::ModeRequest& request);
    ~RaceSession() override;

    const char* name() const override { return "race"; }
    void update(float dt) override;
    void draw() override;
    std::uint32_t clearColor() const override { return 0xFF000000u; }
    void releaseDeviceResources() override;
    bool capturesMouse() const override { return !paused_ && !inResults_; }

private:
    enum class Outcome { None, Menu };

    void buildWorld();
    void buildVisuals();
    void buildTraffic();
    void pause();
    void resume();
    void updatePause(float dt, bool escapePressed);
    void takeScreenKeys();
    RaceScreenData& screenData();
    void handleScript(float dt);
    void scriptedToken(const std::string& token);
    void logEvents();
    void statusLog(float dt);
    void showResults();
    void keepStatistics();
    void updateResults(float dt);
    void addCareerOpponents(RaceWorldSetup& setup);
    void leave(Outcome outcome);
    void drawEnvironment(const WorldFrameView& view);

    app::AppContext& context_;
    app::ModeRequest request_;
    RaceDescription description_;
    std::optional<CareerRace> career_;          // career stages only
    std::vector<std::int32_t> participantKeys_;  // the career key of each participant
    std::vector<std::vector<PresetPart>> opponentParts_;  // career opponents in grid order: their presets' parts
    IDirect3DDevice9* device_;

    // What the world reads; it lives as long as the world does.
    std::unique_ptr<CarCatalog> catalog_;
    std::unique_ptr<TrackCollision> collision_;
    RouteNetwork routes_;
    RacerAITuning tuning_;
    std::string trackName_;
    std::unique_ptr<RaceWorld> world_;
    std::optional<RoadNetwork> roads_;            // until the traffic takes it
    const TrafficSystem* traffic_ = nullptr;      // owned by the world; none at traffic level 0

    std::unique_ptr<TextureStore> textures_;
    std::unique_ptr<D3DTrackAssets> assets_;
    std::unique_ptr<TrackWorld> city_;
    std::unique_ptr<D3D9WorldDevice> worldDevice_;
    std::unique_ptr<WorldRenderer> renderer_;
    std::unique_ptr<EnvironmentCubeMap> environment_;
    std::unique_ptr<EffectsFrame> effects_;
    EffectsStatisticsClock effectsClock_;
    BlurParameters blur_;
    float effectsTime_ = 0;
    bool environmentFailed_ = false;
    int environmentAge_ = 0;
    std::vector<std::unique_ptr<CarVisual>> visuals_;  // per participant; none when the car could not be built
    std::map<std::pair<std::string, int>, std::unique_ptr<CarVisual>> trafficVisuals_;  // by model and skin
    std::vector<OutlineSegment> outline_;
    std::unique_ptr<RaceHud> hud_;
    std::optional<frontend::RaceStatistics> statistics_;  // drag races only
    // The pause menu and the results share the menu data, loaded when first needed.
    std::unique_ptr<RaceScreenData> screenData_;
    std::unique_ptr<frontend::PauseMenu> pauseMenu_;  // made at the first pause
    std::unique_ptr<frontend::ResultsScreens> results_;
    frontend::ScreenActions screenActions_;  // of this frame, from the keys and -keys

    std::unique_ptr<InputActions> input_;
    RaceScript script_;
    RaceCamera camera_;
    RaceSoundFeed sounds_;
    bool paused_ = false;
    bool inResults_ = false;
    bool escapeWasDown_ = false;
    bool backspaceWasDown_ = false;
    float sinceEnd_ = 0;
    float nextStatus_ = 5;
    double frameTimeSum_ = 0;
    int frames_ = 0;
    double time_ = 0;
};

}  // namespace velk

/*
 * Runs one race from a mode request, from set-up to the results. The constructor builds the world,
 * the visuals and the traffic in that order, as each step uses what the earlier ones made; after
 * that, update and draw serve the frames. update takes one of three paths, results, pause or
 * running race, and only the last steps the world, whose events then reach the log, the sounds and
 * the camera. Keys and scripted tokens meant for the screens gather in screenActions_, which the
 * open screen uses up at its next update. Car 0 is the player throughout.
 */
#include "engine/race/race_session.h"

#include "common/background_run.h"
#include "common/key_names.h"
#include "common/log.h"
#include "common/paths.h"
#include "engine/audio/audio_system.h"
#include "engine/data/car_types.h"
#include "engine/data/file_access.h"
#include "engine/data/track_list.h"
#include "engine/input/joystick_device.h"
#include "engine/race/race_log.h"
#include "engine/race/race_sounds.h"
#include "engine/race/race_outcome.h"
#include "engine/race/traffic_setup.h"
#include "engine/render/d3d9_device.h"
#include "engine/render/display_settings.h"
#include "engine/render/game_window.h"
#include "engine/render/graphics_device.h"
#include "engine/vehicle/car_assembly.h"
#include "engine/vehicle/car_viewer.h"
#include "engine/world/wall_outline_d3d.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace velk {
namespace {

constexpr unsigned kCubeMapSize = 128;
constexpr int kCubeMapRefresh = 30;  // frames between two renders of the environment
// Seconds from the player's finish, or the end of the race, to the results; the world keeps
// running meanwhile.
constexpr float kResultsDelay = 4.0f;
constexpr float kStatusInterval = 5.0f;
// Race time in seconds, 15 minutes, after which an automatic run goes to its results even if
// nobody has finished.
constexpr float kAutomaticRaceLimit = 900.0f;
constexpr float kAutomaticResultsTime = 1.5f;  // seconds each results screen shows in automatic runs
constexpr int kTrafficDetail = 0;  // the finest: the demo cars have no coarser models

// Escape has no entry: it means "back" only in the pause menu, and the code for the pause adds
// that action itself.
std::optional<MenuAction> screenActionOfKey(int key) {
    switch (key) {
    case VK_UP: return MenuAction::up;
    case VK_DOWN: return MenuAction::down;
    case VK_LEFT: return MenuAction::left;
    case VK_RIGHT: return MenuAction::right;
    case VK_RETURN: return MenuAction::accept;
    case VK_BACK: return MenuAction::back;
    default: return std::nullopt;
    }
}

// The counter sets the races of one process apart, the process id those of processes running side
// by side.
std::uint32_t nextRaceSeed() {
    static std::uint32_t counter = 0;
    return raceSeed(static_cast<std::uint32_t>(GetCurrentProcessId()), counter++);
}

// Gives the type unchanged when the race is not tuned. Drag races pass their opponents through
// here too, so they get the same tuning as the player.
VehicleParams playerParams(const RaceDescription& d, const VehicleParams& type) {
    if (!d.tuned()) return type;
    return tuneCarType(type, d.tuning(), d.handlingMode() == HandlingMode::Drift ? kDriftRaceKind : 0);
}

}  // namespace

RaceSession::RaceSession(app::AppContext& context, const app::ModeRequest& request)
    : context_(context),
      request_(request),
      description_(describeRace(request, context.options, context.settings, nextRaceSeed())),
      device_(direct3dOf(context.device)),
      script_(context.keys) {
    career_ = careerRaceOf(request, context.career);
    // The stage has to be worked in before buildWorld, which reads track, laps and opponents from
    // the description.
    if (career_) description_ = careerRaceDescription(description_, career_->stage);
    buildWorld();
    buildVisuals();
    buildTraffic();
    // Setting 2 is the bumper view and 1 the near one; any other value falls to the far view.
    camera_ = RaceCamera(collision_.get(), context_.settings.options.driveCamera == 2   ? CameraView::Bumper
                                           : context_.settings.options.driveCamera == 1 ? CameraView::Near
                                                                                         : CameraView::Far);
    // A step of 0 lets the camera take up the car's starting pose, so draw has a usable frame even
    // before the race first advances.
    camera_.update(*world_->car(0).physics, 0);

    input_ = makeDriverInput(
        context_.window, context_.settings.options.bindings,
        [this] { return openJoystickFor(context_.window); }, isBackgroundRun());
    input_->setAutomaticGearbox(!context_.settings.options.manualGearbox);

    const std::vector<std::string> lines =
        raceSetupLines(*world_, description_.kind, description_.difficulty, description_.track, trackName_,
                       static_cast<unsigned>(city_->sectionCount()), static_cast<unsigned>(collision_->polygonCount()));
    for (const std::string& line : lines) logLine("%s", line.c_str());
    hud_ = std::make_unique<RaceHud>(device_, context_.options.dataFolder, description_.kind, description_.track,
                                     world_->race().route());
    context_.audio.enterRace(raceSoundSetup(description_, catalog_->carTypes));
}

RaceSession::~RaceSession() {
    context_.audio.leaveRace();
    // Device objects go before the store and the meshes they point into.
    results_.reset();
    // The pause menu and the results were both given screenData_'s resources, so they go before
    // it.
    pauseMenu_.reset();
    screenData_.reset();
    hud_.reset();
    environment_.reset();
    visuals_.clear();
    trafficVisuals_.clear();
    // From here on the order is the reverse of buildVisuals: the renderer stands on worldDevice_,
    // the city and worldDevice_ on assets_, and assets_ on textures_.
    renderer_.reset();
    city_.reset();
    worldDevice_.reset();
    assets_.reset();
    textures_.reset();
}

// Loads the car catalog, the global bundle and the track's own bundle, then lists the cars and
// hands it all to RaceWorld. A failed load or an unknown track leaves by exception, as there is no
// race without them.
void RaceSession::buildWorld() {
    const std::string& folder = context_.options.dataFolder;
    catalog_ = std::make_unique<CarCatalog>(folder);
    const ChunkFile global = loadChunkFile(joinPath(folder, kGlobalBundlePath));
    const std::vector<TrackRecord> tracks = loadTrackList(global);
    const TrackRecord* track = findTrack(tracks, description_.track);
    if (!track)
        throw std::runtime_error("Strecke " + std::to_string(description_.track) +
                                 " fehlt in der Streckenliste (GLOBALB 0x34201)");
    trackName_ = track->name;
    tuning_ = loadRacerAITuning(global);

    const ChunkFile bundle = loadChunkFile(
        joinPath(joinPath(folder, "Tracks"), "TRACKB" + std::to_string(description_.track) + ".lzc"));
    routes_ = loadRoutes(bundle);
    collision_ = std::make_unique<TrackCollision>(bundle);

    RaceWorldSetup setup;
    setup.options.laps = description_.laps;
    setup.options.reverse = description_.reverse;
    setup.options.pointToPoint = description_.pointToPoint();
    setup.options.knockOut = description_.knockOut();
    setup.mode = description_.handlingMode();
    setup.modeLevel = description_.modeLevel();
    setup.trafficLevel = description_.trafficLevel;

    RaceCarSetup player;
    player.name = "Spieler";
    player.params = playerParams(description_, findCarType(catalog_->carTypes, description_.car));
    // The test pilot wins when both switches are set.
    player.driver = description_.testpilot   ? DriverKind::TestPilot
                    : description_.autodrive ? DriverKind::Autodrive
                                             : DriverKind::Player;
    // The player must be the first car: camera, sounds, results and the garage parts all go by
    // index 0.
    setup.cars.push_back(player);
    // Turns down car types whose geometry is not in the data folder, so no opponent is picked that
    // has no model of its own.
    const auto drivable = [this](const VehicleParams& type) {
        return catalog_->files().exists("Cars\\" + type.name + "\\GEOMETRY.BIN");
    };
    if (career_)
        addCareerOpponents(setup);
    else
        for (const VehicleParams* type :
             chooseOpponents(catalog_->carTypes, description_.opponents, setup.mode == HandlingMode::Drag, drivable)) {
        RaceCarSetup car;
        car.name = type->name;
        car.params = setup.mode == HandlingMode::Drag ? playerParams(description_, *type) : *type;
        car.driver = DriverKind::Computer;
        car.level = description_.driverLevel();
        setup.cars.push_back(car);
    }
    world_ = std::make_unique<RaceWorld>(routes_, *collision_, tuning_, std::move(setup));
    // The bundle is gone after this method, so the roads are read now. Without traffic roads_
    // stays empty, which is what makes buildTraffic return at once.
    if (description_.trafficLevel > 0) roads_ = raceRoadNetwork(bundle);
}

// Builds from the bottom up: the texture store, the track assets on it, then the world device, the
// city and the renderer, and last one visual per race car.
void RaceSession::buildVisuals() {
    const std::string& folder = context_.options.dataFolder;
    textures_ = std::make_unique<TextureStore>(device_);
    assets_ = std::make_unique<D3DTrackAssets>(device_, *textures_);
    worldDevice_ = std::make_unique<D3D9WorldDevice>(device_, *assets_);
    city_ = std::make_unique<TrackWorld>(*assets_, folder, description_.track);
    renderer_ = std::make_unique<WorldRenderer>(*worldDevice_);
    renderer_->keepTargets(true);
    uploadCatalogTextures(*textures_, *catalog_);

    for (std::size_t i = 0; i < world_->cars().size(); ++i) {
        const RaceCar& car = world_->cars()[i];
        // Only the player's car takes paint, rim and parts from the description. opponentParts_
        // leaves the player out, so car i finds its parts at i - 1; outside a career the list is
        // empty and opponents keep the default options.
        CarOptions options;
        if (i == 0) {
            options.paint = description_.paint.empty() ? kDefaultCarPaint : description_.paint;
            options.rim = description_.rim;
            for (const auto& [slot, value] : description_.carParts) options.visualParts.push_back({slot, value});
            logLine("Rennen: Spielerauto mit %u Optikteilen aus der Garage",
                    static_cast<unsigned>(description_.carParts.size()));
        } else if (i - 1 < opponentParts_.size()) {
            // A career opponent looks the way its preset fits it out.
            for (const PresetPart& part : opponentParts_[i - 1]) options.visualParts.push_back({part.slot, part.part});
        }
        try {
            visuals_.push_back(std::make_unique<CarVisual>(
                device_, *textures_, buildCarWithFallback(*catalog_, car.physics->params().name, options)));
        } catch (const std::exception& error) {
            // Even the stock car does not build: it races unseen rather than not at all.
            logLine("Rennen: %s nicht darstellbar (%s)", car.name.c_str(), error.what());
            // The empty entry keeps visuals_ in step with the world's cars, which draw pairs by
            // index; draw passes over it.
            visuals_.push_back(nullptr);
        }
    }
    // Stays empty without the option, and draw takes an empty outline as nothing to show.
    if (context_.options.walls) outline_ = collision_->wallOutline();
}

// Turns the road network read by buildWorld into a traffic system and gives it to the world. It
// needs the world for the route and the wall contacts, and the texture store for the car visuals,
// so it comes after both.
void RaceSession::buildTraffic() {
    if (!roads_) return;
    const CarFileSource& files = catalog_->files();
    std::vector<TrafficModel> models = raceTrafficModels(
        catalog_->carTypes, description_.track,
        [&files](const std::string& car) { return trafficSkinsInFolder(files, car); },
        [this](const TrafficModel& model, int skin) {
            CarOptions options;
            options.lod = kTrafficDetail;
            options.trafficSkin = skin;
            // Kept under model name and skin, the same pair draw uses to look up a traffic car's
            // visual.
            trafficVisuals_[{model.name, skin}] =
                std::make_unique<CarVisual>(device_, *textures_, buildCar(*catalog_, model.name, options));
        });
    TrafficSetup setup;
    setup.level = description_.trafficLevel;
    setup.raceSeed = description_.seed;
    setup.route = &world_->race().route();
    const RaceWorld& world = *world_;
    // The callback refers to the very world that takes over the traffic below, so it must not be
    // used apart from it.
    setup.trackContacts = [&world](CarPhysics& car) { return world.wallContacts(car); };
    auto traffic = std::make_unique<TrafficSystem>(std::move(*roads_), std::move(models), *collision_, std::move(setup));
    // The network was moved out above; the reset marks roads_ as empty, since a moved-from
    // optional still counts as filled.
    roads_.reset();
    // Taken before the move, which empties the local pointer. The world owns the traffic; traffic_
    // only looks at it and is valid as long as the world keeps it.
    traffic_ = traffic.get();
    world_->setTraffic(std::move(traffic));
}

// Loads the menu data at the first pause or at the results, whichever comes first, and both then
// share it.
RaceScreenData& RaceSession::screenData() {
    if (!screenData_) screenData_ = std::make_unique<RaceScreenData>(device_, context_.options.dataFolder);
    return *screenData_;
}

// The menu is built once and reopened at later pauses. Actions still waiting from before are
// dropped so they cannot choose in it.
void RaceSession::pause() {
    paused_ = true;
    logLine("Rennen: Pause");
    if (!pauseMenu_) pauseMenu_ = std::make_unique<frontend::PauseMenu>(screenData().resources());
    pauseMenu_->open();
    screenActions_ = {};
    // A key held when the menu opens must not choose in it.
    context_.window.resetClicks();
}

void RaceSession::resume() {
    paused_ = false;
    logLine("Rennen: weiter");
    // Keys held now must not act as fresh presses on the next frame.
    input_->update();
    input_->update();
}

// Takes three kinds of token: "pause", which toggles the pause, "key:" with a key name, and a
// plain action word. Key and word tokens act only while a screen is open; during the race they
// have no effect.
void RaceSession::scriptedToken(const std::string& token) {
    logLine("Rennen: Eingabe %s", token.c_str());
    if (token == "pause") {
        if (inResults_) return;
        if (paused_)
            resume();
        else
            pause();
        return;
    }
    // True only when the token starts with the prefix: "key:Up" gives the name "Up".
    if (token.rfind("key:", 0) == 0) {
        const int key = keyCodeForName(token.substr(4));
        if (key == 0) logLine("Rennen: unbekannte Taste '%s' in -keys", token.substr(4).c_str());
        // Escape goes on with the race, as the key itself does in the pause menu.
        if (paused_ && key == VK_ESCAPE) screenActions_.add(MenuAction::back);
        if (inResults_ || paused_)
            if (const std::optional<MenuAction> action = screenActionOfKey(key)) screenActions_.add(*action);
        return;
    }
    const std::optional<MenuAction> action = menuActionForWord(token);
    if ((inResults_ || paused_) && action) screenActions_.add(*action);
}

void RaceSession::handleScript(float dt) {
    // While the race runs the script hands out only "pause" and holds other tokens back, so they
    // are not lost on a screen that is not open yet.
    if (auto token = script_.take(dt, !paused_ && !inResults_)) scriptedToken(*token);
}

void RaceSession::update(float dt) {
    time_ += dt;
    const GameWindow& window = context_.window;
    const Binding& pauseKeys = context_.settings.options.bindings[static_cast<std::size_t>(Action::pause)];
    const bool escape = window.isDown(VK_ESCAPE) || window.isDown(pauseKeys.firstKey) ||
                        window.isDown(pauseKeys.secondKey);
    const bool backspace = window.isDown(VK_BACK);
    const bool escapePressed = escape && !escapeWasDown_, backspacePressed = backspace && !backspaceWasDown_;
    // Stored in every state, before the branches below, so the Escape press that opens the pause
    // is no fresh press for the menu on the next frame, however long it is held.
    escapeWasDown_ = escape;
    backspaceWasDown_ = backspace;

    if (inResults_) {
        updateResults(dt);
        return;
    }
    if (paused_) {
        updatePause(dt, escapePressed);
        return;
    }

    input_->update();
    if (escapePressed || input_->pressed(Action::pause)) {
        pause();
        return;
    }
    handleScript(dt);
    // A scripted "pause" may just have opened the menu; the world must not take another step
    // behind it.
    if (paused_) return;

    if (input_->pressed(Action::camera)) camera_.nextView();
    // The camera jumps only when the world accepts the request.
    if (input_->pressed(Action::reset) && world_->requestPlayerReset()) camera_.reset();
    camera_.setLookBack(input_->held(Action::lookBack));
    if (backspacePressed) {
        leave(Outcome::Menu);
        return;
    }

    // Only the world runs on the camera's time factor. Camera, display, sounds and the wait for
    // the results go by the real frame time: at a factor of 0.5, a frame of 0.02 s moves the cars
    // by 0.01 s.
    const float step = dt * camera_.timeFactor();
    world_->setPlayerControls(input_->driveControls());
    world_->update(step);
    // The impact and the events come before the camera's update, so a crash or a reset already
    // shows in this frame's view. logEvents also notes the events for the sounds taken further
    // down.
    camera_.impact(world_->playerImpact());

    logEvents();
    camera_.update(*world_->car(0).physics, dt);
    hud_->update(*world_, dt);
    keepStatistics();
    context_.audio.raceSounds(sounds_.take(*world_, false), dt);

    const Race& race = world_->race();
    const bool automaticRun = app::isAutomaticRun(context_.options);
    // The player's own finish is enough; opponents still on the road are not waited for. The wait
    // adds up frame by frame, and once showResults has run, update no longer gets here.
    if (race.participant(0).done || race.state() == RaceState::Over ||
        (automaticRun && race.raceTime() > kAutomaticRaceLimit)) {
        sinceEnd_ += dt;
        if (sinceEnd_ >= kResultsDelay) showResults();
    }
    statusLog(dt);
}

void RaceSession::takeScreenKeys() {
    // Every key listed here needs a case in screenActionOfKey, as its result is used without a
    // test.
    for (const int key : {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_RETURN, VK_BACK})
        if (context_.window.takeClick(key)) screenActions_.add(*screenActionOfKey(key));
}

// The world stands still here, but the sounds are still served, told that the race is paused.
// Script, keys and Escape are gathered first, so the menu sees them all in one update.
void RaceSession::updatePause(float dt, bool escapePressed) {
    context_.audio.raceSounds(sounds_.take(*world_, true), dt);
    handleScript(dt);
    if (!paused_) return;  // a scripted "pause" went on with the race
    takeScreenKeys();
    if (escapePressed) screenActions_.add(MenuAction::back);
    const frontend::PauseDecision decision = pauseMenu_->update(screenActions_, dt);
    // Each action counts for one menu update; left in place it would act again on the next frame.
    screenActions_ = {};
    for (const int sound : pauseMenu_->takeSounds()) context_.audio.menuSound(sound);
    switch (decision) {
    case frontend::PauseDecision::none: break;
    case frontend::PauseDecision::resume: resume(); break;
    case frontend::PauseDecision::restart:
        logLine("Rennen: Neustart");
        // The same request again: a career stage is raced anew, as if it had not begun.
        requestMode(request_);
        break;
    case frontend::PauseDecision::quit:
        logLine("Rennen: abgebrochen");
        leave(Outcome::Menu);
        break;
    }
}

// Passes each event in its order to the log, the sounds and the camera. An event without a log
// line, such as a split, still reaches the sounds, and only the player's own reset moves the
// camera.
void RaceSession::logEvents() {
    for (const RaceEvent& e : world_->takeEvents()) {
        const std::string line = raceEventLine(e, *world_);
        if (!line.empty()) logLine("%s", line.c_str());
        sounds_.note(e);
        if (e.type == RaceEventType::Reset && e.participant == 0) camera_.reset();
    }
}

// Counts frames on every update of the race, the countdown included, but writes only while the
// race is running. Paused frames never get here and do not weigh on the mean.
void RaceSession::statusLog(float dt) {
    frameTimeSum_ += dt;
    ++frames_;
    const Race& race = world_->race();
    if (race.state() != RaceState::Running || race.raceTime() < nextStatus_) return;
    // Moves on by a fixed step and not from the current time, so late frames do not add up: a
    // block due at 10 s and written at 10.02 s is followed by one due at 15 s.
    nextStatus_ += kStatusInterval;
    // 300 frames in 5 s give a mean of 16.7 ms.
    const float mean = frames_ > 0 ? static_cast<float>(frameTimeSum_ * 1000.0 / frames_) : 0.0f;
    for (const std::string& line : raceStatusLines(*world_, mean, frames_)) logLine("%s", line.c_str());
    frameTimeSum_ = 0;
    frames_ = 0;
}

void RaceSession::addCareerOpponents(RaceWorldSetup& setup) {
    // The player's key comes first, so participantKeys_[i] belongs to participant i, while
    // opponentParts_ starts with the first opponent: the third car has key 2 and parts 1. The
    // cars, keys and parts added below must grow together.
    participantKeys_ = {kPlayerKey};
    const auto drivable = [this](const std::string& name) {
        const VehicleParams* type = catalog_->findCarType(name);
        return type && catalog_->files().exists("Cars\\" + type->name + "\\GEOMETRY.BIN");
    };
    for (const CareerGridCar& opponent :
         careerGridOpponents(*career_, setup.mode == HandlingMode::Drag, drivable)) {
        const VehicleParams& type = *catalog_->findCarType(opponent.car);
        RaceCarSetup car;
        car.name = type.name;
        car.params = setup.mode == HandlingMode::Drag ? playerParams(description_, type) : type;
        car.driver = DriverKind::Computer;
        car.level = opponent.level;
        setup.cars.push_back(car);
        participantKeys_.push_back(opponent.key);
        opponentParts_.push_back(opponent.parts);
    }
}

// Freezes the race, since update goes to updateResults from now on, and puts its final state into
// an outcome for the screens. Outside a career there are no keys and so no names, and
// raceOutcomeOf falls back on the race's own.
void RaceSession::showResults() {
    inResults_ = true;
    std::vector<std::string> names;
    for (std::int32_t key : participantKeys_) {
        const Participant* p = career_ && context_.career ? context_.career->participant(key) : nullptr;
        names.push_back(p ? p->name : std::string());
    }
    const Race& race = world_->race();
    std::optional<long long> driftPoints;
    if (const DriftScorer* drift = world_->driftScorer()) driftPoints = std::llround(drift->totalPoints());
    // Nobody waits at the results of an automatic run: each screen acts by itself.
    const float automatic = app::isAutomaticRun(context_.options) ? kAutomaticResultsTime : 0.0f;
    frontend::RaceOutcome outcome =
        raceOutcomeOf(race.participants(), race.finishOrder(), participantKeys_, names, driftPoints,
                      statistics_ ? statistics_->statistics() : std::vector<frontend::DriverStatistics>{});
    // A single race passes no career to the screens, even when one is loaded, so its result stays
    // out of that career.
    Career* career = career_ ? context_.career : nullptr;
    // Must be filled in before the outcome is moved into the screens below.
    if (career) outcome.stageResults = stageResultsOf(race, participantKeys_);
    results_ =
        std::make_unique<frontend::ResultsScreens>(std::move(outcome), career, screenData().resources(), automatic);
    // Key presses from the drive would otherwise act on the first results screen.
    context_.window.resetClicks();
}

void RaceSession::keepStatistics() {
    // Only the drag gearbox judges shifts: the other races keep no statistics.
    if (description_.kind != "drag") return;
    // Made at the first drag update, with one slot per car in the world's order; in other races it
    // stays empty and the results get an empty list.
    if (!statistics_) statistics_.emplace(world_->cars().size());
    for (std::size_t i = 0; i < world_->cars().size(); ++i) {
        const CarPhysics& car = *world_->cars()[i].physics;
        statistics_->observe(i, car.speed(), car.targetGear(), car.shiftQuality());
    }
}

void RaceSession::updateResults(float dt) {
    // No test of the state is needed afterwards, unlike in updatePause: scriptedToken ignores
    // "pause" while the results show.
    handleScript(dt);
    takeScreenKeys();
    const frontend::ResultsDecision decision = results_->update(screenActions_, dt);
    screenActions_ = {};
    Career* career = context_.career;
    switch (decision) {
    case frontend::ResultsDecision::none: break;
    case frontend::ResultsDecision::menu: requestMode(app::plainRequest("menu")); break;
    case frontend::ResultsDecision::careerContinuation:
        // Both career ways need an event that is still open; without one no mode is requested.
        if (career && career->currentEvent) requestMode(career->finishEvent());
        break;
    case frontend::ResultsDecision::careerStage:
        if (career && career->currentEvent) requestMode(career->stageRequest());
        break;
    }
}

void RaceSession::leave(Outcome outcome) {
    if (outcome != Outcome::Menu) return;
    // A career race that is left ends its event: the career goes on from there.
    if (career_ && context_.career && context_.career->currentEvent)
        requestMode(context_.career->finishEvent());
    else
        requestMode(app::plainRequest("menu"));
}

void RaceSession::drawEnvironment(const WorldFrameView& view) {
    // One failed attempt is remembered, so the map is not tried and logged again on every frame.
    if (environmentFailed_) return;
    if (!environment_) {
        try {
            environment_ = std::make_unique<EnvironmentCubeMap>(device_, kCubeMapSize);
        } catch (const std::exception& error) {
            logLine("Rennen: keine Cubemap (%s), Autos ohne Spiegelung", error.what());
            environmentFailed_ = true;
            return;
        }
        // Starting at the limit makes a new map render at once; afterwards the age has to count
        // from 0 to 30 again, so the frames between reuse the old picture.
        environmentAge_ = kCubeMapRefresh;
    }
    if (++environmentAge_ < kCubeMapRefresh) return;
    environmentAge_ = 0;
    // The map is taken 1 m above the player's car, and the same one serves as the reflection on
    // the other cars.
    const Vec3 centre = world_->car(0).physics->position() + Vec3{0, 0, 1};
    environment_->render(
        centre,
        [&](const Mat4& faceView, const Mat4& faceProjection) {
            renderer_->drawWorld(*city_, cubeFaceFrame(faceView, faceProjection, centre,
                                                       static_cast<int>(kCubeMapSize), view.time));
        },
        0xFF000000);
}

// Collects the cars to show, renders the environment map, draws the world inside the effects
// frame, and puts the display and any open screen on top. The environment map comes before
// effects_->begin, so its faces are not drawn within that frame.
void RaceSession::draw() {
    const RaceCameraFrame& eye = camera_.frame();
    WorldFrameView view;
    view.position = eye.eye;
    view.direction = eye.direction;
    view.view = lookAlong(eye.eye, eye.direction, eye.up);
    const int width = context_.device.backBufferWidth(), height = context_.device.backBufferHeight();
    // The field of view is the vertical one, and the width follows from the shape of the picture:
    // 90 degrees at 1280 x 720 give a y scale of 1 and an x scale of 0.5625. The guard keeps a
    // width of 0 from dividing by zero.
    const float yScale = 1.0f / std::tan(eye.fieldOfView / 2);
    view.projection = perspective(yScale * static_cast<float>(height) / static_cast<float>(std::max(width, 1)), yScale,
                                  0.3f, 3000.0f);
    view.viewportWidth = width;
    view.passFlags = 0x12 | 0x08;
    view.reflection = 2;
    view.animateTextures = true;
    view.time = time_;
    view.headlights = true;
    view.headlightSource = world_->car(0).physics->poseMatrix();

    // Every car to draw with its pose and the ground below it: the race cars,
    // then the traffic cars on the road or knocked about.
    std::vector<const CarVisual*> shown;
    std::vector<Mat4> poses;
    std::vector<float> grounds;
    // shown, poses and grounds are read by one common index, so a car without a visual is left out
    // of all three. Where no ground is found, it is taken to lie 0.5 m below the car.
    const auto add = [&](const CarVisual* visual, const Mat4& pose, const Vec3& at) {
        if (!visual) return;
        shown.push_back(visual);
        poses.push_back(pose);
        grounds.push_back(collision_->groundHeight(at.x, at.y).value_or(at.z - 0.5f));
    };
    for (std::size_t i = 0; i < world_->cars().size() && i < visuals_.size(); ++i) {
        const CarPhysics& car = *world_->cars()[i].physics;
        add(visuals_[i].get(), car.poseMatrix(), car.position());
    }
    if (traffic_) {
        for (const TrafficCar& car : traffic_->cars()) {
            // The test for a negative model has to come before the index into models() below.
            if (car.state == TrafficState::Free || car.model < 0) continue;
            const auto found =
                trafficVisuals_.find({traffic_->models()[static_cast<std::size_t>(car.model)].name, car.skin});
            if (found != trafficVisuals_.end()) {
                const Mat4 pose = traffic_->poseMatrix(car);
                // Elements 12 to 14 of the pose hold its translation.
                add(found->second.get(), pose, Vec3{pose.m[12], pose.m[13], pose.m[14]});
            }
        }
    }
    // Both hooks refer to the local lists above and so work only during this draw. The mirrored
    // cars use each car's own ground height, not one plane for all.
    view.reflectionHook = [&] {
        for (std::size_t i = 0; i < shown.size(); ++i) shown[i]->drawBoth(device_, mirroredInGround(poses[i], grounds[i]));
    };
    view.mainHook = [&] {
        for (std::size_t i = 0; i < shown.size(); ++i)
            shown[i]->drawBoth(device_, poses[i], environment_ ? environment_->texture() : nullptr);
    };

    drawEnvironment(view);
    // The world goes through the effects frame for the speed blur; the display is drawn after it, unblurred.
    if (!effects_) effects_ = std::make_unique<EffectsFrame>(device_);
    // time_ moves only in update, so a second draw without an update gives 0 and keeps the last
    // blur_.
    const float effectsDt = time_ - effectsTime_;
    effectsTime_ = time_;
    const bool boost = world_->car(0).physics->nitrousBurning();
    // When no effects frame could be started, the world is drawn straight to the picture, and blur
    // and end are skipped below.
    const bool post = effects_->begin(clearColor());
    if (effectsDt > 0)
        blur_ = effects_->parameters(eye.eye, {cross(eye.direction, eye.up), eye.up, eye.direction}, effectsDt, boost);
    renderer_->drawWorld(*city_, view);
    // Null shaders bring back the fixed-function pipeline for what is drawn after the world.
    device_->SetVertexShader(nullptr);
    device_->SetPixelShader(nullptr);
    context_.device.setFrameDefaults();
    if (!outline_.empty()) {
        setViewProjection(device_, view.view, view.projection);
        // Drawn before the blur, so the outline is blurred along with the world it marks.
        drawWallOutline(device_, outline_, eye.eye.x, eye.eye.y, 150.0f);
    }
    if (post) {
        effects_->blur(blur_);
        effects_->end();
    }
    if (effectsClock_.advance(effectsDt)) {
        float slip = 0;
        // The largest slip of the four wheels regardless of direction: -3 on one wheel outweighs 2
        // on another.
        for (int w = 0; w < 4; ++w) slip = std::max(slip, std::fabs(world_->car(0).physics->wheel(w).slipVelocity));
        logLine("%s", effects_->statisticsLine(blur_, boost, slip).c_str());
    }
    hud_->draw(context_.display.presentedRect(context_.device));
    if (results_)
        screenData().draw(results_->player(), context_.display.presentedRect(context_.device));
    else if (paused_ && pauseMenu_)
        screenData().draw(pauseMenu_->player(), context_.display.presentedRect(context_.device));
}

// Lets go of the render targets, which Direct3D 9 demands before a device can be reset.
// drawEnvironment builds the cube map again at the next draw; the world device and the effects
// stay and give up only their targets. The effects may not exist yet, as the first draw makes
// them.
void RaceSession::releaseDeviceResources() {
    environment_.reset();
    worldDevice_->releaseTargets();
    if (effects_) effects_->releaseTargets();
}

}  // namespace velk

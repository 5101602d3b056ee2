#pragma once
// The drag race's hand on the wheel. Every car keeps to its lane of the strip
// (the lanes are where the grid put the cars); a fresh push of the player's
// steering moves it one lane across. For the first seconds after the start
// signal the launch eases the throttle while the wheels spin. Computer
// drivers go flat out from the signal, shift by hand at the drag shift window
// as closely as their level allows, and lift before a hot engine blows.
#include "engine/race/route.h"
#include "engine/vehicle/car_physics.h"
#include "engine/vehicle/drive_controls.h"
#include "engine/world/vec3.h"

#include <vector>

namespace velk {

inline constexpr float kDragLaneMerge = 1.0f;        // m: grid slots closer across than this share a lane
inline constexpr float kDragLookaheadBase = 8.0f;    // m
inline constexpr float kDragLookaheadFactor = 0.25f; // s: metres per m/s of forward speed
inline constexpr float kDragMaxSteerAngle = 0.12f;   // rad: the target angle that gives full steer
inline constexpr float kDragLanePush = 0.5f;         // steer input that asks for the next lane
inline constexpr float kDragLaneRelease = 0.3f;      // ... and that must be undercut before the next push
inline constexpr float kDragLaunchTime = 3.0f;       // s after the start signal
inline constexpr float kDragLaunchSlip = 4.0f;       // m/s of wheel slip at which the launch eases off
inline constexpr float kDragLaunchLeast = 0.4f;      // the launch never cuts the throttle below this
inline constexpr float kDragHotEngine = 0.75f;       // heat at which a computer driver lifts at the redline
inline constexpr float kDragPerfectShare = 0.05f;    // of the window above its point: a perfect shift

// What the controller reads of a car.
struct DragCarState {
    Vec3 position;
    Vec3 forward{1, 0, 0};
    Vec3 velocity;
    float rpm = 0;
    int gear = kGearNeutral;
    int targetGear = kGearNeutral;
    int topGear = kGearFirst;
    bool clutchEngaged = true;  // no shift under way
    DragShiftWindow window;     // of the current gear
    float redline = 0;
    float heat = 0;
    float wheelSlip = 0;        // the largest slip speed of a wheel on the ground, m/s
};

DragCarState dragStateOf(const CarPhysics& car);

class DragController {
public:
    // `grid`: the cars' grid positions in participant order. The route must
    // outlive the controller.
    DragController(const Route& route, const std::vector<Vec3>& grid);

    // Lateral offsets of the lanes from the route, ascending (right to left).
    const std::vector<float>& lanes() const { return lanes_; }
    int lane(int car) const { return cars_.at(static_cast<std::size_t>(car)).lane; }

    // The player's controls: throttle, brake, nitrous and gear changes as
    // given, the steering kept to the lane.
    DriveControls player(int car, const DriveControls& input, const DragCarState& state, float raceTime, bool running,
                         float dt);
    // A computer driver's controls for its level 0..9.
    DriveControls computer(int car, int level, const DragCarState& state, float raceTime, bool running, float dt);
    // The rpm at which a driver of `level` changes up: the window's point for
    // the best, earlier by up to 0.665 of the window for the weakest.
    static float shiftAim(const DragShiftWindow& window, int level);
    // After a reset the car is found on the route afresh.
    void restart(int car);

private:
    struct Car {
        int lane = 0;
        RouteTracker tracker;
        bool pushed = false;  // the steering is still held from a lane change
        float launch = 1;     // throttle the launch allows
        float lastRpm = 0;
        float drift = 0;      // m·s the car has sat beside its lane
    };

    float laneSteer(Car& car, const DragCarState& state, float dt);
    float launchThrottle(Car& car, float throttle, const DragCarState& state, float raceTime, bool running, float dt);
    Car& at(int car) { return cars_.at(static_cast<std::size_t>(car)); }

    const Route& route_;
    std::vector<float> lanes_;
    std::vector<Car> cars_;
};

}  // namespace velk

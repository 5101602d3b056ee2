#pragma once
// The driving physics of one car: a rigid body on four raycast suspensions,
// tyres with a slip model, engine, clutch, gearbox, brakes, steering, nitrous
// and the drag and drift handling modes. Stepped once per frame with the
// driver's controls; the frame is cut into sub-steps of at most 4.4 ms.
#include "engine/data/vehicle_params.h"
#include "engine/vehicle/drive_controls.h"
#include "engine/vehicle/lookup_curve.h"
#include "engine/vehicle/mat3.h"
#include "engine/world/ground_source.h"
#include "engine/world/mat4.h"
#include "engine/world/vec3.h"

#include <array>
#include <cstdint>

namespace velk {

enum class HandlingMode : int { Normal = 0, Drag = 1, Drift = 2 };
enum class DriveClass : int { Front = 0, AllWheel = 1, Rear = 2 };

// Gear indices: reverse, neutral, then the forward gears from 2 on.
inline constexpr int kGearReverse = 0;
inline constexpr int kGearNeutral = 1;
inline constexpr int kGearFirst = 2;
inline constexpr int kGearAutomatic = -1;  // in a request: let the gearbox choose

inline constexpr float kLongestSubStep = 0.0044f;
inline constexpr float kRpmPerRadPerSecond = 9.5493f;
inline constexpr float kRadPerSecondPerRpm = 0.10472f;

// The share of engine torque a hot engine still gives: full up to heat 0.7,
// then falling to nothing at 1.
float heatTorqueFactor(float heat);

// Where a car stands and how it is turned: the car-space origin (not the
// centre of mass) and the car's axes in world space.
struct CarPose {
    Vec3 origin;
    Vec3 forward{1, 0, 0};
    Vec3 left{0, 1, 0};
    Vec3 up{0, 0, 1};
};

// One wheel as the sounds, the display, the camera and the race see it.
struct WheelState {
    bool contact = false;
    std::uint8_t surface = 0;
    float skid = 0;          // 0..1
    float normalForce = 0;   // kN
    Vec3 position;           // wheel centre, world
    Vec3 groundNormal{0, 0, 1};
    float compression = 0;   // m, positive when compressed
    float spin = 0;          // rad/s
    float spinAngle = 0;     // rad
    float steerAngle = 0;    // rad, positive to the left
    float slipVelocity = 0;  // spin × radius − speed along the wheel, m/s
    float sideVelocity = 0;  // m/s along the wheel's left axis
    float slipAngle = 0;     // rad
    bool locked = false;
    Vec3 tyreForce;          // world, kN
};

// The timing window of a drag up-shift from the current gear.
struct DragShiftWindow {
    float point = 0;  // the gear's up-shift rpm
    float width = 0;  // rpm
};

class CarPhysics {
public:
    // Throws "Auto <name>: Masse oder Gangzahl unplausibel" for a mass that is
    // not positive or a gear count outside 1..6. The ground must outlive the car.
    CarPhysics(const VehicleParams& params, const GroundSource& ground);

    void setMode(HandlingMode mode, int level);

    // Stand still at (x, y) facing `heading` (radians about z, 0 = +x) on the
    // ground found below zHint + 1.
    void place(float x, float y, float heading, float zHint);
    // As `place`, then roll forward at `speed`; `engaged` also puts the car in
    // the gear and engine speed that suit that speed.
    void placeMoving(float x, float y, float heading, float zHint, float speed, bool engaged);

    void step(const DriveControls& controls, float dt);
    void stopNitrous();

    // Resolves an overlap of the two cars' boxes; true when they touched.
    static bool collide(CarPhysics& a, CarPhysics& b);

    // Held at the start line: the gearbox is kept in neutral and the brakes
    // full on, so the engine can be revved while the car stands. Releasing
    // selects first gear (or the automatic). In drag mode a nitrous burn
    // started while held is ended and counts as an early start.
    void holdAtStart(bool held);
    // Raises engine torque and grip (the race's catch-up aid); never below 1.
    void setTorqueMultiplier(float multiplier);
    // Scales the drag shift window (1 unless the race says otherwise).
    void setDragWindowFactor(float factor);

    // For the race world's wall contacts: an impulse (kN·s) at a world point,
    // and a shift of the whole car. Both refresh the outputs.
    void applyImpulse(const Vec3& point, const Vec3& impulse);
    void moveBy(const Vec3& offset);

    // Outputs.
    CarPose pose() const;
    Mat4 poseMatrix() const;  // car space to world, as the renderer takes it
    const Vec3& position() const { return position_; }  // centre of mass
    const Mat3& orientation() const { return orientation_; }
    Vec3 velocity() const { return momentum_ * invMass_; }
    // Half sizes of the collision box: x along the car, y across, z up.
    const Vec3& halfBox() const { return halfBox_; }
    Vec3 angularVelocity() const;
    float forwardSpeed() const { return forwardSpeed_; }
    float speed() const { return speed_; }
    float slipAngle() const { return slipAngle_; }  // heading minus direction of travel, rad
    float engineRpm() const { return engineSpeed_ * kRpmPerRadPerSecond; }
    int gear() const { return gear_; }
    int targetGear() const { return targetGear_; }
    int topGear() const { return params_.gearCount + 1; }
    int clutchState() const { return clutchState_; }
    float clutchEngagement() const { return clutch_; }
    int wheelsOnGround() const { return wheelsOnGround_; }
    const WheelState& wheel(int index) const { return wheelOut_[static_cast<std::size_t>(index & 3)]; }
    float longitudinalAcceleration() const { return longitudinalAcceleration_; }
    bool nitrousBurning() const { return nitrousStart_ != 0; }
    float nitrousLeft() const { return nitrousRemaining_ / 4000.0f; }  // seconds
    float engineHeat() const { return heat_; }
    bool engineBlown() const { return blown_; }
    float shiftQuality() const { return shiftQuality_; }
    bool earlyStart() const { return earlyStart_; }
    bool revLimiterCutting() const { return now_ < limiterEnd_; }
    bool counterSteering() const { return counterSteer_; }
    float steeringAngle() const { return steerAngle_; }  // degrees
    float upShiftRpm(int gear) const;
    float downShiftRpm(int gear) const;
    float launchRpm() const { return launchRpm_; }
    DragShiftWindow dragShiftWindow() const;
    int performanceClass() const { return performanceClass_; }
    float performanceScore() const { return performanceScore_; }
    DriveClass driveClass() const { return driveClass_; }
    HandlingMode mode() const { return mode_; }
    float totalTime() const { return time_; }
    float mass() const { return params_.mass; }
    const VehicleParams& params() const { return params_; }

private:
    // The inner wheel state the outputs are taken from.
    struct Wheel {
        float spinAngle = 0;
        float spin = 0;
        int direction = 0;  // latch: 1 forward, 0 stopped, -1 backward
        float compression = 0;
        float compressionRate = 0;
        bool contact = false;
        Vec3 normal{0, 0, 1};
        std::uint8_t surface = 0;
        float normalForce = 0;
        float brakeInput = 0;
        float handbrakeInput = 0;
        float grip = 1;
        float lateralGrip = 1;
        float driveTorque = 0;
        bool locked = false;
        float slipAngle = 0;
        float slipVelocity = 0;
        float sideVelocity = 0;
        float gripUsage = 0;
        Vec3 force;
        Vec3 contactPoint;
        Vec3 mount;  // the tyre's lowest point at zero compression, world
        float steer = 0;  // rad
        float preload = 0;
        bool gripping = false;
        float excessTorque = 0;  // what the tyre could not pass while gripping
        float brakeTorque = 0;   // brakes and handbrake together, kN·m
        float inertia = 0.001f;  // with the share of the engine it is coupled to
        float longitudinal = 0;  // tyre force along the wheel, kN
        float forwardVelocity = 0;
        bool atBumpStop = false;
    };

    // Per-frame driver inputs after the pedal rules.
    struct FrameInputs {
        float throttle = 0;  // to the engine
        float brake = 0;     // to the wheels
        float handbrake = 0;
    };

    // Construction.
    void deriveShiftPoints();
    void derivePerformanceClass();
    float wheelTorqueAt(int gear, float rpm) const;

    // Frame logic.
    void updateSteering(float steer, float throttle, float brake, float handbrake, float dt);
    void updateNitrous(bool request);
    void endNitrous();
    void gearbox(int request);
    void startShift(int target);
    float nextRandom();
    void frameSetup(float dt);
    void postStep(float dt);

    // Sub-step.
    void integrate(float h);
    void wheelContacts();
    void wheelContact(int i);
    void suspensionForces();
    void tyres(float h);
    void tyre(int i, float h);
    float engineTorque() const;
    void drivetrain(float h);
    void clutchStep(float h, float c);
    void updateWheelSpins(float h);
    void matchDrivenWheels(float engineSide);
    void engineHeat(float h);
    float wheelSideEngineSpeed() const;
    void applyForces();
    void modeAids();
    void advance(float h);
    bool bumpStops();
    void dragLaunch();

    void addForceAt(const Vec3& point, const Vec3& force);
    Vec3 pointVelocity(const Vec3& point) const;
    Vec3 worldInverseInertia(const Mat3& inverseBody, const Vec3& v) const;
    Vec3 carToWorld(const Vec3& v) const { return transposeTimes(orientation_, v); }
    float yawSlip() const;
    bool driven(int wheel) const;
    float gearRatio(int gear) const;
    float finalDriveOf(int axle) const;

    VehicleParams params_;
    const GroundSource* ground_;

    // Derived at construction.
    float invMass_ = 0;
    Mat3 invInertia_;
    Mat3 invInertiaScaled_;
    DriveClass driveClass_ = DriveClass::Rear;
    SampledCurve torqueCurve_;
    SampledCurve engineBrakeCurve_;
    SampledCurve nitrousCurve_;
    std::array<float, 8> upShift_{};
    std::array<float, 8> downShift_{};
    float launchRpm_ = 0;
    std::uint32_t random_ = 0;
    int performanceClass_ = 0;
    float performanceScore_ = 0;
    std::array<float, 4> radius_{};
    std::array<float, 4> wheelInertia_{};
    float restHeight_ = 0;
    float frontAxleX_ = 0;
    float rearAxleX_ = 0;
    float wheelBase_ = 0;
    float frontTrack_ = 0;
    float idleRpm_ = 0;
    float redlineRpm_ = 0;
    float maxRpm_ = 0;
    float idleSpeed_ = 0;  // rad/s
    float maxSpeed_ = 0;   // rad/s
    float engineInertia_ = 0;
    Vec3 halfBox_;  // collision box half sizes, car space around the centre of mass

    // Body.
    Vec3 position_;
    Mat3 orientation_;
    Vec3 momentum_;
    Vec3 angularMomentum_;
    Vec3 velocity_;
    Vec3 omega_;
    Vec3 force_;
    Vec3 torque_;
    float settle_ = 0;
    bool settleAllowed_ = true;

    // Engine and drivetrain.
    float engineSpeed_ = 0;  // rad/s
    float throttleMultiplier_ = 1;
    float torqueMultiplier_ = 1;
    float clutch_ = 0;
    int clutchState_ = 1;
    int gear_ = kGearNeutral;
    int targetGear_ = kGearNeutral;
    int request_ = kGearAutomatic;
    bool shiftPending_ = false;
    float limiterEnd_ = 0;
    float shiftQuality_ = 0;
    float engagedAt_ = -1;  // time the clutch last reached state 3
    float clutchDifference_ = 0;
    float heat_ = 0;
    float hotTime_ = 0;
    bool blown_ = false;
    float upJitter_ = 0;
    float downJitter_ = 0;
    float dragWindowFactor_ = 1;

    // Controls and steering.
    FrameInputs in_;
    bool automatic_ = true;
    bool reverseLatch_ = false;
    bool driftHandbrake_ = false;
    float steerAngle_ = 0;  // degrees
    float lastSteer_ = 0;
    bool counterSteer_ = false;
    float handbrakeRecovery_ = 1;
    bool held_ = false;
    bool earlyStart_ = false;

    std::array<Wheel, 4> wheels_{};
    std::array<WheelState, 4> wheelOut_{};

    // Nitrous, in 1/4000 s.
    float nitrousRemaining_ = 0;
    float nitrousCost_ = 0;
    float nitrousStart_ = 0;
    float nitrousCapacity_ = 0;
    bool placedOnce_ = false;

    HandlingMode mode_ = HandlingMode::Normal;
    int level_ = 0;
    float time_ = 0;
    float now_ = 0;  // time within the frame's sub-steps

    // Post-step outputs.
    float forwardSpeed_ = 0;
    float speed_ = 0;
    float slipAngle_ = 0;
    float previousSlip_ = 0;
    float longitudinalAcceleration_ = 0;
    int wheelsOnGround_ = 0;
};

}  // namespace velk

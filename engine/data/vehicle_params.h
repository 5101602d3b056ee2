#pragma once
// The physics block of one car type as the global bundle's car table stores it
// (record offsets 272..959 and the few fields around it that the physics and the
// tuning need). Units as the physics takes them: metres, seconds, tonnes,
// kilonewtons, kilonewton-metres, degrees where noted, engine speeds in rpm.
// Fields follow the record's order; the comment gives each field's offset.
#include "engine/world/vec3.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velk {

inline constexpr std::uint32_t kCarTypeRecordSize = 0xC90;  // 3216 bytes

// One wheel, 48 bytes from offset 288 + 48·k; wheels are front left, front
// right, rear left, rear right.
struct WheelParams {
    Vec3 position;           // +0: the axle in car space (x forward, y left, z up), m
    float tyreRadius = 0;    // +16, m
    float tyreWidth = 0;     // +20, m; 0 is drawn as 0.184
    float offsetStock = 0;   // +28: lateral offset of the wheel with the stock body, m
    float offsetWide = 0;    // +32: the same with a wide body kit, m

    bool operator==(const WheelParams&) const = default;
};

// One axle's tyres, five floats (front at 480, rear at 512).
struct TyreParams {
    float peakSlipAngle = 0;     // degrees
    float nominalLoad = 0;       // kN
    float lateralGrip = 0;       // factor
    float unused = 0;            // carried, never read by the physics
    float longitudinalGrip = 0;  // factor

    bool operator==(const TyreParams&) const = default;
};

// One axle's suspension, seven floats (front at 640, rear at 672).
struct SuspensionParams {
    float progression = 0;     // spring stiffening per metre of compression
    float springRate = 0;      // kN/m
    float bumpDamping = 0;     // kN·s/m while compressing
    float reboundDamping = 0;  // kN·s/m while extending
    float antiRoll = 0;        // kN/m of compression difference to the axle partner
    float bumpStop = 0;        // compression at the bump stop, m
    float fullExtension = 0;   // compression at full extension (negative), m

    bool operator==(const SuspensionParams&) const = default;
};

// An entry of the record's two five-entry tables (2912 and 2992), carried
// without interpretation.
struct CarTypeTableEntry {
    std::array<std::uint16_t, 2> shorts{};
    std::array<std::int32_t, 3> values{};

    bool operator==(const CarTypeTableEntry&) const = default;
};

struct VehicleParams {
    std::string name;                     // 0, 32 bytes: `-car`, career and part database name
    std::string fullName;                 // 64, up to 64 bytes
    Vec3 centreOfMass;                    // 272, car space, m
    std::array<WheelParams, 4> wheels{};  // 288 + 48·k
    std::array<TyreParams, 2> tyre{};     // 480 front, 512 rear
    float mass = 0;                       // 544, tonnes; plausible strictly between 0.1 and 20
    Vec3 inertiaBox;                      // 548: box dimensions (length, width, height) for the tuning's inertia, m
    std::array<float, 16> inertia{};      // 560: 4×4 row by row; the 3×3 tensor is the upper left, t·m²
    float inertiaScale = 0;               // 624: diagonal scale of the second inverse tensor
    std::array<SuspensionParams, 2> suspension{};  // 640 front, 672 rear
    float launchFactor = 0;               // 704: share of idle..redline for the first shift point
    std::array<float, 2> finalDrive{};    // 712 front, 716 rear
    float rearDriveShare = 0;             // 720: 0 front-wheel drive .. 1 rear-wheel drive
    float clutchCapacity = 0;             // 724: kN·m per unit of engagement and rad/s of slip
    std::int32_t gearCount = 0;           // 728: forward gears, 1..6
    float clutchRate = 0;                 // 732: engagement per second
    std::array<float, 8> ratios{};        // 736: reverse, neutral, first to sixth
    float idleRpm = 0;                    // 768
    float redlineRpm = 0;                 // 772
    float maxRpm = 0;                     // 776: 0 < idle < redline <= maximum
    float engineInertia = 0;              // 780, t·m²
    std::array<float, 9> torque{};        // 784: kN·m at nine speeds evenly from idle to maximum
    std::array<float, 9> torqueBonus{};   // 820: added to `torque`
    std::array<float, 3> engineBrake{};   // 856: kN·m at idle, middle and maximum
    float dragCoefficient = 0;            // 880: performance estimate only
    std::array<float, 2> downforce{};     // 884 front, 888 rear: load per unit of speed
    float downforceFactor = 0;            // 892
    float steeringFactor = 0;             // 896
    float brakeTorque = 0;                // 900, kN·m
    float handbrakeTorque = 0;            // 904, kN·m
    float brakeBalance = 0;               // 908: rear share of the brake force
    std::array<float, 2> rearSlide{};     // 912: the two terms of the rear-grip rise with slip
    float yawTorqueLimit = 0;             // 920: kN·m, 0 = none
    std::array<float, 2> values924{};     // 924: carried unread
    float nitrousCapacity = 0;            // 944: seconds of nitrous
    std::int32_t nitrousShots = 0;        // 948: portions the capacity is divided into
    float nitrousValue952 = 0;            // 952: carried unread
    float nitrousTorque = 0;              // 956: factor of the nitrous torque curve
    bool hasExtra = false;                // 216: engine torque × 1.05

    std::int32_t usage = 0;               // 3156: 2 marks a traffic car
    bool usageIsZero = false;             // 3156 == 0
    std::array<CarTypeTableEntry, 5> table2912{};
    std::array<CarTypeTableEntry, 5> table2992{};

    // The whole record as read (kCarTypeRecordSize bytes); the tuning works on a
    // copy of it. Empty for a block built by hand.
    std::vector<std::uint8_t> record;

    // Every field, the raw record included.
    bool operator==(const VehicleParams&) const = default;
};

}  // namespace velk

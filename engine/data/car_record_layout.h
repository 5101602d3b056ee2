#pragma once
// Where each field of a car type record (kCarTypeRecordSize bytes) lies. The
// reader and the tuning both work by offset, so they take them from here: one
// layout, named once. The generator's writer keeps its own numbers on purpose,
// so that a misread offset cannot hide in code both sides share.
#include <cstdint>

namespace velk::car_record {

inline constexpr std::uint32_t kName = 0;      // 32 bytes of text
inline constexpr std::uint32_t kFullName = 64;  // 64 bytes of text
inline constexpr std::uint32_t kHasExtra = 216;
inline constexpr std::uint32_t kCentreOfMass = 272;  // Vec3

// Four wheels of 48 bytes: front left, front right, rear left, rear right.
inline constexpr std::uint32_t kWheels = 288;
inline constexpr std::uint32_t kWheelStride = 48;
inline constexpr std::uint32_t kWheelPosition = 0;  // Vec3, within a wheel
inline constexpr std::uint32_t kWheelTyreRadius = 16;
inline constexpr std::uint32_t kWheelTyreWidth = 20;
inline constexpr std::uint32_t kWheelOffsetStock = 28;
inline constexpr std::uint32_t kWheelOffsetWide = 32;
inline constexpr std::uint32_t wheel(std::uint32_t k) { return kWheels + kWheelStride * k; }

// Two axles' tyres of 32 bytes (five floats used), front then rear.
inline constexpr std::uint32_t kTyres = 480;
inline constexpr std::uint32_t kTyreStride = 32;
inline constexpr std::uint32_t kTyrePeakSlipAngle = 0;  // within an axle's tyres
inline constexpr std::uint32_t kTyreNominalLoad = 4;
inline constexpr std::uint32_t kTyreLateralGrip = 8;
inline constexpr std::uint32_t kTyreUnusedValue = 12;  // never read by the physics, yet tuned
inline constexpr std::uint32_t kTyreLongitudinalGrip = 16;
inline constexpr std::uint32_t tyres(std::uint32_t axle) { return kTyres + kTyreStride * axle; }

inline constexpr std::uint32_t kMass = 544;
inline constexpr std::uint32_t kInertiaBox = 548;  // Vec3: length, width, height
inline constexpr std::uint32_t kInertia = 560;     // 4 x 4 floats
inline constexpr std::uint32_t kInertiaScale = 624;

// Two axles' suspensions of 32 bytes (seven floats used), front then rear.
inline constexpr std::uint32_t kSuspension = 640;
inline constexpr std::uint32_t kSuspensionStride = 32;
inline constexpr std::uint32_t suspension(std::uint32_t axle) { return kSuspension + kSuspensionStride * axle; }

inline constexpr std::uint32_t kLaunchFactor = 704;
inline constexpr std::uint32_t kFinalDrive = 712;  // 2 floats
inline constexpr std::uint32_t kRearDriveShare = 720;
inline constexpr std::uint32_t kClutchCapacity = 724;
inline constexpr std::uint32_t kGearCount = 728;  // int32
inline constexpr std::uint32_t kClutchRate = 732;
inline constexpr std::uint32_t kRatios = 736;  // 8 floats
inline constexpr std::uint32_t kIdleRpm = 768;
inline constexpr std::uint32_t kRedlineRpm = 772;
inline constexpr std::uint32_t kMaxRpm = 776;
inline constexpr std::uint32_t kEngineInertia = 780;
inline constexpr std::uint32_t kTorque = 784;       // 9 floats
inline constexpr std::uint32_t kTorqueBonus = 820;  // 9 floats
inline constexpr std::uint32_t kEngineBrake = 856;  // 3 floats
inline constexpr std::uint32_t kDragCoefficient = 880;
inline constexpr std::uint32_t kDownforce = 884;  // 2 floats, a third written by the tuning
inline constexpr std::uint32_t kDownforceFactor = 892;
inline constexpr std::uint32_t kSteeringFactor = 896;
inline constexpr std::uint32_t kBrakeTorque = 900;
inline constexpr std::uint32_t kHandbrakeTorque = 904;
inline constexpr std::uint32_t kBrakeBalance = 908;
inline constexpr std::uint32_t kRearSlide = 912;  // 2 floats
inline constexpr std::uint32_t kYawTorqueLimit = 920;
inline constexpr std::uint32_t kValues924 = 924;
inline constexpr std::uint32_t kNitrousCapacity = 944;
inline constexpr std::uint32_t kNitrousShots = 948;  // int32
inline constexpr std::uint32_t kNitrousValue952 = 952;
inline constexpr std::uint32_t kNitrousTorque = 956;

// Upgrade tables: row 0 of each is the stock row (or overlaps the fields
// before it); levels 1 to 3 take the rows after it.
inline constexpr std::uint32_t kWeightRows = 944;  // 16 bytes: mass factor, centre height, inertia scale
inline constexpr std::uint32_t kWeightRowStride = 16;
inline constexpr std::uint32_t kTransmissionRows = 944;  // 64 bytes: launch .. ratios
inline constexpr std::uint32_t kTransmissionRowStride = 64;
inline constexpr std::uint32_t kEngineRows = 1136;  // 64 bytes: 13 engine speeds and curve deltas, 3 braking
inline constexpr std::uint32_t kEngineRowsSecond = 1328;
inline constexpr std::uint32_t kEngineRowStride = 64;
inline constexpr std::uint32_t kEngineRowBraking = 52;  // within an engine row
inline constexpr std::uint32_t kTorqueBonusRows = 1536;  // 48 bytes: a torque bonus curve
inline constexpr std::uint32_t kTorqueBonusRowStride = 48;
inline constexpr std::uint32_t kFrontTyreRows = 1664;  // 64 bytes
inline constexpr std::uint32_t kRearTyreRows = 1696;   // 64 bytes, interleaved with the front rows
inline constexpr std::uint32_t kTyreRowStride = 64;
inline constexpr std::uint32_t kNitrousRows = 1904;  // 16 bytes
inline constexpr std::uint32_t kNitrousRowStride = 16;
inline constexpr std::uint32_t kDownforceRowsSecond = 1952;  // 16 bytes
inline constexpr std::uint32_t kDownforceRows = 2000;        // 16 bytes
inline constexpr std::uint32_t kDownforceRowStride = 16;
inline constexpr std::uint32_t kSuspensionRows = 2032;  // 80 bytes: both suspensions, then heights
inline constexpr std::uint32_t kSuspensionRowStride = 80;
inline constexpr std::uint32_t kSuspensionRowCentreDrop = 64;  // within a suspension row
inline constexpr std::uint32_t kSuspensionRowFrontHeight = 68;
inline constexpr std::uint32_t kSuspensionRowRearHeight = 72;
inline constexpr std::uint32_t kBrakeRows = 2048;  // 16 bytes: brake and handbrake torque, balance
inline constexpr std::uint32_t kBrakeRowStride = 16;
inline constexpr std::uint32_t kBrakeRowBalance = 8;  // within a brake row

// The single upgrades switched on or off.
inline constexpr std::uint32_t kWeightSwitch = 2352;
inline constexpr std::uint32_t kDriveShareSwitch = 2356;
inline constexpr std::uint32_t kNitrousSwitch = 2360;
inline constexpr std::uint32_t kBrakeSwitch = 2364;
inline constexpr std::uint32_t kTyreSwitchUnusedValue = 2368;       // front, rear
inline constexpr std::uint32_t kTyreSwitchLongitudinalGrip = 2376;  // front, rear
inline constexpr std::uint32_t kTorqueCurveSwitch2 = 2384;  // 9 floats each
inline constexpr std::uint32_t kTorqueCurveSwitch5 = 2420;
inline constexpr std::uint32_t kTorqueBonusSwitch3 = 2456;

inline constexpr std::uint32_t kTable2912 = 2912;  // 5 entries of 16 bytes
inline constexpr std::uint32_t kTable2992 = 2992;  // 5 entries of 16 bytes
inline constexpr std::uint32_t kTableEntryStride = 16;
inline constexpr std::uint32_t kUsage = 3156;  // int32

}  // namespace velk::car_record

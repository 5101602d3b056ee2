#pragma once
// Writes the car table (chunk 0x34600, 3216-byte records, records at 16-byte
// file positions) with each record's physics block and upgrade tables.
#include "engine/data/vehicle_params.h"
#include "tools/gamegen/chunk_writer.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velk::gamegen {

// The upgrade tables by level 1..3 (index 0..2). The engine rows and most
// switch values are added to the stock block; the other rows replace parts of
// it.
struct WeightUpgrade {  // L0, 944 + 16·level
    float massFactor = 1;
    float centreShiftX = 0;  // added to the centre of mass x
    float inertiaScale = 1;
};

struct SuspensionUpgrade {  // L1, 2032 + 80·level
    SuspensionParams front;
    SuspensionParams rear;
    float lowerCentre = 0;  // taken off the centre of mass z
    float frontAxleZ = 0;   // added to the front axles' z: a higher axle lowers the body
    float rearAxleZ = 0;    // added to the rear axles' z
};

struct EngineUpgrade {  // L2 (1136 + 64·level) and L5 (1328 + 64·level); all added
    float idleRpm = 0;
    float redlineRpm = 0;
    float maxRpm = 0;
    float engineInertia = 0;
    std::array<float, 9> torque{};
    std::array<float, 3> engineBrake{};
};

struct NitrousUpgrade {  // L4, 1904 + 16·level
    float capacity = 0;
    std::int32_t shots = 0;
    float value952 = 0;
    float torque = 0;
};

struct TransmissionUpgrade {  // L6, 944 + 64·level
    float launchFactor = 0;
    float value708 = 0;
    std::array<float, 2> finalDrive{};
    float rearDriveShare = 0;
    float clutchCapacity = 0;
    float clutchRate = 0;
    std::array<float, 8> ratios{};
};

struct TyreUpgrade {  // L7, 1664 / 1696 + 64·level
    TyreParams front;
    TyreParams rear;
};

struct BrakeUpgrade {  // L8, 2048 + 16·level
    float brakeTorque = 0;
    float handbrakeTorque = 0;
    float brakeBalance = 0;
};

struct UpgradeSwitches {
    float massReduction = 0;              // S0, 2352: taken off the mass factor
    float rearDriveShare = 0;             // S6, 2356: replaces the share
    float nitrousTorque = 0;              // S4, 2360
    float brakeTorque = 0;                // S8, 2364
    std::array<float, 4> tyre{};          // S7, 2368..2380: added at 492, 524, 496, 528
    std::array<float, 9> torqueA{};       // S2, 2384
    std::array<float, 9> torqueB{};       // S5, 2420
    std::array<float, 9> torqueBonus{};   // S3, 2456
};

struct CarUpgradeTables {
    std::array<WeightUpgrade, 3> weight{};
    std::array<SuspensionUpgrade, 3> suspension{};
    std::array<EngineUpgrade, 3> engine{};
    std::array<std::array<float, 9>, 3> torqueBonus{};  // L3, 1536 + 48·level: replaces the bonus curve
    std::array<NitrousUpgrade, 3> nitrous{};
    std::array<EngineUpgrade, 3> engine2{};
    std::array<TransmissionUpgrade, 3> transmission{};
    std::array<TyreUpgrade, 3> tyres{};
    std::array<BrakeUpgrade, 3> brakes{};
    std::array<std::array<float, 3>, 3> downforce9{};   // L9, 1952 + 16·level: added
    std::array<std::array<float, 3>, 3> downforce10{};  // L10, 2000 + 16·level: added
    UpgradeSwitches switches;
};

struct CarTypeEntry {
    VehicleParams params;  // `record` is ignored; `usageIsZero` follows `usage`
    std::string thirdName;
    std::uint8_t value220 = 0;
    std::int16_t value3160 = 0;
    std::array<std::int32_t, 5> values3168{};
    std::int32_t price = 0;
    std::vector<std::uint8_t> byteList;  // at most 8 bytes; its length goes to 217
    CarUpgradeTables upgrades;
};

std::vector<std::uint8_t> carTypeRecordBytes(const CarTypeEntry& car);
// A 0x34600 chunk whose records start at a 16-byte file position.
void writeCarTypes(ChunkWriter& w, std::span<const CarTypeEntry> cars);
// The same for records already made, e.g. damaged ones for a test.
void writeCarTypeRecords(ChunkWriter& w, std::span<const std::vector<std::uint8_t>> records);

}  // namespace velk::gamegen

/*
 * Builds the car that the tests of the type loader and of the tuning code share. A stock parameter
 * set and a full set of upgrade rows are joined into one writer entry, and a list of such entries
 * becomes an in-memory chunk file that the loaders can read. A test can change fields of the entry
 * before it is written, so the car as built has to pass the loader's plausibility check. Expected
 * results in the tests are worked out from these numbers, so a change here can move results there.
 */
#pragma once
// A car type whose fields and upgrade rows all hold different values, so a
// value read from the wrong offset or a row of the wrong level shows.
#include "engine/data/chunk.h"
#include "engine/data/vehicle_params.h"
#include "tools/gamegen/car_types_writer.h"
#include "tools/gamegen/chunk_writer.h"

#include <cstring>
#include <string>
#include <vector>

namespace velk::test {

// The stock values must stay plausible, or loadCarTypes refuses each file made from them: mass
// between 0.1 and 20, one to six gears, idle below the redline, and the redline not above the
// maximum.
inline VehicleParams distinctParams(const std::string& name) {
    VehicleParams p;
    p.name = name;
    // 45 characters: longer than the 32 a summary keeps, shorter than the 64 the record holds.
    p.fullName = std::string(40, 'F') + "-full";
    p.centreOfMass = {0.11f, -0.02f, 0.47f};
    for (int k = 0; k < 4; ++k) {
        const float f = static_cast<float>(k);
        // Wheels 0 and 1 sit at positive x, even wheels at positive y. The small steps by k keep
        // mirrored wheels apart: wheel 3 gets z 0.303 and radius 0.316.
        p.wheels[static_cast<std::size_t>(k)] = {
            {k < 2 ? 1.3f : -1.2f, k % 2 == 0 ? 0.74f : -0.74f, 0.30f + 0.001f * f}, 0.31f + 0.002f * f,
            0.205f + 0.01f * f, (k % 2 == 0 ? 0.75f : -0.75f) + 0.001f * f, (k % 2 == 0 ? 0.80f : -0.80f) - 0.001f * f};
    }
    p.tyre[0] = {7.5f, 1.01f, 0.55f, 0.125f, 1.08f};
    p.tyre[1] = {7.0f, 1.02f, 0.57f, 0.25f, 1.10f};
    p.mass = 1.3f;
    p.inertiaBox = {4.0f, 1.75f, 1.25f};
    // A ramp from 0.01 to 0.16 cannot be the inertia of a box, so a matrix that tuning has worked
    // out anew differs from this one.
    for (int i = 0; i < 16; ++i) p.inertia[static_cast<std::size_t>(i)] = 0.01f * static_cast<float>(i + 1);
    p.inertiaScale = 1.15f;
    p.suspension[0] = {3.0f, 29.0f, 1.8f, 2.7f, 10.0f, 0.09f, -0.11f};
    p.suspension[1] = {3.5f, 27.0f, 1.7f, 2.6f, 9.0f, 0.085f, -0.12f};
    p.launchFactor = 0.5f;
    p.finalDrive = {4.1f, 4.2f};
    p.rearDriveShare = 1.0f;
    p.clutchCapacity = 0.0075f;
    p.gearCount = 5;
    p.clutchRate = 3.75f;
    // Forward gears start at entry 2, so five gears fill entries 2 to 6 and entry 7 stays zero.
    // This has to agree with gearCount above.
    p.ratios = {-3.4f, 0.0f, 3.2f, 2.1f, 1.5f, 1.15f, 0.9f, 0.0f};
    p.idleRpm = 900;
    p.redlineRpm = 7000;
    p.maxRpm = 7500;
    p.engineInertia = 0.0002f;
    p.torque = {0.16f, 0.2f, 0.23f, 0.25f, 0.26f, 0.25f, 0.23f, 0.2f, 0.12f};
    p.torqueBonus = {0.001f, 0.002f, 0.003f, 0.004f, 0.005f, 0.006f, 0.007f, 0.008f, 0.009f};
    p.engineBrake = {0.02f, 0.035f, 0.05f};
    p.dragCoefficient = 0.0004f;
    p.downforce = {0.003f, 0.004f};
    p.downforceFactor = 1.25f;
    p.steeringFactor = 0.95f;
    p.brakeTorque = 0.22f;
    p.handbrakeTorque = 0.3f;
    p.brakeBalance = 0.38f;
    p.rearSlide = {0.3f, 0.6f};
    p.yawTorqueLimit = 6.5f;
    p.values924 = {1.5f, -2.5f};
    p.nitrousCapacity = 3.5f;
    p.nitrousShots = 2;
    p.nitrousValue952 = 0.75f;
    p.nitrousTorque = 0.07f;
    p.hasExtra = true;
    p.usage = 7;
    for (int i = 0; i < 5; ++i) {
        const auto u = static_cast<std::uint16_t>(i);
        // 60000 does not fit a signed 16-bit number, so reading the shorts as signed would change
        // the value.
        p.table2912[static_cast<std::size_t>(i)] = {{u, static_cast<std::uint16_t>(60000 + u)}, {i, -i, 1000 + i}};
        p.table2992[static_cast<std::size_t>(i)] = {{static_cast<std::uint16_t>(10 + u), 7}, {-100 - i, 2 * i, 3 * i}};
    }
    return p;
}

// Upgrade rows whose every value differs from row to row and table to table:
// value = table · 100 + level · 10 + position / 100 in spirit, kept small enough
// for a plausible tuned car.
inline gamegen::CarUpgradeTables distinctUpgrades() {
    gamegen::CarUpgradeTables u;
    for (int i = 0; i < 3; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // Row i belongs to level i + 1, so a test that fits level 2 compares with row 1.
        const float l = static_cast<float>(i + 1);
        u.weight[at] = {1.0f - 0.03f * l, 0.01f * l, 1.1f + 0.01f * l};
        gamegen::SuspensionUpgrade& s = u.suspension[at];
        s.front = {3.0f + l, 30.0f + l, 2.0f + l, 3.0f + l, 11.0f + l, 0.1f + 0.001f * l, -0.1f - 0.001f * l};
        s.rear = {4.0f + l, 28.0f + l, 1.9f + l, 2.8f + l, 10.0f + l, 0.095f + 0.001f * l, -0.11f - 0.001f * l};
        s.lowerCentre = 0.01f * l;
        s.frontAxleZ = 0.011f * l;
        s.rearAxleZ = 0.012f * l;
        gamegen::EngineUpgrade& e = u.engine[at];
        e.idleRpm = 10.0f * l;
        // The redline gains less than the maximum at each level, 300 against 330 at level 3, so a
        // tuned car still passes the plausibility check.
        e.redlineRpm = 100.0f * l;
        e.maxRpm = 110.0f * l;
        e.engineInertia = 0.00001f * l;
        for (std::size_t k = 0; k < 9; ++k) e.torque[k] = 0.001f * l + 0.0001f * static_cast<float>(k);
        e.engineBrake = {0.001f * l, 0.002f * l, 0.003f * l};
        gamegen::EngineUpgrade& e2 = u.engine2[at];
        e2.idleRpm = 5.0f * l;
        e2.redlineRpm = 50.0f * l;
        e2.maxRpm = 60.0f * l;
        // Negative, unlike the first engine table, so a swapped table shows in the sign. Level 3
        // still leaves 0.0002 - 0.00003 = 0.00017.
        e2.engineInertia = -0.00001f * l;
        for (std::size_t k = 0; k < 9; ++k) e2.torque[k] = 0.002f * l + 0.0002f * static_cast<float>(k);
        e2.engineBrake = {0.004f * l, 0.005f * l, 0.006f * l};
        for (std::size_t k = 0; k < 9; ++k) u.torqueBonus[at][k] = 0.01f * l + 0.001f * static_cast<float>(k);
        u.nitrous[at] = {2.0f * l, i + 1, 0.5f * l, 0.05f * l};
        gamegen::TransmissionUpgrade& t = u.transmission[at];
        t.launchFactor = 0.5f + 0.01f * l;
        t.value708 = 7.0f * l;
        t.finalDrive = {4.0f + 0.1f * l, 4.05f + 0.1f * l};
        t.rearDriveShare = 0.9f - 0.1f * l;
        t.clutchCapacity = 0.008f + 0.001f * l;
        t.clutchRate = 4.0f + l;
        // Here entry 7 is filled too, which gives six forward gears where the stock car has five.
        t.ratios = {-3.3f - 0.1f * l, 0.0f, 3.1f - 0.1f * l, 2.0f, 1.45f, 1.1f, 0.9f, 0.75f + 0.01f * l};
        u.tyres[at] = {{8.0f - 0.1f * l, 1.0f + 0.01f * l, 0.6f + 0.01f * l, 0.01f * l, 1.1f + 0.01f * l},
                       {7.5f - 0.1f * l, 1.1f + 0.01f * l, 0.62f + 0.01f * l, 0.02f * l, 1.12f + 0.01f * l}};
        u.brakes[at] = {0.25f + 0.01f * l, 0.32f + 0.01f * l, 0.4f + 0.01f * l};
        u.downforce9[at] = {0.0001f * l, 0.0002f * l, 0.01f * l};
        u.downforce10[at] = {0.0003f * l, 0.0004f * l, 0.02f * l};
    }
    gamegen::UpgradeSwitches& w = u.switches;
    w.massReduction = 0.05f;
    // Must differ from the transmission rows' 0.8, 0.7 and 0.6, or a test could not tell which of
    // the two was applied last.
    w.rearDriveShare = 0.55f;
    w.nitrousTorque = 0.015f;
    w.brakeTorque = 0.035f;
    w.tyre = {0.021f, 0.022f, 0.023f, 0.024f};
    for (std::size_t k = 0; k < 9; ++k) {
        w.torqueA[k] = 0.0011f * static_cast<float>(k + 1);
        w.torqueB[k] = 0.0007f * static_cast<float>(k + 1);
        w.torqueBonus[k] = 0.0013f * static_cast<float>(k + 1);
    }
    return u;
}

inline gamegen::CarTypeEntry distinctCar(const std::string& name) {
    gamegen::CarTypeEntry car;
    car.params = distinctParams(name);
    car.upgrades = distinctUpgrades();
    car.thirdName = "third";
    // The top bit is set, so a sign-extended read would not give 0xA5 back.
    car.value220 = 0xA5;
    car.value3160 = -1234;
    car.values3168 = {1, -2, 3, -4, 5};
    car.price = 12345;
    car.byteList = {9, 8, 7};
    return car;
}

// A float inside a record, for tests that look at exact bytes.
inline float recordFloat(const std::vector<std::uint8_t>& record, std::size_t at) {
    float v;
    // Copying the bytes avoids an unaligned or wrongly typed read. The caller must keep at + 4
    // within the record, since nothing checks it here.
    std::memcpy(&v, record.data() + at, 4);
    return v;
}
inline void setRecordFloat(std::vector<std::uint8_t>& record, std::size_t at, float v) {
    std::memcpy(record.data() + at, &v, 4);
}

// The path names no file on disk; it is the prefix that the loader's error messages carry, so
// tests of messages pass their own.
inline ChunkFile carFile(const std::vector<gamegen::CarTypeEntry>& cars, const std::string& path = "GLOBALB.BUN") {
    gamegen::ChunkWriter w;
    gamegen::writeCarTypes(w, cars);
    return ChunkFile(path, w.finish());
}

}  // namespace velk::test

/*
 * Lays out a car type as a fixed-size binary record and writes the records one after another into
 * a single chunk. carTypeRecordBytes creates the buffer and hands it to small helpers that store
 * groups of fields at fixed byte offsets, so the offsets, not the order of the calls, set the
 * format. writeCarTypes converts a whole list and passes the bytes to writeCarTypeRecords, which
 * can also be called directly with records that are already built.
 */
#include "tools/gamegen/car_types_writer.h"

#include "tools/gamegen/record_bytes.h"

#include <stdexcept>

namespace velk::gamegen {
namespace {

// A braced list gives the compiler nothing to deduce N from, hence calls such as putFloats<5>. A
// list shorter than N still compiles and stores zeros at the end, so keep the count in step with
// the list.
template <std::size_t N>
void putFloats(RecordBytes& r, std::size_t at, const std::array<float, N>& values) {
    for (std::size_t i = 0; i < N; ++i) r.put(at + 4 * i, values[i]);
}

void putVec3(RecordBytes& r, std::size_t at, const Vec3& v) {
    r.put(at, v.x);
    r.put(at + 4, v.y);
    r.put(at + 8, v.z);
}

void putTyre(RecordBytes& r, std::size_t at, const TyreParams& t) {
    // The unused value is still written, since it holds the place that puts longitudinalGrip at
    // offset 16.
    putFloats<5>(r, at, {t.peakSlipAngle, t.nominalLoad, t.lateralGrip, t.unused, t.longitudinalGrip});
}

void putSuspension(RecordBytes& r, std::size_t at, const SuspensionParams& s) {
    putFloats<7>(r, at, {s.progression, s.springRate, s.bumpDamping, s.reboundDamping, s.antiRoll, s.bumpStop,
                         s.fullExtension});
}

void putEngine(RecordBytes& r, std::size_t at, const EngineUpgrade& e) {
    putFloats<4>(r, at, {e.idleRpm, e.redlineRpm, e.maxRpm, e.engineInertia});
    // From 16 to 52 there is room for nine floats of torque.
    putFloats(r, at + 16, e.torque);
    putFloats(r, at + 52, e.engineBrake);
}

void putPhysics(RecordBytes& r, const VehicleParams& p) {
    putVec3(r, 272, p.centreOfMass);
    for (std::size_t k = 0; k < 4; ++k) {
        // Wheels take 48 bytes each, so the last starts at 432 and ends at 480, where the tyres
        // begin.
        const std::size_t at = 288 + 48 * k;
        const WheelParams& w = p.wheels[k];
        putVec3(r, at, w.position);
        r.put(at + 16, w.tyreRadius);
        r.put(at + 20, w.tyreWidth);
        r.put(at + 28, w.offsetStock);
        r.put(at + 32, w.offsetWide);
    }
    putTyre(r, 480, p.tyre[0]);
    putTyre(r, 512, p.tyre[1]);
    r.put(544, p.mass);
    putVec3(r, 548, p.inertiaBox);
    putFloats(r, 560, p.inertia);
    r.put(624, p.inertiaScale);
    putSuspension(r, 640, p.suspension[0]);
    putSuspension(r, 672, p.suspension[1]);
    r.put(704, p.launchFactor);
    putFloats(r, 712, p.finalDrive);
    r.put(720, p.rearDriveShare);
    r.put(724, p.clutchCapacity);
    r.put(728, p.gearCount);
    r.put(732, p.clutchRate);
    putFloats(r, 736, p.ratios);
    putFloats<4>(r, 768, {p.idleRpm, p.redlineRpm, p.maxRpm, p.engineInertia});
    putFloats(r, 784, p.torque);
    putFloats(r, 820, p.torqueBonus);
    putFloats(r, 856, p.engineBrake);
    r.put(880, p.dragCoefficient);
    putFloats(r, 884, p.downforce);
    r.put(892, p.downforceFactor);
    putFloats<4>(r, 896, {p.steeringFactor, p.brakeTorque, p.handbrakeTorque, p.brakeBalance});
    putFloats(r, 912, p.rearSlide);
    r.put(920, p.yawTorqueLimit);
    putFloats(r, 924, p.values924);
    r.put(944, p.nitrousCapacity);
    r.put(948, p.nitrousShots);
    r.put(952, p.nitrousValue952);
    r.put(956, p.nitrousTorque);
}

void putUpgrades(RecordBytes& r, const CarUpgradeTables& u) {
    for (std::size_t i = 0; i < 3; ++i) {
        // Rows count from level 1. Level 0 of the weight table would fall on 944, where putPhysics
        // has stored the nitrous values. The tables lie end to end from 960 to 2352, in another
        // order than the code fills them.
        const std::size_t level = i + 1;
        const WeightUpgrade& w = u.weight[i];
        putFloats<3>(r, 944 + 16 * level, {w.massFactor, w.centreShiftX, w.inertiaScale});

        const SuspensionUpgrade& s = u.suspension[i];
        const std::size_t base = 2032 + 80 * level;
        putSuspension(r, base, s.front);
        putSuspension(r, base + 32, s.rear);
        putFloats<3>(r, base + 64, {s.lowerCentre, s.frontAxleZ, s.rearAxleZ});

        putEngine(r, 1136 + 64 * level, u.engine[i]);
        putFloats(r, 1536 + 48 * level, u.torqueBonus[i]);

        const NitrousUpgrade& n = u.nitrous[i];
        r.put(1904 + 16 * level, n.capacity);
        r.put(1908 + 16 * level, n.shots);
        r.put(1912 + 16 * level, n.value952);
        r.put(1916 + 16 * level, n.torque);

        putEngine(r, 1328 + 64 * level, u.engine2[i]);

        const TransmissionUpgrade& t = u.transmission[i];
        // The row repeats the layout that putPhysics uses from 704 on: row + 16 answers to 720 and
        // row + 32 to 736. row + 24 is skipped; it matches 728, the gear count, which is not
        // written for an upgrade.
        const std::size_t row = 944 + 64 * level;
        putFloats<2>(r, row, {t.launchFactor, t.value708});
        putFloats(r, row + 8, t.finalDrive);
        putFloats<2>(r, row + 16, {t.rearDriveShare, t.clutchCapacity});
        r.put(row + 28, t.clutchRate);
        putFloats(r, row + 32, t.ratios);

        putTyre(r, 1664 + 64 * level, u.tyres[i].front);
        putTyre(r, 1696 + 64 * level, u.tyres[i].rear);

        const BrakeUpgrade& b = u.brakes[i];
        putFloats<3>(r, 2048 + 16 * level, {b.brakeTorque, b.handbrakeTorque, b.brakeBalance});

        putFloats(r, 1952 + 16 * level, u.downforce9[i]);
        putFloats(r, 2000 + 16 * level, u.downforce10[i]);
    }
    const UpgradeSwitches& s = u.switches;
    putFloats<4>(r, 2352, {s.massReduction, s.rearDriveShare, s.nitrousTorque, s.brakeTorque});
    putFloats(r, 2368, s.tyre);
    putFloats(r, 2384, s.torqueA);
    putFloats(r, 2420, s.torqueB);
    putFloats(r, 2456, s.torqueBonus);
}

void putTableEntry(RecordBytes& r, std::size_t at, const CarTypeTableEntry& e) {
    r.put(at, e.shorts[0]);
    r.put(at + 2, e.shorts[1]);
    for (std::size_t i = 0; i < 3; ++i) r.put(at + 4 + 4 * i, e.values[i]);
}

}  // namespace

std::vector<std::uint8_t> carTypeRecordBytes(const CarTypeEntry& car) {
    const VehicleParams& p = car.params;
    // The record keeps the list at 3200 and its length in the single byte at 217. A list of more
    // than eight bytes stops here, before anything is built.
    if (car.byteList.size() > 8) throw std::logic_error("car type byte list longer than 8: " + p.name);
    RecordBytes r(kCarTypeRecordSize);
    r.text(0, 32, p.name);
    r.text(64, 64, p.fullName);
    r.text(192, 16, car.thirdName);
    r.put<std::uint8_t>(216, p.hasExtra ? 1 : 0);
    r.put(217, static_cast<std::uint8_t>(car.byteList.size()));
    r.put(220, car.value220);
    putPhysics(r, p);
    putUpgrades(r, car.upgrades);
    for (std::size_t i = 0; i < 5; ++i) {
        putTableEntry(r, 2912 + 16 * i, p.table2912[i]);
        putTableEntry(r, 2992 + 16 * i, p.table2992[i]);
    }
    r.put(3156, p.usage);
    r.put(3160, car.value3160);
    for (std::size_t i = 0; i < 5; ++i) r.put(3168 + 4 * i, car.values3168[i]);
    r.put(3196, car.price);
    for (std::size_t i = 0; i < car.byteList.size(); ++i) r.put(3200 + i, car.byteList[i]);
    return r.bytes();
}

void writeCarTypeRecords(ChunkWriter& w, std::span<const std::vector<std::uint8_t>> records) {
    // The records follow each other with no count or separator written here. An empty list still
    // opens and closes the chunk.
    w.begin(0x34600, 16);
    for (const std::vector<std::uint8_t>& record : records) w.write(record);
    w.end();
}

void writeCarTypes(ChunkWriter& w, std::span<const CarTypeEntry> cars) {
    std::vector<std::vector<std::uint8_t>> records;
    records.reserve(cars.size());
    // The records are built before the chunk is opened, so a byte list that is too long throws
    // while w is still untouched.
    for (const CarTypeEntry& car : cars) records.push_back(carTypeRecordBytes(car));
    writeCarTypeRecords(w, records);
}

}  // namespace velk::gamegen

/*
 * Reads the car type table of a chunk file in two forms: complete physics blocks and short
 * summaries. Both loaders take the first matching top-level chunk and step through the fixed-size
 * records behind its alignment padding. loadCarTypes decodes each one with readCarTypeRecord and
 * refuses the whole table if one is implausible, while loadCarTypeSummaries reads just a fixed
 * number of records and a few fields. The decoder and the plausibility check also serve the
 * tuning, which feeds an edited record back through them.
 */
#include "engine/data/car_types.h"

#include "engine/data/car_record_layout.h"
#include "engine/data/database_table.h"

#include <stdexcept>

namespace velk {
namespace {

Vec3 readVec3(ByteView r, std::uint32_t at) { return Vec3{r.f32(at), r.f32(at + 4), r.f32(at + 8)}; }

// The destination's size sets how many floats are read, so changing an array's length in the
// struct also changes which bytes of the record it covers.
template <std::size_t N>
void readFloats(ByteView r, std::uint32_t at, std::array<float, N>& out) {
    for (std::uint32_t i = 0; i < N; ++i) out[i] = r.f32(at + 4 * i);
}

// Takes seven floats in a row; the last four of the 32 bytes per axle are left out.
SuspensionParams readSuspension(ByteView r, std::uint32_t at) {
    return SuspensionParams{r.f32(at),      r.f32(at + 4),  r.f32(at + 8), r.f32(at + 12),
                            r.f32(at + 16), r.f32(at + 20), r.f32(at + 24)};
}

// An entry fills its 16 bytes exactly: two 16-bit values, then three 32-bit ones.
CarTypeTableEntry readTableEntry(ByteView r, std::uint32_t at) {
    CarTypeTableEntry e;
    e.shorts = {r.u16(at), r.u16(at + 2)};
    e.values = {r.i32(at + 4), r.i32(at + 8), r.i32(at + 12)};
    return e;
}

// The first top-level car table; its records start at the payload's first
// 16-byte file position.
const Chunk* findCarTable(const std::vector<Chunk>& top) {
    for (const Chunk& chunk : top)
        if (chunk.id == kCarTypeChunkId) return &chunk;
    return nullptr;
}

}  // namespace

VehicleParams readCarTypeRecord(ByteView record) {
    using namespace car_record;
    // Cuts a longer view down to one record, so the copy kept at the end has exactly the size that
    // tuneCarType demands.
    const ByteView r = record.sub(0, kCarTypeRecordSize);
    VehicleParams p;
    p.name = fixedText(r, kName, 32);
    p.fullName = fixedText(r, kFullName, 64);
    p.centreOfMass = readVec3(r, kCentreOfMass);
    for (std::uint32_t k = 0; k < 4; ++k) {
        // Wheels 0 and 1 are the front pair, 2 and 3 the rear; wheel 2 starts at 288 + 48 * 2 =
        // 384.
        const std::uint32_t at = wheel(k);
        WheelParams& w = p.wheels[k];
        w.position = readVec3(r, at + kWheelPosition);
        w.tyreRadius = r.f32(at + kWheelTyreRadius);
        w.tyreWidth = r.f32(at + kWheelTyreWidth);
        w.offsetStock = r.f32(at + kWheelOffsetStock);
        w.offsetWide = r.f32(at + kWheelOffsetWide);
    }
    for (std::uint32_t a = 0; a < 2; ++a) {
        const std::uint32_t at = tyres(a);
        p.tyre[a] = TyreParams{r.f32(at + kTyrePeakSlipAngle), r.f32(at + kTyreNominalLoad),
                               r.f32(at + kTyreLateralGrip), r.f32(at + kTyreUnusedValue),
                               r.f32(at + kTyreLongitudinalGrip)};
    }
    p.mass = r.f32(kMass);
    p.inertiaBox = readVec3(r, kInertiaBox);
    readFloats(r, kInertia, p.inertia);
    p.inertiaScale = r.f32(kInertiaScale);
    p.suspension[0] = readSuspension(r, suspension(0));
    p.suspension[1] = readSuspension(r, suspension(1));
    p.launchFactor = r.f32(kLaunchFactor);
    readFloats(r, kFinalDrive, p.finalDrive);
    p.rearDriveShare = r.f32(kRearDriveShare);
    p.clutchCapacity = r.f32(kClutchCapacity);
    p.gearCount = r.i32(kGearCount);
    p.clutchRate = r.f32(kClutchRate);
    readFloats(r, kRatios, p.ratios);
    p.idleRpm = r.f32(kIdleRpm);
    p.redlineRpm = r.f32(kRedlineRpm);
    p.maxRpm = r.f32(kMaxRpm);
    p.engineInertia = r.f32(kEngineInertia);
    readFloats(r, kTorque, p.torque);
    readFloats(r, kTorqueBonus, p.torqueBonus);
    readFloats(r, kEngineBrake, p.engineBrake);
    p.dragCoefficient = r.f32(kDragCoefficient);
    readFloats(r, kDownforce, p.downforce);
    p.downforceFactor = r.f32(kDownforceFactor);
    p.steeringFactor = r.f32(kSteeringFactor);
    p.brakeTorque = r.f32(kBrakeTorque);
    p.handbrakeTorque = r.f32(kHandbrakeTorque);
    p.brakeBalance = r.f32(kBrakeBalance);
    readFloats(r, kRearSlide, p.rearSlide);
    p.yawTorqueLimit = r.f32(kYawTorqueLimit);
    readFloats(r, kValues924, p.values924);
    p.nitrousCapacity = r.f32(kNitrousCapacity);
    p.nitrousShots = r.i32(kNitrousShots);
    p.nitrousValue952 = r.f32(kNitrousValue952);
    p.nitrousTorque = r.f32(kNitrousTorque);
    p.hasExtra = r.u8(kHasExtra) != 0;
    p.usage = r.i32(kUsage);
    // Derived from the value just read, so it has no place of its own in the record.
    p.usageIsZero = p.usage == 0;
    for (std::uint32_t i = 0; i < 5; ++i) {
        p.table2912[i] = readTableEntry(r, kTable2912 + kTableEntryStride * i);
        p.table2992[i] = readTableEntry(r, kTable2992 + kTableEntryStride * i);
    }
    // Keeps the raw bytes as an owned copy, because tuneCarType edits by offset and needs the
    // upgrade tables, which are not decoded here.
    p.record.assign(r.data(), r.data() + r.length());
    return p;
}

bool isPlausibleCarType(const VehicleParams& p) {
    // Written so that a NaN fails every comparison and with it the check.
    const bool massOk = p.mass > 0.1f && p.mass < 20.0f;
    // Six is also the most gears the tuning can count from a transmission row; raising one limit
    // means looking at the other.
    const bool gearsOk = p.gearCount >= 1 && p.gearCount <= 6;
    // Redline may equal the maximum speed, but idle must lie strictly below redline: 800, 7000,
    // 7000 passes and 7000, 7000, 8000 does not.
    const bool speedsOk = p.idleRpm > 0.0f && p.idleRpm < p.redlineRpm && p.redlineRpm <= p.maxRpm;
    return !p.name.empty() && massOk && gearsOk && speedsOk;
}

// Shared so that the loader and the tuning refuse a record in the same words.
std::string implausibleCarTypeMessage(const std::string& name) {
    return "CarTypeInfo-Datensatz '" + name + "' ist unplausibel (Layout falsch?)";
}

std::vector<VehicleParams> loadCarTypes(const ChunkFile& file) {
    const std::vector<Chunk> top = children(file, file.view());
    const Chunk* chunk = findCarTable(top);
    if (chunk == nullptr) throwTableError(file, ": kein CarTypeInfo-Chunk 0x34600");
    // The records are what follows the alignment padding, so that is the size
    // that must divide into whole records; the raw chunk size counts the padding.
    const ByteView table = payload(*chunk, file.view(), 16);
    // With records of 0xc90 (3216) bytes, 6432 bytes make two cars and 6433 are refused. An empty
    // table passes and gives an empty list.
    if (table.length() % kCarTypeRecordSize != 0)
        throwTableError(file, ": Chunk 0x34600 hat " + std::to_string(table.length()) + " Byte, kein Vielfaches von 0xc90");
    std::vector<VehicleParams> types;
    types.reserve(table.length() / kCarTypeRecordSize);
    // The position is 64 bits wide, so the step past the last record cannot wrap around and
    // restart the loop.
    for (std::uint64_t at = 0; at < table.length(); at += kCarTypeRecordSize) {
        VehicleParams p = readCarTypeRecord(table.sub(at, kCarTypeRecordSize));
        if (!isPlausibleCarType(p)) throwTableError(file, implausibleCarTypeMessage(p.name));
        types.push_back(std::move(p));
    }
    return types;
}

std::vector<CarTypeSummary> loadCarTypeSummaries(const ChunkFile& file) {
    const std::vector<Chunk> top = children(file, file.view());
    const Chunk* chunk = findCarTable(top);
    if (chunk == nullptr) throwTableError(file, ": keine CarTypeInfo (Chunk 0x34600)");
    const ByteView table = payload(*chunk, file.view(), 16);
    // The division drops a partial record at the end. Unlike loadCarTypes, this accepts a table
    // that is not a whole number of records, and it ignores whatever follows the last one it
    // needs.
    if (table.length() / kCarTypeRecordSize < kCarTypeSummaryCount)
        throwTableError(file, ": CarTypeInfo-Chunk kürzer als 35 Records");
    std::vector<CarTypeSummary> cars;
    cars.reserve(kCarTypeSummaryCount);
    for (std::uint32_t i = 0; i < kCarTypeSummaryCount; ++i) {
        const ByteView r = table.sub(std::uint64_t{i} * kCarTypeRecordSize, kCarTypeRecordSize);
        CarTypeSummary s;
        s.index = i;
        s.name = fixedText(r, 0, 32);
        // Reads 32 bytes where readCarTypeRecord takes 64 from the same offset, so a long name can
        // come out shorter here than in fullName.
        s.secondName = fixedText(r, 64, 32);
        s.thirdName = fixedText(r, 192, 16);
        s.usage = r.i32(3156);
        s.price = r.i32(3196);
        s.value3160 = r.i16(3160);
        for (std::uint32_t k = 0; k < 5; ++k) s.values3168[k] = r.i32(3168 + 4 * k);
        // The list has room for eight bytes; a longer count would run into
        // the bytes after the field.
        const std::uint8_t count = r.u8(217);
        if (count > kCarTypeByteListMax)
            throwTableError(file, "CarTypeInfo-Datensatz '" + s.name + "': Byteliste länger als 8");
        // At most eight bytes from 3200 end at 3208, still inside the record; a count of 0 leaves
        // the list empty.
        const ByteView list = r.sub(3200, count);
        s.byteList.assign(list.data(), list.data() + list.length());
        s.value220 = r.u8(220);
        for (std::uint32_t k = 0; k < 4; ++k) {
            // These numbers repeat the wheel layout of car_record (kWheels, kWheelStride and the
            // offsets within a wheel), so a change there has to be made here too.
            const std::uint32_t at = 288 + 48 * k;
            s.wheels[k] = CarTypeSummaryWheel{r.f32(at),      r.f32(at + 4),  r.f32(at + 8), r.f32(at + 16),
                                              r.f32(at + 20), r.f32(at + 28), r.f32(at + 32)};
        }
        cars.push_back(std::move(s));
    }
    return cars;
}

// The reference points into `types` and holds only while that vector lives and is not changed. The
// match is exact, including case, and the first one wins; an unknown name throws, so callers never
// get an empty result.
const VehicleParams& findCarType(const std::vector<VehicleParams>& types, const std::string& name) {
    for (const VehicleParams& p : types)
        if (p.name == name) return p;
    throw std::runtime_error("Auto '" + name + "' steht nicht in GLOBALB.BUN (CarTypeInfo)");
}

}  // namespace velk

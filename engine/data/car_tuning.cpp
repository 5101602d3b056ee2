/*
 * Applies upgrades to a car by editing a copy of its raw record and decoding the result again.
 * tuneCarType reads stock values and upgrade rows from the untouched record and writes to a
 * WorkingRecord. Within a group the level's row goes in before the switches, since a copied row
 * would wipe out what a switch had added. Mass comes before inertia, the drift blend follows all
 * upgrades, and the downforce bonus comes last because it needs the drift factor.
 */
#include "engine/data/car_tuning.h"

#include "engine/data/byte_view.h"
#include "engine/data/car_record_layout.h"
#include "engine/data/car_types.h"

#include <cstring>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

namespace velk {

// Columns as tuneCarType uses them: 4 is the rear axle's part of the grip, 5 to 8 the grip share
// by tyre level, 9 to 12 the mass share and 13 to 16 the inertia scale share by weight level, 17
// the downforce factor, 18 the rear drive share.
const std::array<std::array<float, 27>, 3> kDriftTuningTable = {{
    {-14, -11, -7, 0.55f, 0.55f, 0, 0.2f, 0.3f, 0.5f, 0, 0.05f, 0.1f, 0.15f, 1, 0.95f, 0.9f, 0.85f, 0.35f, 0.175f,
     0.55f, 0.7f, 0.85f, 1, 1, 0, -0.7f, -0.9f},
    {-9, -7.5f, -5, 0.55f, 0.5f, 0, 0.2f, 0.3f, 0.5f, 0, 0.05f, 0.1f, 0.15f, 1, 0.95f, 0.9f, 0.85f, 0.35f, 0.5f, 5,
     4.6f, 4.3f, 4, 1.2f, 0, -0.7f, -0.9f},
    {-10, -9, -8, 0.55f, 0.6f, 0, 0.15f, 0.2f, 0.3f, 0, 0.05f, 0.1f, 0.15f, 1, 0.95f, 0.9f, 0.85f, 0.35f, 0.825f,
     1.3f, 1.35f, 1.4f, 1.4f, 1.1f, 0, -0.7f, -0.9f},
}};

namespace {

// The working copy of the record, changed in place by record offset. Offsets
// are the fixed ones of the format, so every access stays inside the copy.
class WorkingRecord {
public:
    explicit WorkingRecord(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

    float f32(std::uint32_t at) const { return view().f32(at); }
    void setF32(std::uint32_t at, float value) {
        (void)view().f32(at);  // the same bounds check as a read
        std::memcpy(bytes_.data() + at, &value, sizeof value);
    }
    void addF32(std::uint32_t at, float delta) { setF32(at, f32(at) + delta); }
    void setI32(std::uint32_t at, std::int32_t value) {
        (void)view().i32(at);
        std::memcpy(bytes_.data() + at, &value, sizeof value);
    }
    // `count` bytes from the reference at `from` to `to`.
    void copy(std::uint32_t to, ByteView reference, std::uint32_t from, std::uint32_t count) {
        // Both ranges are taken as views first, so the bounds are checked before any byte is
        // written.
        const ByteView source = reference.sub(from, count);
        (void)view().sub(to, count);
        std::memcpy(bytes_.data() + to, source.data(), count);
    }

    ByteView view() const { return ByteView(bytes_.data(), static_cast<std::uint32_t>(bytes_.size())); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

// A level counts only as 1, 2 or 3; anything else is no upgrade (0).
std::uint32_t counted(std::int32_t level) { return level >= 1 && level <= 3 ? static_cast<std::uint32_t>(level) : 0; }

const std::array<float, 27>& driftRow(float rearDriveShare) {
    // The middle row includes both limits, 0.2 and 0.8.
    if (rearDriveShare < 0.2f) return kDriftTuningTable[0];
    if (rearDriveShare <= 0.8f) return kDriftTuningTable[1];
    return kDriftTuningTable[2];
}

}  // namespace

VehicleParams tuneCarType(const VehicleParams& type, const TuningInput& input, int raceKind) {
    using namespace car_record;
    if (type.record.size() != kCarTypeRecordSize) throw std::runtime_error("CarInfo ohne Datensatz: " + type.name);
    // Must stay the unmodified record: the mass factor, the drift blend and the final downforce
    // step all need stock values after the copy has changed.
    const ByteView ref(type.record.data(), kCarTypeRecordSize);
    WorkingRecord rec(type.record);

    const std::uint32_t l0 = counted(input.levels[0]);
    const std::uint32_t l1 = counted(input.levels[1]);
    const std::uint32_t l7 = counted(input.levels[7]);
    auto on = [&](int s) { return input.switches[static_cast<std::size_t>(s)] != 0; };
    constexpr std::uint32_t kHeight = kWheelPosition + 8;  // z of a wheel's position
    constexpr std::uint32_t kCentreHeight = kCentreOfMass + 8;

    // Suspension: both axles' springs and dampers, ride height at the wheels,
    // and the centre of mass lowered with it.
    if (l1 != 0) {
        // Level 2 gives 2032 + 80 * 2 = 2192. Springs and dampers are replaced from the row, while
        // the heights in it are changes added to the stock ones.
        const std::uint32_t base = kSuspensionRows + kSuspensionRowStride * l1;
        rec.copy(suspension(0), ref, base, kSuspensionStride);
        rec.copy(suspension(1), ref, base + kSuspensionStride, kSuspensionStride);
        for (std::uint32_t k : {0u, 1u}) rec.addF32(wheel(k) + kHeight, ref.f32(base + kSuspensionRowFrontHeight));
        for (std::uint32_t k : {2u, 3u}) rec.addF32(wheel(k) + kHeight, ref.f32(base + kSuspensionRowRearHeight));
        rec.addF32(kCentreHeight, -ref.f32(base + kSuspensionRowCentreDrop));
    }
    // Tyres.
    if (l7 != 0) {
        rec.copy(tyres(0), ref, kFrontTyreRows + kTyreRowStride * l7, kTyreStride);
        rec.copy(tyres(1), ref, kRearTyreRows + kTyreRowStride * l7, kTyreStride);
    }
    if (on(7)) {
        for (std::uint32_t axle : {0u, 1u}) {
            rec.addF32(tyres(axle) + kTyreUnusedValue, ref.f32(kTyreSwitchUnusedValue + 4 * axle));
            rec.addF32(tyres(axle) + kTyreLongitudinalGrip, ref.f32(kTyreSwitchLongitudinalGrip + 4 * axle));
        }
    }
    // Downforce.
    for (const auto& [level, table] :
         {std::pair{input.levels[10], kDownforceRows}, std::pair{input.levels[9], kDownforceRowsSecond}}) {
        const std::uint32_t l = counted(level);
        if (l == 0) continue;
        // The third float lands on kDownforceFactor (884 + 8 = 892). Both tables add, so two
        // fitted levels stack.
        for (std::uint32_t i = 0; i < 3; ++i)
            rec.addF32(kDownforce + 4 * i, ref.f32(table + kDownforceRowStride * l + 4 * i));
    }
    // Brakes.
    if (const std::uint32_t l = counted(input.levels[8]); l != 0) {
        rec.copy(kBrakeTorque, ref, kBrakeRows + kBrakeRowStride * l, 8);
        rec.setF32(kBrakeBalance, ref.f32(kBrakeRows + kBrakeRowStride * l + kBrakeRowBalance));
    }
    if (on(8)) rec.addF32(kBrakeTorque, ref.f32(kBrakeSwitch));
    // Engine: speeds, inertia and torque curve, then engine braking.
    for (const auto& [level, table] :
         {std::pair{input.levels[2], kEngineRows}, std::pair{input.levels[5], kEngineRowsSecond}}) {
        const std::uint32_t l = counted(level);
        if (l == 0) continue;
        const std::uint32_t row = table + kEngineRowStride * l;
        // Thirteen floats from 768 run through idle, redline and maximum speed, engine inertia and
        // the nine torque values, ending right before kTorqueBonus at 820.
        for (std::uint32_t i = 0; i < 13; ++i) rec.addF32(kIdleRpm + 4 * i, ref.f32(row + 4 * i));
        for (std::uint32_t i = 0; i < 3; ++i) rec.addF32(kEngineBrake + 4 * i, ref.f32(row + kEngineRowBraking + 4 * i));
    }
    if (const std::uint32_t l = counted(input.levels[3]); l != 0)
        rec.copy(kTorqueBonus, ref, kTorqueBonusRows + kTorqueBonusRowStride * l, 36);
    for (const auto& [s, curve, table] : {std::tuple{2, kTorque, kTorqueCurveSwitch2},
                                          std::tuple{5, kTorque, kTorqueCurveSwitch5},
                                          std::tuple{3, kTorqueBonus, kTorqueBonusSwitch3}}) {
        if (!on(s)) continue;
        for (std::uint32_t i = 0; i < 9; ++i) rec.addF32(curve + 4 * i, ref.f32(table + 4 * i));
    }
    // Nitrous.
    if (const std::uint32_t l = counted(input.levels[4]); l != 0)
        rec.copy(kNitrousCapacity, ref, kNitrousRows + kNitrousRowStride * l, 16);
    if (on(4)) rec.addF32(kNitrousTorque, ref.f32(kNitrousSwitch));
    // Transmission; the gear count follows the forward ratios the row gives.
    if (const std::uint32_t l = counted(input.levels[6]); l != 0) {
        const std::uint32_t row = kTransmissionRows + kTransmissionRowStride * l;
        // The row mirrors the record from kLaunchFactor on, so each field sits at its own distance
        // from there. The copies leave out the gear count's place, which is worked out below.
        rec.copy(kLaunchFactor, ref, row, 16);
        rec.copy(kRearDriveShare, ref, row + (kRearDriveShare - kLaunchFactor), 8);
        rec.copy(kClutchRate, ref, row + (kClutchRate - kLaunchFactor), 4);
        rec.copy(kRatios, ref, row + (kRatios - kLaunchFactor), 32);
        // Skips the first two of the eight ratios. Counting stops at the first zero, so 3.1, 2.0,
        // 1.4, 0 gives three gears, and the limit of six keeps the scan inside the ratios. A zero
        // in first place gives no gears, which the plausibility check refuses.
        const std::uint32_t firstGear = row + (kRatios - kLaunchFactor) + 8;
        std::int32_t gears = 0;
        while (gears < 6 && ref.f32(firstGear + 4 * static_cast<std::uint32_t>(gears)) != 0.0f) ++gears;
        rec.setI32(kGearCount, gears);
    }
    if (on(6)) rec.setF32(kRearDriveShare, ref.f32(kDriveShareSwitch));
    // Weight.
    float c = 1.0f;
    if (l0 != 0) {
        const std::uint32_t row = kWeightRows + kWeightRowStride * l0;
        c = ref.f32(row);
        rec.addF32(kCentreOfMass, ref.f32(row + 4));
        rec.setF32(kInertiaScale, ref.f32(row + 8));
    }
    // The switch lowers the factor itself: 0.9 with a switch value of 0.05 leaves 0.85 of the
    // stock mass.
    if (on(0)) c -= ref.f32(kWeightSwitch);
    rec.setF32(kMass, ref.f32(kMass) * c);
    // Inertia of the box at the new mass.
    {
        const float m = rec.f32(kMass);
        const float a = rec.f32(kInertiaBox), b = rec.f32(kInertiaBox + 4), h = rec.f32(kInertiaBox + 8);
        // Every fifth element is the diagonal of the 4 x 4 matrix, so this resets it to identity
        // before the three moments of a solid box go in at bytes 0, 20 and 40. Mass 1.2 and sides
        // 4, 2, 1 give 0.5, 1.7 and 2.0.
        for (std::uint32_t i = 0; i < 16; ++i) rec.setF32(kInertia + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
        rec.setF32(kInertia, m * (b * b + h * h) / 12.0f);
        rec.setF32(kInertia + 20, m * (a * a + h * h) / 12.0f);
        rec.setF32(kInertia + 40, m * (a * a + b * b) / 12.0f);
    }
    // Drift races take back most of the weight and grip changes.
    float d = 1.0f;
    if (raceKind == kDriftRaceKind) {
        // Picks the row by the tuned drive share, so it has to run before that share is
        // overwritten below.
        const std::array<float, 27>& R = driftRow(rec.f32(kRearDriveShare));
        // Keeps `share` of the change from stock: stock 1.5, tuned 1.2 and share 0.1 give 1.47.
        // Share 0 restores stock, so at weight level 0 the weight switch has no effect on the mass
        // in a drift race.
        auto blend = [&](std::uint32_t at, float share) { rec.setF32(at, (rec.f32(at) - ref.f32(at)) * share + ref.f32(at)); };
        blend(kMass, R[9 + l0]);
        blend(kInertiaScale, R[13 + l0]);
        const float j = R[5 + l7];
        blend(tyres(0) + kTyreUnusedValue, (1.0f - R[4]) * j);
        blend(tyres(0) + kTyreLongitudinalGrip, (1.0f - R[4]) * j);
        blend(tyres(1) + kTyreUnusedValue, R[4] * j);
        blend(tyres(1) + kTyreLongitudinalGrip, R[4] * j);
        d = R[17];
        rec.setF32(kRearDriveShare, R[18]);
    }
    // Downforce grows with the share of the grip-related upgrades fitted: H is
    // a fraction of the nine possible levels, so it is divided as a real number.
    const float H = static_cast<float>(l7 + l0 + l1) / 9.0f;
    // 2048 is also row 3 of the table at 2000 (2000 + 16 * 3), so this adds its stock and top
    // rows, scaled. Levels 3, 2 and 1 give H = 6/9; in a drift race d = 0.35 brings that to about
    // 0.23.
    for (std::uint32_t i = 0; i < 3; ++i)
        rec.addF32(kDownforce + 4 * i, (ref.f32(kDownforceRows + 4 * i) + ref.f32(kBrakeRows + 4 * i)) * H * d);

    // The result carries the tuned bytes as its own record. Tuning it again would take them as
    // stock and stack the upgrades, so start from the untuned type each time.
    VehicleParams tuned = readCarTypeRecord(rec.view());
    if (!isPlausibleCarType(tuned)) throw std::runtime_error(implausibleCarTypeMessage(tuned.name));
    return tuned;
}

}  // namespace velk

/*
 * Checks how upgrade levels and switches change a car's parameters, and how a drift race then
 * blends the result back towards stock. The fixture writes a car into a chunk file, loads it again
 * and tunes the loaded copy, so the upgrade rows reach the tuning code through the raw record and
 * not through the writer's structs. A test that edits the car must therefore load it again before
 * tuning. Expected values are computed from the fixture's rows, with exact comparison where a
 * value is copied and float tolerance where it is calculated.
 */
#include "engine/data/car_tuning.h"

#include "engine/data/car_types.h"

#include "data/car_test_support.h"
#include "support/error_text.h"

#include <gtest/gtest.h>

#include <climits>

namespace velk {
namespace {

using test::errorOf;
using test::recordFloat;

// Goes through the full loader, so the car has to be plausible before any upgrade. The element is
// copied out before the temporary vector dies.
VehicleParams loaded(const gamegen::CarTypeEntry& car) { return loadCarTypes(test::carFile({car}))[0]; }

// Moments of a solid box, on the diagonal of a 4x4 matrix. The stock mass 1.3 and box 4 x 1.75 x
// 1.25 give i[0] = 1.3 * (3.0625 + 1.5625) / 12, about 0.501.
std::array<float, 16> boxInertia(float m, const Vec3& box) {
    std::array<float, 16> i{};
    i[0] = m * (box.y * box.y + box.z * box.z) / 12.0f;
    i[5] = m * (box.x * box.x + box.z * box.z) / 12.0f;
    i[10] = m * (box.x * box.x + box.y * box.y) / 12.0f;
    i[15] = 1.0f;
    return i;
}

// GoogleTest builds a new fixture for each test, so edits to the car do not reach the next one.
class CarTuning : public ::testing::Test {
protected:
    // Each call starts from the untouched base, so one test can tune repeatedly without the
    // upgrades adding up.
    VehicleParams tune(const TuningInput& input, int raceKind = 0) const { return tuneCarType(base, input, raceKind); }

    // The downforce that step 16 adds for `levels` counted levels of L0, L1
    // and L7 with the drift factor d.
    float extraDownforce(std::size_t i, int levels, float d = 1.0f) const {
        // Uses the level 3 rows whatever levels are fitted; nine is three upgrades at three levels
        // each. For i = 0 and two levels: (0.0003 + 0.0009) * 2 / 9, about 0.00027. Index 2 is the
        // addition to the downforce factor.
        return (car.upgrades.downforce9[2][i] + car.upgrades.downforce10[2][i]) * (static_cast<float>(levels) / 9.0f) * d;
    }

    gamegen::CarTypeEntry car = test::distinctCar("TUNE");
    // Must be declared after car: members are initialised in declaration order and this one reads
    // car.
    VehicleParams base = loaded(car);
};

TEST_F(CarTuning, NothingFittedChangesOnlyTheInertia) {
    const VehicleParams tuned = tune({});
    VehicleParams expected = base;
    expected.inertia = boxInertia(base.mass, base.inertiaBox);
    // The raw bytes are taken over here because the loop below compares them, leaving out the
    // matrix.
    expected.record = tuned.record;
    EXPECT_EQ(tuned, expected);
    ASSERT_NE(tuned.inertia, base.inertia);  // the fixture's matrix is not the box's
    for (std::size_t at = 0; at < kCarTypeRecordSize; ++at) {
        // Bytes 560 to 623 are the sixteen floats of the inertia matrix, the one part that may
        // differ.
        if (at < 560 || at >= 624) {
            ASSERT_EQ(tuned.record[at], base.record[at]) << "byte " << at;
        }
    }
}

TEST_F(CarTuning, LevelsOutsideOneToThreeCountAsNoUpgrade) {
    const VehicleParams none = tune({});
    // 0 and 4 are the nearest values outside the range. INT_MIN is there because subtracting one
    // before the range check would overflow.
    for (std::int32_t level : {0, 4, -1, 100, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(level);
        TuningInput input;
        input.levels.fill(level);
        EXPECT_EQ(tune(input), none);
        EXPECT_EQ(tune(input, kDriftRaceKind), tune({}, kDriftRaceKind));
    }
}

TEST_F(CarTuning, SuspensionReplacesSpringsAndLowersTheCar) {
    TuningInput input;
    input.levels[1] = 2;
    const VehicleParams t = tune(input);
    const gamegen::SuspensionUpgrade& row = car.upgrades.suspension[1];
    EXPECT_EQ(t.suspension[0], row.front);
    EXPECT_EQ(t.suspension[1], row.rear);
    // The level 2 row gives 0.011 * 2 for the front axle and 0.012 * 2 for the rear. Raising the
    // wheels while the centre of mass drops by 0.02 is what lowers the car.
    EXPECT_FLOAT_EQ(t.wheels[0].position.z, base.wheels[0].position.z + 0.022f);
    EXPECT_FLOAT_EQ(t.wheels[1].position.z, base.wheels[1].position.z + 0.022f);
    EXPECT_FLOAT_EQ(t.wheels[2].position.z, base.wheels[2].position.z + 0.024f);
    EXPECT_FLOAT_EQ(t.wheels[3].position.z, base.wheels[3].position.z + 0.024f);
    EXPECT_FLOAT_EQ(t.centreOfMass.z, base.centreOfMass.z - 0.02f);
    EXPECT_EQ(t.centreOfMass.x, base.centreOfMass.x);
    // Two suspension levels also count towards the extra downforce, although no downforce part is
    // fitted.
    for (std::size_t i = 0; i < 2; ++i) EXPECT_FLOAT_EQ(t.downforce[i], base.downforce[i] + extraDownforce(i, 2));
    EXPECT_FLOAT_EQ(t.downforceFactor, base.downforceFactor + extraDownforce(2, 2));
}

TEST_F(CarTuning, TyresAndTheirSwitch) {
    TuningInput input;
    input.levels[7] = 3;
    input.switches[7] = 1;
    const VehicleParams t = tune(input);
    const gamegen::TyreUpgrade& row = car.upgrades.tyres[2];
    EXPECT_EQ(t.tyre[0].peakSlipAngle, row.front.peakSlipAngle);
    EXPECT_EQ(t.tyre[0].lateralGrip, row.front.lateralGrip);
    // The row replaces the stock tyre and the switch adds on top: 0.03 + 0.021 at the front. The
    // four switch values are ordered front and rear for this field, then front and rear for the
    // longitudinal grip.
    EXPECT_FLOAT_EQ(t.tyre[0].unused, row.front.unused + 0.021f);
    EXPECT_FLOAT_EQ(t.tyre[0].longitudinalGrip, row.front.longitudinalGrip + 0.023f);
    EXPECT_EQ(t.tyre[1].nominalLoad, row.rear.nominalLoad);
    EXPECT_FLOAT_EQ(t.tyre[1].unused, row.rear.unused + 0.022f);
    EXPECT_FLOAT_EQ(t.tyre[1].longitudinalGrip, row.rear.longitudinalGrip + 0.024f);
    EXPECT_FLOAT_EQ(t.downforce[1], base.downforce[1] + extraDownforce(1, 3));
}

TEST_F(CarTuning, DownforceLevelsAddTheirRows) {
    TuningInput input;
    input.levels[10] = 1;
    input.levels[9] = 2;
    const VehicleParams t = tune(input);
    // These two levels add their own rows and do not count towards the extra downforce, so no such
    // term appears here. Level 10 gives 0.0003 and level 9 gives 0.0002.
    EXPECT_FLOAT_EQ(t.downforce[0], base.downforce[0] + 0.0003f + 0.0002f);
    EXPECT_FLOAT_EQ(t.downforce[1], base.downforce[1] + 0.0004f + 0.0004f);
    EXPECT_FLOAT_EQ(t.downforceFactor, base.downforceFactor + 0.02f + 0.02f);
}

TEST_F(CarTuning, BrakesAndTheirSwitch) {
    TuningInput input;
    input.levels[8] = 2;
    input.switches[8] = 1;
    const VehicleParams t = tune(input);
    // The level replaces all three brake values, but the switch adds to the brake torque alone.
    EXPECT_FLOAT_EQ(t.brakeTorque, 0.27f + 0.035f);
    EXPECT_FLOAT_EQ(t.handbrakeTorque, 0.34f);
    EXPECT_FLOAT_EQ(t.brakeBalance, 0.42f);
    EXPECT_EQ(t.brakeBalance, car.upgrades.brakes[1].brakeBalance);
}

TEST_F(CarTuning, BothEngineLevelsAdd) {
    TuningInput input;
    input.levels[2] = 1;
    input.levels[5] = 3;
    const VehicleParams t = tune(input);
    // Level 1 of one table and level 3 of the other: 900 + 10 + 5 * 3 = 925. Both add to stock
    // instead of replacing it.
    EXPECT_FLOAT_EQ(t.idleRpm, 900.0f + 10.0f + 15.0f);
    EXPECT_FLOAT_EQ(t.redlineRpm, 7000.0f + 100.0f + 150.0f);
    EXPECT_FLOAT_EQ(t.maxRpm, 7500.0f + 110.0f + 180.0f);
    EXPECT_FLOAT_EQ(t.engineInertia, 0.0002f + 0.00001f - 0.00003f);
    for (std::size_t k = 0; k < 9; ++k)
        EXPECT_FLOAT_EQ(t.torque[k], base.torque[k] + car.upgrades.engine[0].torque[k] + car.upgrades.engine2[2].torque[k]);
    EXPECT_FLOAT_EQ(t.engineBrake[0], 0.02f + 0.001f + 0.012f);
    EXPECT_FLOAT_EQ(t.engineBrake[2], 0.05f + 0.003f + 0.018f);
    EXPECT_EQ(t.torqueBonus, base.torqueBonus);
}

TEST_F(CarTuning, TorqueBonusRowThenTheCurveSwitches) {
    TuningInput input;
    input.levels[3] = 2;
    // Switches 2 and 5 act although their levels are 0, so a switch needs no fitted level.
    input.switches[2] = 1;
    input.switches[5] = 1;
    input.switches[3] = 1;
    const VehicleParams t = tune(input);
    const gamegen::UpgradeSwitches& s = car.upgrades.switches;
    for (std::size_t k = 0; k < 9; ++k) {
        EXPECT_FLOAT_EQ(t.torque[k], base.torque[k] + s.torqueA[k] + s.torqueB[k]);
        // The bonus row replaces the stock curve, while the torque curve above is added to. The
        // first point is 0.02 + 0.0013, without the stock 0.001.
        EXPECT_FLOAT_EQ(t.torqueBonus[k], car.upgrades.torqueBonus[1][k] + s.torqueBonus[k]);
    }
}

TEST_F(CarTuning, NitrousRowAndSwitch) {
    TuningInput input;
    input.levels[4] = 3;
    input.switches[4] = 1;
    const VehicleParams t = tune(input);
    EXPECT_EQ(t.nitrousCapacity, 6.0f);
    EXPECT_EQ(t.nitrousShots, 3);
    EXPECT_EQ(t.nitrousValue952, 1.5f);
    EXPECT_FLOAT_EQ(t.nitrousTorque, 0.15f + 0.015f);
}

TEST_F(CarTuning, TransmissionRowSetsTheGearCountFromItsRatios) {
    car.upgrades.transmission[1].ratios[4] = 0.0f;  // level 2: the third forward gear is missing
    car.upgrades.transmission[2].ratios[2] = 0.0f;  // level 3: no forward gear at all
    // The rows travel in the record, so the changed ratios count only after loading again. Loading
    // succeeds because a bad upgrade row is not noticed until it is fitted.
    base = loaded(car);

    TuningInput input;
    input.levels[6] = 1;
    const VehicleParams t = tune(input);
    const gamegen::TransmissionUpgrade& row = car.upgrades.transmission[0];
    EXPECT_EQ(t.gearCount, 6);
    EXPECT_EQ(t.ratios, row.ratios);
    EXPECT_EQ(t.launchFactor, row.launchFactor);
    // Read from the raw record, which shows that tuning writes its results back into the bytes as
    // well.
    EXPECT_EQ(recordFloat(t.record, 708), row.value708);
    EXPECT_EQ(t.finalDrive, row.finalDrive);
    EXPECT_EQ(t.rearDriveShare, row.rearDriveShare);
    EXPECT_EQ(t.clutchCapacity, row.clutchCapacity);
    EXPECT_EQ(t.clutchRate, row.clutchRate);

    input.levels[6] = 2;
    // Counting stops at the first zero ratio: entries 2 and 3 are filled, entry 4 is not, and the
    // filled entries after it do not count.
    EXPECT_EQ(tune(input).gearCount, 2);
    // No forward gear left: the tuned record fails the check like a bad file.
    input.levels[6] = 3;
    EXPECT_EQ(errorOf([&] { tune(input); }), "CarTypeInfo-Datensatz 'TUNE' ist unplausibel (Layout falsch?)");
}

TEST_F(CarTuning, DriveShareSwitchComesAfterTheTransmission) {
    TuningInput input;
    input.levels[6] = 2;
    input.switches[6] = 1;
    // The row alone would give 0.7. The switch sets the share and does not add to it, so it has to
    // run second.
    EXPECT_EQ(tune(input).rearDriveShare, 0.55f);
}

TEST_F(CarTuning, WeightLevelAndSwitchScaleTheMassAndTheInertia) {
    TuningInput input;
    input.levels[0] = 2;
    input.switches[0] = 1;
    const VehicleParams t = tune(input);
    // The switch lowers the factor before it is multiplied: 1.3 * 0.89 = 1.157. Scaling twice, by
    // 0.94 and 0.95, would give about 1.161.
    const float mass = 1.3f * ((1.0f - 0.06f) - 0.05f);
    EXPECT_FLOAT_EQ(t.mass, mass);
    EXPECT_FLOAT_EQ(t.centreOfMass.x, 0.11f + 0.02f);
    EXPECT_FLOAT_EQ(t.inertiaScale, 1.12f);
    const std::array<float, 16> inertia = boxInertia(t.mass, base.inertiaBox);
    for (std::size_t i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(t.inertia[i], inertia[i]) << i;
    EXPECT_FLOAT_EQ(t.downforce[0], base.downforce[0] + extraDownforce(0, 2));

    TuningInput switchOnly;
    switchOnly.switches[0] = 1;
    EXPECT_FLOAT_EQ(tune(switchOnly).mass, 1.3f * 0.95f);
    // The switch changes the mass only; the inertia scale comes from a level's row.
    EXPECT_EQ(tune(switchOnly).inertiaScale, base.inertiaScale);
}

TEST_F(CarTuning, DriftRaceTakesBackMostOfWeightAndGrip) {
    TuningInput input;
    input.levels[0] = 1;
    input.levels[7] = 2;
    input.switches[7] = 1;
    const VehicleParams t = tune(input, kDriftRaceKind);
    const std::array<float, 27>& R = kDriftTuningTable[2];  // rear-wheel drive
    const gamegen::TyreUpgrade& tyres = car.upgrades.tyres[1];

    const float workedMass = 1.3f * 0.97f;
    // The pattern of the whole blend: the gain over stock is scaled and added to stock again, so a
    // factor of 1 keeps the upgrade and 0 removes it.
    EXPECT_FLOAT_EQ(t.mass, (workedMass - 1.3f) * R[10] + 1.3f);
    EXPECT_FLOAT_EQ(t.inertiaScale, (1.11f - 1.15f) * R[14] + 1.15f);
    // The inertia was worked out before the drift blend, from the worked mass.
    EXPECT_FLOAT_EQ(t.inertia[0], boxInertia(workedMass, base.inertiaBox)[0]);
    const float j = R[7];
    // R[4] splits the gain between the axles: the front gets 1 - R[4], the rear R[4]. Both are
    // then scaled by R[7].
    EXPECT_FLOAT_EQ(t.tyre[0].unused, (tyres.front.unused + 0.021f - 0.125f) * (1 - R[4]) * j + 0.125f);
    EXPECT_FLOAT_EQ(t.tyre[0].longitudinalGrip, (tyres.front.longitudinalGrip + 0.023f - 1.08f) * (1 - R[4]) * j + 1.08f);
    EXPECT_FLOAT_EQ(t.tyre[1].unused, (tyres.rear.unused + 0.022f - 0.25f) * R[4] * j + 0.25f);
    EXPECT_FLOAT_EQ(t.tyre[1].longitudinalGrip, (tyres.rear.longitudinalGrip + 0.024f - 1.10f) * R[4] * j + 1.10f);
    EXPECT_EQ(t.tyre[0].lateralGrip, tyres.front.lateralGrip);  // not blended
    EXPECT_EQ(t.rearDriveShare, R[18]);
    // One weight level and two tyre levels make three, and the drift row scales the addition.
    for (std::size_t i = 0; i < 2; ++i) EXPECT_FLOAT_EQ(t.downforce[i], base.downforce[i] + extraDownforce(i, 3, R[17]));
}

TEST_F(CarTuning, DriftRowFollowsTheDriveShare) {
    struct Case {
        float share;
        float expected;
    };
    // The values sit on either side of both limits: 0.2 and 0.8 belong to the middle row. The
    // stock share is 1.0, so the row must be chosen from the share after the switch. Race kind 1
    // leaves the share alone.
    for (const Case& c : {Case{0.1f, 0.175f}, Case{0.19f, 0.175f}, Case{0.2f, 0.5f}, Case{0.8f, 0.5f},
                          Case{0.81f, 0.825f}, Case{1.0f, 0.825f}}) {
        SCOPED_TRACE(c.share);
        car.upgrades.switches.rearDriveShare = c.share;
        base = loaded(car);
        TuningInput input;
        input.switches[6] = 1;
        EXPECT_EQ(tune(input).rearDriveShare, c.share);
        EXPECT_EQ(tune(input, kDriftRaceKind).rearDriveShare, c.expected);
        EXPECT_EQ(tune(input, 1).rearDriveShare, c.share);
    }
}

TEST_F(CarTuning, DriftRaceWithoutUpgradesKeepsTheStockMass) {
    const VehicleParams t = tune({}, kDriftRaceKind);
    // Exact equality holds because the gain is zero, whatever factor it is multiplied by. The
    // drive share has no such blend and is overwritten even on a stock car.
    EXPECT_EQ(t.mass, base.mass);
    EXPECT_EQ(t.downforce, base.downforce);
    EXPECT_EQ(t.rearDriveShare, kDriftTuningTable[2][18]);
}

TEST_F(CarTuning, ATypeWithoutItsRecordCannotBeTuned) {
    VehicleParams bare = base;
    bare.record.clear();
    EXPECT_EQ(errorOf([&] { tuneCarType(bare, {}, 0); }), "CarInfo ohne Datensatz: TUNE");
    // One byte short is refused like an empty record, so a partly filled one is never read past
    // its end.
    bare.record.assign(kCarTypeRecordSize - 1, 0);
    EXPECT_EQ(errorOf([&] { tuneCarType(bare, {}, 0); }), "CarInfo ohne Datensatz: TUNE");
}

TEST_F(CarTuning, ATunedRecordIsCheckedLikeAnUntunedOne) {
    // 7000 + 1000 = 8000 against 7500 + 110 = 7610. The untuned car still loads.
    car.upgrades.engine[0].redlineRpm = 1000.0f;  // past the maximum, which gains only 110
    base = loaded(car);
    TuningInput input;
    input.levels[2] = 1;
    EXPECT_EQ(errorOf([&] { tune(input); }), "CarTypeInfo-Datensatz 'TUNE' ist unplausibel (Layout falsch?)");
}

TEST_F(CarTuning, TuningWorksFromTheReferenceNotFromEarlierSteps) {
    // L2 and L5 both add to the same fields; each reads its own row of the
    // reference, so fitting both equals the sum of fitting each.
    TuningInput a, b, both;
    a.levels[2] = 3;
    b.levels[5] = 2;
    both.levels[2] = 3;
    both.levels[5] = 2;
    const VehicleParams ta = tune(a), tb = tune(b), tboth = tune(both);
    // 300 from the first table and 100 from the second have to give 400 together.
    EXPECT_FLOAT_EQ(tboth.redlineRpm - base.redlineRpm, (ta.redlineRpm - base.redlineRpm) + (tb.redlineRpm - base.redlineRpm));
}

}  // namespace
}  // namespace velk

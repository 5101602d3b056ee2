/*
 * Builds the whole garage of the demo game from one compact table, kCars, and writes it out as car
 * types, a part database and materials. writeDemoGarage drives it: demoCarTypes turns each row
 * into a physics block, then derives the upgrade tables from that finished block, so physics has
 * to run before upgrades. A row's index feeds small variations as well, so moving a row changes
 * the car's figures and not just its place. Parts and materials refer to cars, models and each
 * other only by hashed names, so the strings on both sides of a reference must match exactly.
 */
#include "tools/gamegen/demo_garage.h"

#include "engine/data/name_hash.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace velk::gamegen {
namespace {

// Decides the rear axle's share of the drive, how far forward the centre of mass sits, the extra
// grip of driven rear tyres and the yaw torque limit.
enum class Drive { Front, All, Rear };

// What distinguishes one demo car from the next; the rest of its block is
// worked out from these with the proportions of a road car.
struct CarSpec {
    // Stem of all the car's part names and the source of its car key, so renaming a car changes
    // every hash made in addCarParts.
    const char* name;
    // The first word, cut to 15 characters, also becomes the car's third name through shortName.
    const char* fullName;
    Drive drive;
    // Tonnes go with kN and kN·m throughout: one kN accelerates one tonne at 1 m/s², so no
    // conversion factors appear in the physics.
    float mass;        // t
    float wheelbase;   // m
    float track;       // m
    float tyreRadius;  // m
    float tyreWidth;   // m
    float peakTorque;  // kN·m
    // Must lie strictly between 0 and 1, because torqueCurve divides by the square of it and of
    // its distance to 1.
    float peakAt;      // where the torque peaks, as a share of idle..maximum
    // In rpm. The redline fixes the top gear ratio, while the torque samples are spread from idle
    // to maxRpm.
    float idle, redline, maxRpm;
    // From 2 to 6: gearRatios divides by gears - 1, and its eight slots leave six after reverse
    // and neutral.
    int gears;
    // Does not alter the top speed, since topGearRatio divides by it again. A larger value
    // shortens the lower gears, whose first ratio is chosen without regard to it.
    float finalDrive;
    // Also sets a tier from 0 to 3 in demoCarTypes, one step per 10000.
    std::int32_t price;
    bool extra;
    float nitrous;  // seconds of stock nitrous, 0 for none
    // Switches to a taller, softer and slower car, reduces its parts to body and wheel, and
    // selects the traffic fields in demoCarTypes.
    bool traffic;
};

// Table order matters: the front end and the career see the first 35, and the
// career starts in the third (cheap on purpose).
constexpr CarSpec kCars[] = {
    {"RX7", "Kaldora RX7 Rotary", Drive::Rear, 1.28f, 2.43f, 1.46f, 0.31f, 0.225f, 0.29f, 0.55f, 1000, 8000, 8500, 5, 4.10f, 19000, false, 0, false},
    {"WIESEL", "Wiesel City 1.4", Drive::Front, 1.08f, 2.45f, 1.42f, 0.29f, 0.185f, 0.13f, 0.45f, 850, 6200, 6800, 5, 4.20f, 4000, false, 0, false},
    {"PIKO", "Piko Sport 1.6", Drive::Front, 1.12f, 2.50f, 1.44f, 0.30f, 0.195f, 0.15f, 0.50f, 850, 6800, 7200, 5, 4.06f, 2000, false, 0, false},
    {"KESTREL", "Kestrel GTi", Drive::Front, 1.22f, 2.55f, 1.48f, 0.305f, 0.205f, 0.19f, 0.50f, 900, 7000, 7500, 5, 3.94f, 8000, false, 0, false},
    {"MARDER", "Marder Coupe 2.0", Drive::Front, 1.25f, 2.58f, 1.50f, 0.31f, 0.215f, 0.20f, 0.55f, 900, 7200, 7600, 6, 4.05f, 9500, false, 0, false},
    {"ORKAN", "Orkan Turbo", Drive::All, 1.42f, 2.60f, 1.52f, 0.32f, 0.225f, 0.34f, 0.45f, 900, 7000, 7500, 6, 3.90f, 26000, false, 3, false},
    {"TAIFUN", "Taifun Evolution", Drive::All, 1.38f, 2.55f, 1.52f, 0.32f, 0.225f, 0.36f, 0.50f, 950, 7500, 8000, 5, 4.53f, 28000, true, 0, false},
    {"FALKE", "Falke 240", Drive::Rear, 1.24f, 2.48f, 1.47f, 0.305f, 0.205f, 0.22f, 0.55f, 800, 6900, 7300, 5, 3.70f, 7500, false, 0, false},
    {"LUCHS", "Luchs Roadster", Drive::Rear, 1.10f, 2.30f, 1.42f, 0.30f, 0.195f, 0.17f, 0.60f, 900, 7200, 7600, 5, 4.30f, 6000, false, 0, false},
    {"HABICHT", "Habicht S20", Drive::Rear, 1.26f, 2.40f, 1.47f, 0.31f, 0.215f, 0.22f, 0.75f, 1000, 8800, 9200, 6, 4.10f, 16000, false, 0, false},
    {"SPERBER", "Sperber Type S", Drive::Front, 1.18f, 2.60f, 1.49f, 0.31f, 0.205f, 0.21f, 0.75f, 1000, 8400, 8800, 6, 4.40f, 12000, false, 0, false},
    {"BUSSARD", "Bussard 3.0 Twin", Drive::Rear, 1.52f, 2.55f, 1.53f, 0.325f, 0.245f, 0.40f, 0.45f, 800, 6800, 7200, 6, 3.55f, 34000, true, 0, false},
    {"KOMET", "Komet 350", Drive::Rear, 1.45f, 2.65f, 1.54f, 0.32f, 0.235f, 0.36f, 0.55f, 750, 6400, 6800, 6, 3.54f, 24000, false, 0, false},
    {"NOVA_GT", "Nova GT", Drive::Rear, 1.40f, 2.57f, 1.52f, 0.32f, 0.235f, 0.31f, 0.55f, 850, 7000, 7400, 6, 3.73f, 21000, false, 0, false},
    {"QUASAR", "Quasar V6", Drive::Front, 1.36f, 2.70f, 1.55f, 0.315f, 0.215f, 0.27f, 0.50f, 800, 6600, 7000, 5, 3.68f, 13000, false, 0, false},
    {"VORTEX", "Vortex 2.0T", Drive::All, 1.48f, 2.58f, 1.53f, 0.32f, 0.225f, 0.33f, 0.40f, 850, 6900, 7300, 6, 3.85f, 23000, false, 0, false},
    {"ZEPHYRA", "Zephyra Sport", Drive::Front, 1.15f, 2.52f, 1.46f, 0.30f, 0.195f, 0.16f, 0.60f, 850, 7000, 7400, 5, 4.25f, 5000, false, 0, false},
    {"NIMBUS", "Nimbus 1.8", Drive::Front, 1.20f, 2.62f, 1.47f, 0.305f, 0.195f, 0.17f, 0.50f, 800, 6500, 7000, 5, 4.10f, 5500, false, 0, false},
    {"CIRRUS", "Cirrus Coupe", Drive::Front, 1.24f, 2.56f, 1.48f, 0.305f, 0.205f, 0.18f, 0.55f, 800, 6800, 7200, 5, 4.00f, 6500, false, 0, false},
    {"BOREAS", "Boreas V8", Drive::Rear, 1.58f, 2.72f, 1.56f, 0.33f, 0.245f, 0.42f, 0.40f, 700, 6000, 6500, 6, 3.42f, 32000, false, 0, false},
    {"MISTRA", "Mistra 1.3", Drive::Front, 1.05f, 2.40f, 1.40f, 0.29f, 0.175f, 0.12f, 0.55f, 900, 6800, 7200, 5, 4.30f, 3000, false, 0, false},
    {"SOLANO", "Solano Turbo", Drive::Front, 1.30f, 2.60f, 1.50f, 0.31f, 0.215f, 0.26f, 0.40f, 850, 6500, 7000, 5, 3.90f, 11000, false, 0, false},
    {"PAMPERO", "Pampero 4x4", Drive::All, 1.50f, 2.55f, 1.52f, 0.32f, 0.215f, 0.30f, 0.45f, 850, 6700, 7100, 5, 4.11f, 19500, false, 0, false},
    {"CHINOOK", "Chinook RS", Drive::Rear, 1.33f, 2.47f, 1.49f, 0.31f, 0.225f, 0.27f, 0.60f, 900, 7600, 8000, 6, 3.91f, 17500, false, 0, false},
    {"HARMATTAN", "Harmattan 3.2", Drive::All, 1.56f, 2.50f, 1.55f, 0.325f, 0.235f, 0.33f, 0.55f, 850, 7200, 7600, 6, 3.44f, 30000, false, 0, false},
    {"FOEHN", "Foehn Speedster", Drive::Rear, 1.14f, 2.30f, 1.45f, 0.30f, 0.205f, 0.20f, 0.65f, 950, 7800, 8200, 5, 4.20f, 14000, false, 0, false},
    {"BRISA", "Brisa 1.6 16V", Drive::Front, 1.10f, 2.47f, 1.44f, 0.30f, 0.185f, 0.15f, 0.60f, 850, 7000, 7400, 5, 4.20f, 3500, false, 0, false},
    {"ALIZE", "Alize Cabrio", Drive::Front, 1.27f, 2.54f, 1.47f, 0.305f, 0.205f, 0.19f, 0.55f, 850, 6600, 7000, 5, 3.95f, 7000, false, 0, false},
    {"GALE_R", "Gale R", Drive::All, 1.35f, 2.50f, 1.50f, 0.315f, 0.225f, 0.30f, 0.60f, 950, 8000, 8400, 6, 4.30f, 27000, false, 0, false},
    {"SQUALL", "Squall Turbo", Drive::Rear, 1.30f, 2.45f, 1.48f, 0.31f, 0.225f, 0.30f, 0.45f, 900, 7000, 7400, 5, 3.90f, 20000, false, 0, false},
    {"TEMPEST", "Tempest GT-R", Drive::All, 1.60f, 2.66f, 1.55f, 0.33f, 0.245f, 0.43f, 0.50f, 900, 7200, 7600, 6, 3.70f, 40000, true, 4, false},
    {"DRACHE", "Drache Twin Turbo", Drive::Rear, 1.55f, 2.55f, 1.54f, 0.33f, 0.255f, 0.44f, 0.45f, 850, 6900, 7300, 6, 3.35f, 45000, true, 4, false},
    // City traffic.
    {"TAXI", "Stadttaxi", Drive::Front, 1.45f, 2.75f, 1.52f, 0.31f, 0.195f, 0.18f, 0.40f, 750, 5500, 6000, 5, 3.60f, 0, false, 0, true},
    {"KLEINBUS", "Kleinbus", Drive::Rear, 2.10f, 3.00f, 1.62f, 0.34f, 0.205f, 0.26f, 0.35f, 700, 4500, 5000, 5, 4.30f, 0, false, 0, true},
    {"POSTVAN", "Postkastenwagen", Drive::Front, 1.70f, 2.90f, 1.58f, 0.32f, 0.195f, 0.20f, 0.35f, 750, 5200, 5600, 5, 4.10f, 0, false, 0, true},
    {"LIMOUSINE", "Familienlimousine", Drive::Front, 1.40f, 2.70f, 1.52f, 0.31f, 0.195f, 0.17f, 0.45f, 750, 5800, 6200, 5, 3.80f, 0, false, 0, true},
    {"KOMPAKT", "Kompaktwagen", Drive::Front, 1.10f, 2.50f, 1.45f, 0.30f, 0.175f, 0.12f, 0.50f, 800, 6000, 6400, 5, 4.00f, 0, false, 0, true},
    {"PRITSCHE", "Pritschenwagen", Drive::Rear, 1.85f, 3.10f, 1.60f, 0.34f, 0.215f, 0.30f, 0.35f, 700, 4800, 5200, 5, 3.90f, 0, false, 0, true},
};

constexpr float kGravity = 9.8f;

// Share of the drive that goes to the rear axle; the front gets the rest.
float driveShare(Drive d) { return d == Drive::Front ? 0.0f : d == Drive::All ? 0.6f : 1.0f; }

// Engine torque at nine speeds from idle to maximum: rising to the peak and
// falling off faster above it, to 45 % at the maximum speed.
std::array<float, 9> torqueCurve(float peak, float peakAt) {
    // Sample i stands at i/8 of the way from idle to maximum. Two parabolas meet at peakAt, where
    // both equal the peak, so the curve has no jump.
    std::array<float, 9> t{};
    for (std::size_t i = 0; i < 9; ++i) {
        const float x = static_cast<float>(i) / 8.0f;
        // Each factor is the loss wanted at its end divided by the squared distance to it: 45 %
        // lost at idle, 55 % at maximum. With peakAt 0.5 they are 1.8 and 2.2, so the curve reads
        // 0.55 of the peak at idle, 0.8875 at a quarter, 1 at the middle, 0.8625 at three quarters
        // and 0.45 at the end.
        const float below = 0.45f / (peakAt * peakAt), above = 0.55f / ((1 - peakAt) * (1 - peakAt));
        const float d = x - peakAt;
        // A peak between two samples is never stored exactly: with peakAt 0.55 the highest sample,
        // at 0.5, is about 99.6 % of it.
        t[i] = peak * (1.0f - (d < 0 ? below : above) * d * d);
    }
    return t;
}

// Reverse (negative: the wheels turn backwards while the engine turns
// forwards), neutral, then `gears` forward ratios in a geometric series.
std::array<float, 8> gearRatios(int gears, float first, float top) {
    // Zero-filled, which supplies neutral in slot 1 and leaves the slots above the last gear at 0.
    std::array<float, 8> r{};
    // Reverse is 5 % shorter than first gear.
    r[0] = -first * 1.05f;
    // Each gear is the one before times a constant factor. With first 3.2, top 0.8 and five gears
    // the factor is 0.25^(1/4), about 0.707, giving 3.2, 2.26, 1.6, 1.13 and 0.8 in slots 2 to 6.
    for (int g = 0; g < gears; ++g)
        r[static_cast<std::size_t>(2 + g)] = first * std::pow(top / first, static_cast<float>(g) / static_cast<float>(gears - 1));
    return r;
}

// The engine meets no air drag, so the top gear alone sets the top speed: the
// ratio that reaches the redline at a speed that grows with torque per tonne.
float topGearRatio(const CarSpec& s) {
    // In kN·m per tonne. PIKO has 0.15 / 1.12 = 0.134, which gives a top speed of about 61.1 m/s.
    const float perTonne = s.peakTorque / s.mass;
    const float topSpeed = (45.0f + 120.0f * perTonne) * (s.traffic ? 0.75f : 1.0f);  // m/s
    // 0.10472 is 2π/60 and turns rpm into rad/s. Road speed is engine speed times tyre radius over
    // gear ratio times final drive, solved here for the gear ratio. For PIKO that is 6800 *
    // 0.10472 * 0.30 / (61.1 * 4.06), about 0.86.
    return s.redline * 0.10472f * s.tyreRadius / (topSpeed * s.finalDrive);
}

// Inertia of a solid box of even density about its centre, as a 4x4 matrix. Only the diagonal is
// filled, so row or column order makes no difference. Each axis uses the two box sides across it:
// x is the length, y the width and z the height.
std::array<float, 16> boxInertia(float m, const Vec3& box) {
    std::array<float, 16> i{};
    i[0] = m * (box.y * box.y + box.z * box.z) / 12.0f;
    i[5] = m * (box.x * box.x + box.z * box.z) / 12.0f;
    i[10] = m * (box.x * box.x + box.y * box.y) / 12.0f;
    i[15] = 1.0f;
    return i;
}

// Works out springs and dampers for one corner from the mass it carries, not from the weight of
// the wheel itself.
SuspensionParams suspension(float wheelMass, float frequencyFactor) {
    // 88.8 is (2π * 1.5)², the stiffness per unit of mass for that frequency. The factor scales
    // stiffness, so the frequency follows its square root: 0.8 gives about 1.34 Hz.
    const float k = wheelMass * 88.8f * frequencyFactor;  // about 1.5 Hz
    // Critical damping is 2 * sqrt(k * m). The two damping rates below are 30 % and 45 % of it, so
    // they stay in proportion whatever the car weighs.
    const float critical = 2.0f * std::sqrt(k * wheelMass);
    return SuspensionParams{3.0f, k, 0.3f * critical, 0.45f * critical, 0.35f * k, 0.09f, -0.11f};
}

// Stiffens a suspension and leaves the fields not named here as they were.
SuspensionParams scaled(const SuspensionParams& s, float stiffer) {
    SuspensionParams r = s;
    r.springRate *= stiffer;
    // Critical damping grows with the root of the stiffness at equal mass, so scaling the dampers
    // by the root keeps their share of it.
    r.bumpDamping *= std::sqrt(stiffer);
    r.reboundDamping *= std::sqrt(stiffer);
    // Squared, so roll stiffness gains more than the springs: at 1.45 times the spring rate it is
    // about 2.1 times as high.
    r.antiRoll *= stiffer * stiffer;
    return r;
}

// Each level takes 0.3 off the peak slip angle and adds 5 % lateral and 4 % longitudinal grip,
// reckoned from the stock tyre and not from the level before. Level 3 turns 7.5 into 6.6.
TyreParams betterTyre(const TyreParams& t, int level) {
    const float l = static_cast<float>(level);
    return TyreParams{t.peakSlipAngle - 0.3f * l, t.nominalLoad, t.lateralGrip * (1 + 0.05f * l), 0,
                      t.longitudinalGrip * (1 + 0.04f * l)};
}

// Fills a car's complete stock block. The index terms taken modulo 4, 5 or 6 give otherwise
// similar cars slightly different grip, launch, gearing, drag and steering.
VehicleParams physics(const CarSpec& s, std::size_t index) {
    VehicleParams p;
    p.name = s.name;
    p.fullName = s.fullName;
    p.hasExtra = s.extra;
    // usage and usageIsZero describe the same fact and have to change together.
    p.usage = s.traffic ? 2 : 0;
    p.usageIsZero = !s.traffic;

    // Car space: origin on the ground under the middle of the wheelbase, so the
    // axles stand at tyre height and the car rests at height 0.
    const float front = s.wheelbase / 2, rear = -s.wheelbase / 2;
    // Positive x points forward, so each layout puts the mass ahead of the middle, a front-drive
    // car furthest. The brake balance below depends on this value.
    const float comX = s.drive == Drive::Front ? 0.22f : s.drive == Drive::All ? 0.12f : 0.05f;
    // Heavier cars sit slightly higher: 0.42 m at 1.05 t, 0.4475 m at 1.60 t. Traffic cars all use
    // 0.62 m.
    p.centreOfMass = Vec3{comX, 0.0f, s.traffic ? 0.62f : 0.42f + 0.05f * (s.mass - 1.05f)};
    // Wheels 0 and 1 are the front pair and 2 and 3 the rear pair, each with the positive y side
    // first.
    const float xs[4] = {front, front, rear, rear};
    const float sides[4] = {1, -1, 1, -1};
    for (std::size_t k = 0; k < 4; ++k) {
        WheelParams& w = p.wheels[k];
        w.position = Vec3{xs[k], sides[k] * s.track / 2, s.tyreRadius};
        w.tyreRadius = s.tyreRadius;
        w.tyreWidth = s.tyreWidth;
        // Signed like the wheel's y position, so the wide offset moves each wheel outwards by 4.5
        // cm on its own side.
        w.offsetStock = sides[k] * s.track / 2;
        w.offsetWide = sides[k] * (s.track / 2 + 0.045f);
    }
    // Rear-driven cars get more rear grip in both directions, as those tyres carry drive and
    // cornering force together.
    const float rearBias = s.drive == Drive::Rear ? 0.03f : 0.0f;
    p.tyre[0] = TyreParams{7.5f, 1.0f, 0.55f + 0.01f * static_cast<float>(index % 5), 0, 1.08f};
    p.tyre[1] = TyreParams{7.0f, 1.0f, 0.57f + rearBias, 0, 1.1f + rearBias};
    p.mass = s.mass;
    // The wheelbase and track are enlarged to take in the body that reaches beyond the wheels.
    p.inertiaBox = Vec3{s.wheelbase + 1.5f, s.track + 0.25f, s.traffic ? 1.5f : 1.2f};
    p.inertia = boxInertia(p.mass, p.inertiaBox);
    p.inertiaScale = 1.1f;
    // A quarter of the car's mass, the load on one corner.
    const float wheelMass = s.mass / 4;
    p.suspension[0] = suspension(wheelMass, s.traffic ? 0.8f : 1.0f);
    p.suspension[1] = suspension(wheelMass, s.traffic ? 0.8f : 0.95f);
    p.launchFactor = 0.45f + 0.02f * static_cast<float>(index % 6);
    p.finalDrive = {s.finalDrive, s.finalDrive};
    p.rearDriveShare = driveShare(s.drive);
    // Scales with the engine, so a stronger car also gets a clutch that carries more.
    p.clutchCapacity = s.peakTorque / 40.0f;
    p.gearCount = s.gears;
    p.clutchRate = 3.5f + 0.25f * static_cast<float>(index % 4);
    // First gear runs from 3.2 to 3.4 with the index, while the top gear comes from the speed the
    // car should reach.
    p.ratios = gearRatios(s.gears, 3.2f + 0.05f * static_cast<float>(index % 5), topGearRatio(s));
    p.idleRpm = s.idle;
    p.redlineRpm = s.redline;
    p.maxRpm = s.maxRpm;
    p.engineInertia = 0.00015f + 0.00005f * s.peakTorque;
    p.torque = torqueCurve(s.peakTorque, s.peakAt);
    p.engineBrake = {0.1f * s.peakTorque, 0.18f * s.peakTorque, 0.28f * s.peakTorque};
    p.dragCoefficient = 0.00039f + 0.00001f * static_cast<float>(index % 5);
    p.downforce = {0.003f, 0.004f};
    p.downforceFactor = 1.0f;
    p.steeringFactor = 0.95f + 0.025f * static_cast<float>(index % 4);
    // Proportional to mass, so that heavy and light cars brake about equally hard; a 1.3 t car
    // gets 0.22.
    p.brakeTorque = 0.22f * s.mass / 1.3f;
    p.handbrakeTorque = 0.3f;
    // The rear brakes get the rear axle's share of the load in a 1 g stop, so
    // that the front wheels reach their grip first: rear wheels that lock
    // first lose their side grip and a small correction spins the car.
    p.brakeBalance = 0.5f - comX / s.wheelbase - p.centreOfMass.z / s.wheelbase;
    p.rearSlide = {0.3f, 0.6f};
    p.yawTorqueLimit = s.drive == Drive::All ? 6.0f : 0.0f;
    p.nitrousCapacity = s.nitrous;
    // The nitrous fields depend on the same test, so a car without stock nitrous has zero in all
    // of them.
    p.nitrousShots = s.nitrous > 0 ? 2 : 0;
    p.nitrousValue952 = s.nitrous > 0 ? 1.0f : 0.0f;
    p.nitrousTorque = s.nitrous > 0 ? 0.25f * s.peakTorque : 0.0f;
    for (std::size_t i = 0; i < 5; ++i) {
        // Steps of ten leave room for the five entries, so no two cars share a number: car 2 has
        // 20 to 24.
        const auto n = static_cast<std::int32_t>(index * 10 + i);
        p.table2912[i] = {{static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(100 + index)}, {n, 2 * n, 3 * n}};
        p.table2992[i] = {{static_cast<std::uint16_t>(10 + i), static_cast<std::uint16_t>(200 + index)}, {-n, n, 0}};
    }
    return p;
}

// Three levels of every upgrade, each level a step beyond the last, scaled to
// the car so that no two cars share their tables.
CarUpgradeTables upgrades(const CarSpec& s, const VehicleParams& p) {
    CarUpgradeTables u;
    // The car's own torque curve with a peak of 1, so engine gains follow the shape of the stock
    // curve.
    const std::array<float, 9> shape = torqueCurve(1.0f, s.peakAt);
    for (int i = 0; i < 3; ++i) {
        // Levels count from 1 while the arrays count from 0, so the first upgrade already differs
        // from stock.
        const auto level = static_cast<float>(i + 1);
        const auto at = static_cast<std::size_t>(i);
        // The first figure is a factor on the mass, 0.965 to 0.895, whereas the last is a complete
        // inertia scale built on the stock one.
        u.weight[at] = {1.0f - 0.035f * level, 0.005f * level, p.inertiaScale * (1.0f + 0.02f * level)};

        SuspensionUpgrade& sus = u.suspension[at];
        // Worked from the stock suspension at every level, so the steps are 15, 30 and 45 % and do
        // not compound.
        sus.front = scaled(p.suspension[0], 1.0f + 0.15f * level);
        sus.rear = scaled(p.suspension[1], 1.0f + 0.15f * level);
        sus.lowerCentre = 0.01f * level;
        sus.frontAxleZ = 0.01f * level;
        sus.rearAxleZ = 0.012f * level;

        EngineUpgrade& e = u.engine[at];
        // Engine entries hold only the gain, 150 to 450 rpm here, unlike the transmission below,
        // whose values start from the stock figures and are complete.
        e.redlineRpm = 150.0f * level;
        e.maxRpm = 150.0f * level;
        for (std::size_t k = 0; k < 9; ++k) e.torque[k] = 0.04f * level * s.peakTorque * shape[k];
        EngineUpgrade& e2 = u.engine2[at];
        e2.engineInertia = -0.00001f * level;
        // Only samples 5 to 8 are raised, from 62.5 % of the rev range upwards; the lower ones
        // keep their default.
        for (std::size_t k = 5; k < 9; ++k) e2.torque[k] = 0.03f * level * s.peakTorque;
        e2.engineBrake = {0.0f, 0.002f * level, 0.004f * level};

        // Rises in a straight line from nothing at idle to 2 % of peak torque per level at maximum
        // speed.
        for (std::size_t k = 0; k < 9; ++k)
            u.torqueBonus[at][k] = 0.02f * level * s.peakTorque * static_cast<float>(k) / 8.0f;

        // Usable without stock nitrous, since nothing here is taken from p: the levels give 4, 6
        // and 8, then 1, 2 and 3, and 20, 25 and 30 % of peak torque.
        u.nitrous[at] = {2.0f + 2.0f * level, 1 + i, 1.0f, (0.15f + 0.05f * level) * s.peakTorque};

        TransmissionUpgrade& t = u.transmission[at];
        t.launchFactor = p.launchFactor + 0.03f * level;
        t.value708 = level;
        // A shorter final drive gives more pull in every gear, at some cost in top speed.
        t.finalDrive = {p.finalDrive[0] + 0.1f * level, p.finalDrive[1] + 0.1f * level};
        t.rearDriveShare = p.rearDriveShare;
        t.clutchCapacity = p.clutchCapacity * (1.0f + 0.1f * level);
        t.clutchRate = p.clutchRate + 0.5f * level;
        // The top level is a six-speed box whatever the stock one has.
        const int gears = i == 2 ? 6 : s.gears;
        // Slot 2 holds the stock first gear and slot gears + 1 the stock top gear, because reverse
        // and neutral come first. Both ends are lowered a little per level and the gears spread
        // anew between them, so a five-speed car gets closer steps at the top level.
        t.ratios = gearRatios(gears, p.ratios[2] - 0.1f * level,
                              p.ratios[static_cast<std::size_t>(s.gears + 1)] * (1.0f - 0.015f * level));

        // Front tyres first, then rear, as in p.tyre.
        u.tyres[at] = {betterTyre(p.tyre[0], i + 1), betterTyre(p.tyre[1], i + 1)};
        u.brakes[at] = {p.brakeTorque * (1.0f + 0.12f * level), p.handbrakeTorque * (1.0f + 0.1f * level),
                        p.brakeBalance + 0.01f * level};
        u.downforce9[at] = {0.0005f * level, 0.0008f * level, 0.0f};
        u.downforce10[at] = {0.001f * level, 0.0015f * level, 0.02f * level};
    }
    UpgradeSwitches& w = u.switches;
    w.massReduction = 0.02f;
    // Only all-wheel-drive cars shift towards the rear, from 0.6 to 0.75; the others keep their
    // layout.
    w.rearDriveShare = s.drive == Drive::All ? 0.75f : p.rearDriveShare;
    w.nitrousTorque = 0.05f * s.peakTorque;
    w.brakeTorque = 0.03f;
    w.tyre = {0.02f, 0.025f, 0.03f, 0.035f};
    for (std::size_t k = 0; k < 9; ++k) {
        w.torqueA[k] = 0.03f * s.peakTorque * shape[k];
        w.torqueB[k] = 0.02f * s.peakTorque;
        // Not scaled by the engine, unlike the two torque lists above: it runs from 0 to 0.04 for
        // every car.
        w.torqueBonus[k] = 0.005f * static_cast<float>(k);
    }
    return u;
}

// Takes the text before the first space, or all of it if there is none, and cuts it to 15
// characters. "Piko Sport 1.6" gives "Piko", and "Familienlimousine", 17 letters long, gives
// "Familienlimousi".
std::string shortName(const char* fullName) {
    std::string text(fullName);
    const std::size_t space = text.find(' ');
    if (space != std::string::npos) text.resize(space);
    if (text.size() > 15) text.resize(15);
    return text;
}

// --- part database ---------------------------------------------------------

std::uint32_t key(const std::string& name) { return nameHash(name); }

// One hash for each of the four models of a part, told apart by suffix, with _A as level 0.
std::array<std::uint32_t, 4> modelsOf(const std::string& model) {
    return {key(model + "_A"), key(model + "_B"), key(model + "_C"), key(model + "_D")};
}

// Derives the part key and the model hashes from the same name. Callers clear models for parts
// that have no mesh of their own, such as paint.
CarPartEntry part(const std::string& name, std::uint32_t carKey, std::uint8_t slot, bool upgrade = false,
                  bool aftermarket = false) {
    CarPartEntry e;
    e.name = name;
    e.carKey = carKey;
    e.partKey = key(name);
    e.slot = slot;
    e.upgrade = upgrade;
    e.aftermarket = aftermarket;
    e.models = modelsOf(name);
    return e;
}

// The name is hashed but the value is stored as given, so a value that refers to a texture or
// material has to be hashed by the caller.
std::pair<std::uint32_t, std::uint32_t> attribute(const char* name, std::uint32_t value) { return {key(name), value}; }

// Adds two parts for a traffic car and 28 for a drivable one, all carrying the car's own key.
void addCarParts(std::vector<CarPartEntry>& parts, const std::string& car, bool traffic) {
    const std::uint32_t c = key(car);
    parts.push_back(part(car + "_BODY", c, 0));
    parts.push_back(part(car + "_WHEEL", c, 17));
    // Everything below serves customising, so traffic cars stop at body and wheel.
    if (traffic) return;
    parts.push_back(part(car + "_FRONT_BUMPER", c, 1));
    parts.push_back(part(car + "_REAR_BUMPER", c, 2));
    parts.push_back(part(car + "_HOOD", c, 8));
    parts.push_back(part(car + "_SIDE_SKIRTS", c, 10));
    CarPartEntry head = part(car + "_HEADLIGHTS", c, 13);
    head.attributes = {attribute("TEXTURE_NAME", key(car + "_HEADLIGHT"))};
    parts.push_back(head);
    CarPartEntry tail = part(car + "_TAILLIGHTS", c, 14);
    tail.attributes = {attribute("TEXTURE_NAME", key(car + "_BRAKELIGHT"))};
    parts.push_back(tail);
    parts.push_back(part(car + "_EXHAUST", c, 15));
    // Decal carriers: the hood and both doors.
    const char* shapes[] = {"SQUARE", "RECT", "RECT"};
    const char* places[] = {"_DECAL_HOOD", "_DECAL_LEFT_DOOR", "_DECAL_RIGHT_DOOR"};
    for (std::uint8_t i = 0; i < 3; ++i) {
        // Slots 19, 20 and 21, in the order of the places above.
        CarPartEntry decal = part(car + places[i], c, static_cast<std::uint8_t>(19 + i));
        decal.attributes = {attribute("SIZE", i == 0 ? 2u : 1u)};
        decal.textAttributes = {{key("SHAPE"), shapes[i]}};
        parts.push_back(decal);
    }
    // The garage's body kits.
    for (int kit = 1; kit <= 2; ++kit) {
        // Kit parts use the slots of the stock parts they replace, for example 1 for the front
        // bumper, and differ by name and the aftermarket flag.
        const std::string suffix = "_KIT" + std::to_string(kit);
        parts.push_back(part(car + "_FRONT_BUMPER" + suffix, c, 1, false, true));
        parts.push_back(part(car + "_REAR_BUMPER" + suffix, c, 2, false, true));
        parts.push_back(part(car + "_SIDE_SKIRTS" + suffix, c, 10, false, true));
        parts.push_back(part(car + "_SPOILER" + suffix, c, 11, false, true));
        parts.push_back(part(car + "_HOOD" + suffix, c, 8, false, true));
    }
    parts.push_back(part(car + "_ROOF_SCOOP", c, 7, false, true));
    parts.push_back(part(car + "_WIDEBODY", c, 6, false, true));
    // Slots 26 to 29 become the names _WIDE_DECAL1 to _WIDE_DECAL4.
    for (std::uint8_t slot = 26; slot <= 29; ++slot)
        parts.push_back(part(car + "_WIDE_DECAL" + std::to_string(slot - 25), c, slot));
}

// A colour with its gloss, and the name of the material it is drawn with, which has to be among
// those in demoCarMaterials.
struct Paint {
    const char* name;
    std::uint8_t r, g, b, gloss;
    const char* material;
};

constexpr Paint kPaints[] = {
    {"GLOSS_L1_COLOR01", 230, 230, 230, 180, "DEFAULT"},  {"GLOSS_L1_COLOR02", 20, 20, 22, 200, "DEFAULT"},
    {"GLOSS_L1_COLOR03", 200, 20, 25, 190, "DEFAULT"},    {"GLOSS_L1_COLOR04", 240, 200, 10, 190, "DEFAULT"},
    {"GLOSS_L1_COLOR05", 25, 70, 190, 190, "DEFAULT"},    {"GLOSS_L1_COLOR06", 30, 150, 60, 180, "DEFAULT"},
    {"GLOSS_L1_COLOR07", 250, 120, 20, 180, "DEFAULT"},   {"GLOSS_L1_COLOR08", 130, 130, 135, 170, "DEFAULT"},
    {"METALLIC_L1_COLOR01", 180, 185, 190, 220, "METALLIC"}, {"METALLIC_L1_COLOR02", 90, 20, 30, 220, "METALLIC"},
    {"METALLIC_L1_COLOR03", 20, 40, 90, 220, "METALLIC"},    {"METALLIC_L1_COLOR04", 60, 65, 70, 220, "METALLIC"},
    {"PEARL_L2_COLOR01", 240, 240, 250, 240, "PEARL"},    {"PEARL_L2_COLOR02", 120, 40, 150, 240, "PEARL"},
    {"MATTE_L1_COLOR01", 40, 40, 40, 20, "MATTE"},        {"MATTE_L1_COLOR02", 70, 80, 50, 20, "MATTE"},
    {"CHROME_L3_COLOR01", 210, 215, 220, 255, "CHROME"},
};

// Adds the parts that belong to no single car. Rims and plates carry the key of a group name
// instead of a car, and the rest carry 0.
void addSharedParts(std::vector<CarPartEntry>& parts) {
    const std::uint32_t wheels = key("WHEELS"), plates = key("PLATES");
    parts.push_back(part("PLATES_STOCK", plates, 18));
    parts.push_back(part("PLATES_TUNER", plates, 18, false, true));
    parts.push_back(part("PLATES_EURO", plates, 18, false, true));
    // Rims are found by their level-0 model, rim name + "_A".
    for (const char* rim : {"BBS_STYLE01_17_23", "KALDO_STAR_17_21", "MESH_CLASSIC_16_20", "SPOKE5_18_25",
                            "TWIN7_18_22", "DEEPDISH_17_24"})
        parts.push_back(part(rim, wheels, 17, false, true));

    for (const Paint& paint : kPaints) {
        CarPartEntry e = part(paint.name, 0, 30);
        // part() has filled in model hashes made from the paint's name; a paint has no mesh, so
        // they are cleared.
        e.models = {};
        e.attributes = {attribute("RED", paint.r), attribute("GREEN", paint.g), attribute("BLUE", paint.b),
                        attribute("GLOSS", paint.gloss), {kPartMaterialAttribute, key(paint.material)}};
        parts.push_back(e);
    }
    for (int level = 1; level <= 3; ++level) {
        CarPartEntry tint = part("WINDOW_TINT_L" + std::to_string(level), 0, 115, true, false);
        tint.models = {};
        // The hash must match a WINDSHIELD_TINT material in demoCarMaterials, which has one for
        // each of the three levels.
        tint.attributes = {{kPartMaterialAttribute, key("WINDSHIELD_TINT_L" + std::to_string(level))}};
        parts.push_back(tint);
    }
    // Two colours per neon; the second is a darker shade and gets the lower alpha of 200.
    struct Neon {
        const char* name;
        std::uint32_t r, g, b, r2, g2, b2;
    };
    for (const Neon& n : {Neon{"NEON_BLUE", 20, 60, 255, 0, 20, 180}, Neon{"NEON_RED", 255, 20, 20, 180, 0, 0},
                          Neon{"NEON_GREEN", 40, 255, 60, 0, 160, 20}}) {
        CarPartEntry e = part(n.name, 0, 116, true, false);
        e.models = {};
        e.attributes = {attribute("RED", n.r),   attribute("GREEN", n.g),   attribute("BLUE", n.b),
                        attribute("ALPHA", 255), attribute("RED2", n.r2),   attribute("GREEN2", n.g2),
                        attribute("BLUE2", n.b2), attribute("ALPHA2", 200)};
        parts.push_back(e);
    }
    // Vinyls name their texture by the text of TEXTURE (continued after the car's
    // name) and are chosen by the hash in TEXTURE_NAME.
    struct Vinyl {
        const char* name;
        bool remap;
    };
    for (const Vinyl& v : {Vinyl{"VINYL_FLAMES", true}, Vinyl{"VINYL_STRIPES", true}, Vinyl{"VINYL_TRIBAL", false},
                           Vinyl{"VINYL_CHECKER", false}}) {
        CarPartEntry e = part(v.name, 0, 31, false, true);
        e.models = {};
        e.attributes = {attribute("TEXTURE_NAME", key(v.name)), attribute("REMAP", v.remap ? 1u : 0u)};
        e.textAttributes = {{key("TEXTURE"), v.name}};
        parts.push_back(e);
    }
    for (const char* name : {"DECAL_KALDORA", "DECAL_TURBO", "DECAL_NUMBER_7", "DECAL_FLAG"}) {
        CarPartEntry e = part(name, 0, 58, false, true);
        e.models = {};
        // A decal refers to its image by the hash of its own name, so the part and the texture
        // share one name.
        e.attributes = {attribute("NAME", key(name))};
        parts.push_back(e);
    }
}

// --- materials -------------------------------------------------------------

CarMaterialEntry material(const std::string& name, std::array<float, 3> base, float shine, float reflect) {
    // Shine and reflect are the only two strengths: shine drives the highlight values, reflect the
    // three fields that are set from it.
    CarMaterialEntry m;
    m.key = key(name);
    m.name = name;
    m.colourA = {1.0f, base};
    // A lighter version of the base colour, held at 1 so that bright materials do not overflow:
    // 0.82 would otherwise become 1.02 for CHROME.
    m.colourB = {1.0f, {std::min(1.0f, base[0] + 0.2f), std::min(1.0f, base[1] + 0.2f), std::min(1.0f, base[2] + 0.2f)}};
    m.valueA = 8.0f * shine;
    m.valueB = 24.0f * shine;
    m.value88 = reflect;
    m.colourC = {shine, {1.0f, 1.0f, 1.0f}};
    m.colourD = {shine, {0.9f, 0.9f, 1.0f}};
    m.value124 = 10.0f + 40.0f * shine;
    m.colourE = {reflect, {0.6f, 0.65f, 0.7f}};
    m.colourF = {reflect, {0.9f, 0.9f, 0.95f}};
    return m;
}

}  // namespace

// Keeps the order of kCars, so the position in the result equals the index passed to physics.
std::vector<CarTypeEntry> demoCarTypes() {
    std::vector<CarTypeEntry> cars;
    for (std::size_t i = 0; i < std::size(kCars); ++i) {
        const CarSpec& s = kCars[i];
        CarTypeEntry car;
        car.params = physics(s, i);
        // Reads the finished stock values, so it has to follow the line above.
        car.upgrades = upgrades(s, car.params);
        car.thirdName = shortName(s.fullName);
        car.price = s.price;
        // Whole division, then a cap: 19000 gives 1, and 45000 gives 4, held at 3.
        car.value220 = static_cast<std::uint8_t>(std::min<std::int32_t>(3, s.price / 10000));
        if (s.traffic) {
            // Enabled for traffic, with a weight per city region.
            car.value3160 = 1;
            // The index varies three of the five weights. TAXI, at index 32, gets 42, 10, 20, 0
            // and 8.
            car.values3168 = {static_cast<std::int32_t>(10 + i), static_cast<std::int32_t>(5 * (i % 3)), 20,
                              static_cast<std::int32_t>(i % 2 * 15), 8};
        } else {
            // One to four entries, spaced by three from the index: car 2 gets 2, 5 and 8. The
            // largest value, 40 for car 31, fits easily in a byte.
            car.byteList.assign(1 + i % 4, 0);
            for (std::size_t b = 0; b < car.byteList.size(); ++b) car.byteList[b] = static_cast<std::uint8_t>(i + 3 * b);
        }
        cars.push_back(std::move(car));
    }
    return cars;
}

// Gives the short table names, which are also the stems of the part names, in table order and
// without traffic.
std::vector<std::string> demoDrivableCars() {
    std::vector<std::string> names;
    for (const CarSpec& s : kCars)
        if (!s.traffic) names.emplace_back(s.name);
    return names;
}

// Parts of one car stay together in table order, and the shared ones follow at the end.
std::vector<CarPartEntry> demoCarParts() {
    std::vector<CarPartEntry> parts;
    for (const CarSpec& s : kCars) addCarParts(parts, s.name, s.traffic);
    addSharedParts(parts);
    return parts;
}

// Paints and window tints find these by the hash of the name, so a renamed material has to be
// renamed in kPaints or addSharedParts too.
std::vector<CarMaterialEntry> demoCarMaterials() {
    return {
        material("DEFAULT", {0.5f, 0.5f, 0.5f}, 0.6f, 0.3f),
        material("CARSKIN", {0.5f, 0.5f, 0.5f}, 0.6f, 0.3f),
        material("METALLIC", {0.45f, 0.45f, 0.48f}, 0.8f, 0.5f),
        material("PEARL", {0.55f, 0.52f, 0.58f}, 0.9f, 0.6f),
        material("MATTE", {0.4f, 0.4f, 0.4f}, 0.1f, 0.05f),
        material("CHROME", {0.8f, 0.8f, 0.82f}, 1.0f, 1.0f),
        material("WINDSHIELD", {0.1f, 0.12f, 0.14f}, 0.9f, 0.7f),
        material("WINDSHIELD_TINT_L1", {0.07f, 0.08f, 0.09f}, 0.9f, 0.7f),
        material("WINDSHIELD_TINT_L2", {0.04f, 0.05f, 0.05f}, 0.9f, 0.75f),
        material("WINDSHIELD_TINT_L3", {0.01f, 0.01f, 0.02f}, 0.95f, 0.8f),
        material("RUBBER", {0.06f, 0.06f, 0.06f}, 0.05f, 0.0f),
        material("HEADLIGHT_GLASS", {0.9f, 0.9f, 0.9f}, 1.0f, 0.8f),
    };
}

void writeDemoGarage(ChunkWriter& w) {
    const std::vector<CarTypeEntry> cars = demoCarTypes();
    writeCarTypes(w, cars);
    // The count covers all rows including traffic, and so equals the number of car types written
    // just before.
    writeCarPartDatabase(w, demoCarParts(), static_cast<std::uint32_t>(std::size(kCars)));
    for (const CarMaterialEntry& m : demoCarMaterials()) writeCarMaterial(w, m);
}

}  // namespace velk::gamegen

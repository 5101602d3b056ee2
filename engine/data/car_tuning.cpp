#include "engine/data/car_tuning.h"

#include "engine/data/byte_view.h"
#include "engine/data/car_types.h"

#include <cstring>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

namespace velk {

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
    if (rearDriveShare < 0.2f) return kDriftTuningTable[0];
    if (rearDriveShare <= 0.8f) return kDriftTuningTable[1];
    return kDriftTuningTable[2];
}

}  // namespace

VehicleParams tuneCarType(const VehicleParams& type, const TuningInput& input, int raceKind) {
    if (type.record.size() != kCarTypeRecordSize) throw std::runtime_error("CarInfo ohne Datensatz: " + type.name);
    const ByteView ref(type.record.data(), kCarTypeRecordSize);
    WorkingRecord rec(type.record);

    const std::uint32_t l0 = counted(input.levels[0]);
    const std::uint32_t l1 = counted(input.levels[1]);
    const std::uint32_t l7 = counted(input.levels[7]);
    auto on = [&](int s) { return input.switches[static_cast<std::size_t>(s)] != 0; };

    // Suspension: both axles' springs and dampers, ride height at the wheels,
    // and the centre of mass lowered with it.
    if (l1 != 0) {
        const std::uint32_t base = 2032 + 80 * l1;
        rec.copy(640, ref, base, 32);
        rec.copy(672, ref, base + 32, 32);
        for (std::uint32_t at : {296u, 344u}) rec.addF32(at, ref.f32(base + 68));
        for (std::uint32_t at : {392u, 440u}) rec.addF32(at, ref.f32(base + 72));
        rec.addF32(280, -ref.f32(base + 64));
    }
    // Tyres.
    if (l7 != 0) {
        rec.copy(480, ref, 1664 + 64 * l7, 32);
        rec.copy(512, ref, 1696 + 64 * l7, 32);
    }
    if (on(7)) {
        rec.addF32(492, ref.f32(2368));
        rec.addF32(496, ref.f32(2376));
        rec.addF32(524, ref.f32(2372));
        rec.addF32(528, ref.f32(2380));
    }
    // Downforce.
    for (const auto& [level, table] : {std::pair{input.levels[10], 2000u}, std::pair{input.levels[9], 1952u}}) {
        const std::uint32_t l = counted(level);
        if (l == 0) continue;
        for (std::uint32_t i = 0; i < 3; ++i) rec.addF32(884 + 4 * i, ref.f32(table + 16 * l + 4 * i));
    }
    // Brakes.
    if (const std::uint32_t l = counted(input.levels[8]); l != 0) {
        rec.copy(900, ref, 2048 + 16 * l, 8);
        rec.setF32(908, ref.f32(2056 + 16 * l));
    }
    if (on(8)) rec.addF32(900, ref.f32(2364));
    // Engine: speeds, inertia and torque curve, then engine braking.
    for (const auto& [level, table] : {std::pair{input.levels[2], 1136u}, std::pair{input.levels[5], 1328u}}) {
        const std::uint32_t l = counted(level);
        if (l == 0) continue;
        const std::uint32_t row = table + 64 * l;
        for (std::uint32_t i = 0; i < 13; ++i) rec.addF32(768 + 4 * i, ref.f32(row + 4 * i));
        for (std::uint32_t i = 0; i < 3; ++i) rec.addF32(856 + 4 * i, ref.f32(row + 52 + 4 * i));
    }
    if (const std::uint32_t l = counted(input.levels[3]); l != 0) rec.copy(820, ref, 1536 + 48 * l, 36);
    for (const auto& [s, curve, table] : {std::tuple{2, 784u, 2384u}, std::tuple{5, 784u, 2420u}, std::tuple{3, 820u, 2456u}}) {
        if (!on(s)) continue;
        for (std::uint32_t i = 0; i < 9; ++i) rec.addF32(curve + 4 * i, ref.f32(table + 4 * i));
    }
    // Nitrous.
    if (const std::uint32_t l = counted(input.levels[4]); l != 0) rec.copy(944, ref, 1904 + 16 * l, 16);
    if (on(4)) rec.addF32(956, ref.f32(2360));
    // Transmission; the gear count follows the forward ratios the row gives.
    if (const std::uint32_t l = counted(input.levels[6]); l != 0) {
        const std::uint32_t row = 944 + 64 * l;
        rec.copy(704, ref, row, 16);
        rec.copy(720, ref, row + 16, 8);
        rec.copy(732, ref, row + 28, 4);
        rec.copy(736, ref, row + 32, 32);
        std::int32_t gears = 0;
        while (gears < 6 && ref.f32(row + 40 + 4 * static_cast<std::uint32_t>(gears)) != 0.0f) ++gears;
        rec.setI32(728, gears);
    }
    if (on(6)) rec.setF32(720, ref.f32(2356));
    // Weight.
    float c = 1.0f;
    if (l0 != 0) {
        c = ref.f32(944 + 16 * l0);
        rec.addF32(272, ref.f32(948 + 16 * l0));
        rec.setF32(624, ref.f32(952 + 16 * l0));
    }
    if (on(0)) c -= ref.f32(2352);
    rec.setF32(544, ref.f32(544) * c);
    // Inertia of the box at the new mass.
    {
        const float m = rec.f32(544);
        const float a = rec.f32(548), b = rec.f32(552), h = rec.f32(556);
        for (std::uint32_t i = 0; i < 16; ++i) rec.setF32(560 + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
        rec.setF32(560, m * (b * b + h * h) / 12.0f);
        rec.setF32(580, m * (a * a + h * h) / 12.0f);
        rec.setF32(600, m * (a * a + b * b) / 12.0f);
    }
    // Drift races take back most of the weight and grip changes.
    float d = 1.0f;
    if (raceKind == kDriftRaceKind) {
        const std::array<float, 27>& R = driftRow(rec.f32(720));
        auto blend = [&](std::uint32_t at, float share) { rec.setF32(at, (rec.f32(at) - ref.f32(at)) * share + ref.f32(at)); };
        blend(544, R[9 + l0]);
        blend(624, R[13 + l0]);
        const float j = R[5 + l7];
        blend(492, (1.0f - R[4]) * j);
        blend(496, (1.0f - R[4]) * j);
        blend(524, R[4] * j);
        blend(528, R[4] * j);
        d = R[17];
        rec.setF32(720, R[18]);
    }
    // Downforce grows with the share of the grip-related upgrades fitted: H is
    // a fraction of the nine possible levels, so it is divided as a real number.
    const float H = static_cast<float>(l7 + l0 + l1) / 9.0f;
    for (std::uint32_t i = 0; i < 3; ++i)
        rec.addF32(884 + 4 * i, (ref.f32(2000 + 4 * i) + ref.f32(2048 + 4 * i)) * H * d);

    VehicleParams tuned = readCarTypeRecord(rec.view());
    if (!isPlausibleCarType(tuned)) throw std::runtime_error(implausibleCarTypeMessage(tuned.name));
    return tuned;
}

}  // namespace velk

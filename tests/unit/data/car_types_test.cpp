/*
 * Checks the two readers of the car type table: the full one, which returns and validates each
 * record, and the summary one, which reads a fixed number of records without validating them. Most
 * input comes from the generator's writer; where the layout itself is in question, bytes are
 * placed by offset so that a mistake shared by writer and reader cannot cancel out. Error texts
 * are compared word for word, including the path given to the chunk file. The remaining tests
 * cover padding, table choice, limits and lookup by name.
 */
#include "engine/data/car_types.h"

#include "data/car_test_support.h"
#include "data/database_test_support.h"
#include "tools/gamegen/car_types_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace velk {
namespace {

using test::Bytes;
using test::errorOf;

// Records as given, starting at the payload's first 16-byte file position.
ChunkFile alignedTable(const std::string& path, const std::vector<Bytes>& records) {
    // Takes raw bytes of any length, so a test can pass records that the entry writer would not
    // produce.
    return test::fileOf(path, [&](gamegen::ChunkWriter& w) { gamegen::writeCarTypeRecords(w, records); });
}

// Names and prices follow the index, CAR2 costing 2000, so a record read from the wrong place
// shows at once.
std::vector<gamegen::CarTypeEntry> numberedCars(int count) {
    std::vector<gamegen::CarTypeEntry> cars;
    for (int i = 0; i < count; ++i) {
        gamegen::CarTypeEntry car = test::distinctCar("CAR" + std::to_string(i));
        car.price = 1000 * i;
        cars.push_back(car);
    }
    return cars;
}

TEST(CarTypes, RoundTripKeepsEveryField) {
    const gamegen::CarTypeEntry car = test::distinctCar("RX7");
    const std::vector<VehicleParams> types = loadCarTypes(test::carFile({car}));
    ASSERT_EQ(types.size(), 1u);
    VehicleParams expected = car.params;
    // These two fields are set by the loader: the flag is false because the usage is 7, and the
    // record is a copy of the bytes on file.
    expected.usageIsZero = false;
    expected.record = gamegen::carTypeRecordBytes(car);
    EXPECT_EQ(types[0], expected);
}

// Values placed by offset, independently of the writer, and the field each
// one must arrive in.
TEST(CarTypes, FieldsComeFromTheirRecordOffsets) {
    // All zeros would be refused. Mass, gear count and the three engine speeds below also make the
    // record plausible, so none of them can be dropped.
    Bytes record(kCarTypeRecordSize, 0);
    auto f32 = [&](std::size_t at, float v) { std::memcpy(record.data() + at, &v, 4); };
    auto i32 = [&](std::size_t at, std::int32_t v) { std::memcpy(record.data() + at, &v, 4); };
    std::memcpy(record.data(), "NAME", 4);
    // No terminating zero fits, so the reader has to stop at the field's end and not run on into
    // the next field.
    std::memcpy(record.data() + 64, std::string(64, 'L').data(), 64);  // fills its 64 bytes
    record[216] = 3;
    f32(280, 0.45f);           // centre of mass z
    // Wheels are 48 bytes apart, with wheel 1 at 336 and its z 8 bytes in.
    f32(344, 0.31f);           // wheel 1 z
    f32(384 + 16, 0.33f);      // wheel 2 radius
    f32(432 + 20, 0.245f);     // wheel 3 width
    f32(432 + 28, -0.76f);     // wheel 3 stock offset
    f32(432 + 32, -0.81f);     // wheel 3 wide offset
    f32(512 + 16, 1.15f);      // rear longitudinal grip
    f32(544, 1.4f);            // mass
    f32(556, 1.3f);            // box height
    // The matrix starts at 560, so this is entry 10: 560 + 10 * 4.
    f32(600, 2.2f);            // inertia zz
    f32(624, 1.2f);            // inertia scale
    f32(672 + 24, -0.13f);     // rear full extension
    f32(716, 3.9f);            // rear final drive
    i32(728, 6);               // gear count
    f32(736 + 28, 0.8f);       // sixth gear
    f32(768, 800);             // idle
    f32(772, 6500);            // redline
    f32(776, 7000);            // maximum
    f32(784 + 32, 0.11f);      // last torque point
    f32(820, 0.02f);           // first bonus point
    f32(864, 0.06f);           // engine brake at maximum
    f32(892, 1.5f);            // downforce factor
    f32(916, 0.7f);            // second rear slide factor
    f32(920, 5.0f);            // yaw torque limit
    f32(928, 2.5f);            // second value at 924
    i32(948, 3);               // nitrous shots
    f32(956, 0.09f);           // nitrous torque
    // Rows are 16 bytes: two shorts, then three integers. Row 4 starts at 3056 and its last
    // integer is at 3068.
    i32(2992 + 16 * 4 + 12, -77);
    // Written byte by byte, low byte first, to fix the byte order: 0x34 then 0x12 must read as
    // 0x1234.
    record[2912 + 16 * 3 + 2] = 0x34;
    record[2912 + 16 * 3 + 3] = 0x12;
    i32(3156, 0);

    const std::vector<VehicleParams> types = loadCarTypes(alignedTable("G", {record}));
    ASSERT_EQ(types.size(), 1u);
    const VehicleParams& p = types[0];
    EXPECT_EQ(p.name, "NAME");
    EXPECT_EQ(p.fullName, std::string(64, 'L'));
    EXPECT_TRUE(p.hasExtra);
    EXPECT_EQ(p.centreOfMass.z, 0.45f);
    EXPECT_EQ(p.wheels[1].position.z, 0.31f);
    EXPECT_EQ(p.wheels[2].tyreRadius, 0.33f);
    EXPECT_EQ(p.wheels[3].tyreWidth, 0.245f);
    EXPECT_EQ(p.wheels[3].offsetStock, -0.76f);
    EXPECT_EQ(p.wheels[3].offsetWide, -0.81f);
    EXPECT_EQ(p.tyre[1].longitudinalGrip, 1.15f);
    EXPECT_EQ(p.mass, 1.4f);
    EXPECT_EQ(p.inertiaBox.z, 1.3f);
    EXPECT_EQ(p.inertia[10], 2.2f);
    EXPECT_EQ(p.inertiaScale, 1.2f);
    EXPECT_EQ(p.suspension[1].fullExtension, -0.13f);
    EXPECT_EQ(p.finalDrive[1], 3.9f);
    EXPECT_EQ(p.gearCount, 6);
    EXPECT_EQ(p.ratios[7], 0.8f);
    EXPECT_EQ(p.idleRpm, 800.0f);
    EXPECT_EQ(p.redlineRpm, 6500.0f);
    EXPECT_EQ(p.maxRpm, 7000.0f);
    EXPECT_EQ(p.torque[8], 0.11f);
    EXPECT_EQ(p.torqueBonus[0], 0.02f);
    EXPECT_EQ(p.engineBrake[2], 0.06f);
    EXPECT_EQ(p.downforceFactor, 1.5f);
    EXPECT_EQ(p.rearSlide[1], 0.7f);
    EXPECT_EQ(p.yawTorqueLimit, 5.0f);
    EXPECT_EQ(p.values924[1], 2.5f);
    EXPECT_EQ(p.nitrousShots, 3);
    EXPECT_EQ(p.nitrousTorque, 0.09f);
    EXPECT_EQ(p.table2992[4].values[2], -77);
    EXPECT_EQ(p.table2912[3].shorts[1], 0x1234);
    EXPECT_EQ(p.usage, 0);
    EXPECT_TRUE(p.usageIsZero);
    // The loader has to keep the record byte for byte, since tuning works from it later.
    EXPECT_EQ(p.record, record);
}

TEST(CarTypes, RecordsStartAtTheFirstSixteenBytePositionOfThePayload) {
    // A chunk before the table leaves its header at an odd position, so the
    // payload begins with padding that the reader has to skip.
    gamegen::ChunkWriter w;
    // An 8-byte header and three bytes of payload put the next header at 11 and the table's
    // payload at 19. The records then begin at 32, after 13 bytes of padding.
    w.chunk(0x1234, "abc");
    const std::vector<gamegen::CarTypeEntry> cars = numberedCars(2);
    gamegen::writeCarTypes(w, cars);
    const ChunkFile file("G", w.finish());
    const std::vector<Chunk> top = children(file, file.view());
    // Guards the test itself: without padding, a reader that never skips any would pass too.
    ASSERT_NE(top[1].size % kCarTypeRecordSize, 0u);  // the padding is there
    const std::vector<VehicleParams> types = loadCarTypes(file);
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[1].name, "CAR1");
}

TEST(CarTypes, OnlyTheFirstTopLevelTableCounts) {
    gamegen::ChunkWriter w;
    // A table inside another chunk comes first in the file, so a reader that searches nested
    // chunks would return NESTED. The second table on the top level must be neither appended nor
    // preferred.
    w.begin(0x80000010);
    const std::vector<gamegen::CarTypeEntry> nested{test::distinctCar("NESTED")};
    gamegen::writeCarTypes(w, nested);
    w.end();
    const std::vector<gamegen::CarTypeEntry> first{test::distinctCar("FIRST")};
    const std::vector<gamegen::CarTypeEntry> second{test::distinctCar("SECOND")};
    gamegen::writeCarTypes(w, first);
    gamegen::writeCarTypes(w, second);
    const std::vector<VehicleParams> types = loadCarTypes(ChunkFile("G", w.finish()));
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(types[0].name, "FIRST");
}

TEST(CarTypes, MissingTableOrRaggedSizeIsRefused) {
    // The id is one off, so a neighbouring chunk must not be taken for the table.
    EXPECT_EQ(errorOf([] { loadCarTypes(test::singleChunk("G.BUN", 0x34601, Bytes(16))); }),
              "G.BUN: kein CarTypeInfo-Chunk 0x34600");
    Bytes table = gamegen::carTypeRecordBytes(test::distinctCar("A"));
    table.resize(table.size() + 5);
    // The size named is that of the records after the alignment padding, which
    // is also the size that has to divide into records.
    const ChunkFile ragged = alignedTable("G.BUN", {table});
    // The payload starts at file offset 8, which needs 8 bytes of padding. The record bytes are
    // 3216 + 5 = 3221, and 0xc90 is 3216.
    ASSERT_EQ(children(ragged, ragged.view())[0].size, 8u + 3221u);
    EXPECT_EQ(errorOf([&] { loadCarTypes(ragged); }), "G.BUN: Chunk 0x34600 hat 3221 Byte, kein Vielfaches von 0xc90");
}

TEST(CarTypes, AnEmptyTableIsAnEmptyList) {
    // No payload at all is a valid table too, and must not be confused with a missing chunk.
    EXPECT_TRUE(loadCarTypes(test::singleChunk("G", kCarTypeChunkId, {})).empty());
    // Eight bytes at file offset 8 are all padding before the next 16-byte position.
    EXPECT_TRUE(loadCarTypes(test::singleChunk("G", kCarTypeChunkId, Bytes(8, 0xEE))).empty());
}

struct PlausibilityCase {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*change)(VehicleParams&);
    bool plausible;
};

// Together the rows describe the rule: a name, mass strictly between 0.1 and 20, one to six gears,
// and 0 < idle < redline <= maximum. 0.1f is slightly larger than the decimal 0.1, so the mass
// limit has to be compared as a float. Comparisons with NaN are false, so the check must ask
// whether a value is in range, not whether it is outside.
const PlausibilityCase kPlausibility[] = {
    {"as built", [](VehicleParams&) {}, true},
    {"empty name", [](VehicleParams& p) { p.name.clear(); }, false},
    {"mass 0.1", [](VehicleParams& p) { p.mass = 0.1f; }, false},
    {"mass just above 0.1", [](VehicleParams& p) { p.mass = 0.1001f; }, true},
    {"mass 20", [](VehicleParams& p) { p.mass = 20.0f; }, false},
    {"mass just below 20", [](VehicleParams& p) { p.mass = 19.99f; }, true},
    {"mass NaN", [](VehicleParams& p) { p.mass = std::numeric_limits<float>::quiet_NaN(); }, false},
    {"no gears", [](VehicleParams& p) { p.gearCount = 0; }, false},
    {"one gear", [](VehicleParams& p) { p.gearCount = 1; }, true},
    {"six gears", [](VehicleParams& p) { p.gearCount = 6; }, true},
    {"seven gears", [](VehicleParams& p) { p.gearCount = 7; }, false},
    {"idle 0", [](VehicleParams& p) { p.idleRpm = 0; }, false},
    {"idle at redline", [](VehicleParams& p) { p.idleRpm = p.redlineRpm; }, false},
    {"redline at maximum", [](VehicleParams& p) { p.redlineRpm = p.maxRpm; }, true},
    {"redline above maximum", [](VehicleParams& p) { p.redlineRpm = p.maxRpm + 1; }, false},
    {"redline NaN", [](VehicleParams& p) { p.redlineRpm = std::numeric_limits<float>::quiet_NaN(); }, false},
    {"maximum NaN", [](VehicleParams& p) { p.maxRpm = std::numeric_limits<float>::quiet_NaN(); }, false},
};

TEST(CarTypes, EveryRecordIsCheckedForPlausibility) {
    for (const PlausibilityCase& c : kPlausibility) {
        SCOPED_TRACE(c.what);
        std::vector<gamegen::CarTypeEntry> cars = numberedCars(3);
        // The middle record is changed, so a check of only the first or last one would miss it.
        // The rule is tested directly and again through the file.
        c.change(cars[1].params);
        EXPECT_EQ(isPlausibleCarType(cars[1].params), c.plausible);
        const std::string error = errorOf([&] { loadCarTypes(test::carFile(cars, "Global\\GLOBALB.BUN")); });
        if (c.plausible)
            EXPECT_EQ(error, "(no error)");
        else
            EXPECT_EQ(error, "Global\\GLOBALB.BUN: CarTypeInfo-Datensatz '" + cars[1].params.name +
                                 "' ist unplausibel (Layout falsch?)");
    }
}

TEST(CarTypeSummaries, ReadExactlyTheFirst35) {
    // More records than are read, so the reader has to stop at its count and not at the end of the
    // table.
    std::vector<gamegen::CarTypeEntry> cars = numberedCars(37);
    cars[36].params.mass = 0;  // beyond the 35: never looked at
    const std::vector<CarTypeSummary> summaries = loadCarTypeSummaries(test::carFile(cars));
    ASSERT_EQ(summaries.size(), 35u);
    for (std::uint32_t i = 0; i < 35; ++i) {
        EXPECT_EQ(summaries[i].index, i);
        EXPECT_EQ(summaries[i].name, "CAR" + std::to_string(i));
        EXPECT_EQ(summaries[i].price, static_cast<std::int32_t>(1000 * i));
    }
}

TEST(CarTypeSummaries, CarryTheFrontEndsFields) {
    std::vector<gamegen::CarTypeEntry> cars = numberedCars(35);
    // A reference into the vector, so the edits below reach the file that is written from it.
    gamegen::CarTypeEntry& car = cars[2];
    car.params.fullName = std::string(32, 'S') + "TAIL";  // the summary stops after 32
    car.params.usage = 2;
    car.thirdName = std::string(16, 'T');
    const CarTypeSummary s = loadCarTypeSummaries(test::carFile(cars))[2];
    // The same text as the full name, cut to 32 characters: the tail must not appear.
    EXPECT_EQ(s.secondName, std::string(32, 'S'));
    // Sixteen characters have to come back whole, with none lost to a terminator.
    EXPECT_EQ(s.thirdName, std::string(16, 'T'));
    EXPECT_EQ(s.usage, 2);
    EXPECT_EQ(s.price, 2000);
    EXPECT_EQ(s.value3160, -1234);
    EXPECT_EQ(s.values3168, (std::array<std::int32_t, 5>{1, -2, 3, -4, 5}));
    EXPECT_EQ(s.byteList, (std::vector<std::uint8_t>{9, 8, 7}));
    EXPECT_EQ(s.value220, 0xA5);
    for (std::size_t k = 0; k < 4; ++k) {
        const WheelParams& w = car.params.wheels[k];
        const CarTypeSummaryWheel& sw = s.wheels[k];
        EXPECT_EQ(sw.x, w.position.x);
        EXPECT_EQ(sw.y, w.position.y);
        EXPECT_EQ(sw.z, w.position.z);
        EXPECT_EQ(sw.tyreRadius, w.tyreRadius);
        EXPECT_EQ(sw.tyreWidth, w.tyreWidth);
        EXPECT_EQ(sw.offsetStock, w.offsetStock);
        EXPECT_EQ(sw.offsetWide, w.offsetWide);
    }
}

TEST(CarTypeSummaries, SummariesSkipThePlausibilityCheck) {
    std::vector<gamegen::CarTypeEntry> cars = numberedCars(35);
    // Nine gears would make loadCarTypes refuse the whole file.
    cars[4].params.gearCount = 9;
    EXPECT_EQ(loadCarTypeSummaries(test::carFile(cars)).size(), 35u);
}

TEST(CarTypeSummaries, ThirtyFourRecordsFailTheSummaryButNotTheFullReader) {
    const ChunkFile file = test::carFile(numberedCars(34), "G.BUN");
    // One record short is an error here and not a shorter list, so callers can rely on 35 entries.
    EXPECT_EQ(errorOf([&] { loadCarTypeSummaries(file); }), "G.BUN: CarTypeInfo-Chunk kürzer als 35 Records");
    EXPECT_EQ(loadCarTypes(file).size(), 34u);
}

TEST(CarTypeSummaries, MissingTableHasItsOwnMessage) {
    // The wording differs from the message loadCarTypes gives for the same file, so the two texts
    // must not be merged.
    EXPECT_EQ(errorOf([] { loadCarTypeSummaries(test::singleChunk("G.BUN", 0x34601, {})); }),
              "G.BUN: keine CarTypeInfo (Chunk 0x34600)");
}

TEST(CarTypeSummaries, AByteListLongerThanItsFieldIsRefused) {
    std::vector<Bytes> records;
    for (const gamegen::CarTypeEntry& car : numberedCars(35)) records.push_back(gamegen::carTypeRecordBytes(car));
    // Byte 217 holds the length of the list. It is changed in the finished bytes, for the extremes
    // 8 and 0.
    records[0][217] = 8;
    records[1][217] = 0;
    gamegen::ChunkWriter w;
    gamegen::writeCarTypeRecords(w, records);
    const ChunkFile ok("G.BUN", w.finish());
    const std::vector<CarTypeSummary> s = loadCarTypeSummaries(ok);
    EXPECT_EQ(s[0].byteList.size(), 8u);
    EXPECT_TRUE(s[1].byteList.empty());

    // One more than the field holds. The message has to name this record, so the reader must
    // report the record it was working on.
    records[3][217] = 9;
    gamegen::ChunkWriter bad;
    gamegen::writeCarTypeRecords(bad, records);
    EXPECT_EQ(errorOf([&] { loadCarTypeSummaries(ChunkFile("G.BUN", bad.finish())); }),
              "G.BUN: CarTypeInfo-Datensatz 'CAR3': Byteliste länger als 8");
}

TEST(FindCarType, FirstExactMatchOrAnError) {
    std::vector<gamegen::CarTypeEntry> cars = numberedCars(3);
    // Records 1 and 2 now share a name, and the first has to win.
    cars[2].params.name = "CAR1";
    cars[2].params.mass = 1.5f;
    const std::vector<VehicleParams> types = loadCarTypes(test::carFile(cars));
    // Comparing addresses shows that the result refers to the caller's list and is not a copy, so
    // it is valid only as long as that list.
    EXPECT_EQ(&findCarType(types, "CAR1"), &types[1]);
    // Case matters, and a mere beginning of a name such as CAR does not match. Either failure is
    // an error instead of an empty result.
    EXPECT_EQ(errorOf([&] { findCarType(types, "car1"); }), "Auto 'car1' steht nicht in GLOBALB.BUN (CarTypeInfo)");
    EXPECT_EQ(errorOf([&] { findCarType(types, "CAR"); }), "Auto 'CAR' steht nicht in GLOBALB.BUN (CarTypeInfo)");
}

}  // namespace
}  // namespace velk

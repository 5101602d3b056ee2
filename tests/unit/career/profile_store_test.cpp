/*
 * Checks the store that keeps one career save per named player. The file profiles.txt lists the
 * names with the latest first, and each save lies beside it under a name such as profile-Anna.txt.
 * create and choose make a profile current and put its career into the caller's CareerState;
 * saveCareer then writes to the current profile and fails when there is none. Opening a store
 * reads the list but makes no profile current.
 */
#include "engine/career/profile_store.h"

#include "career_fixture.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velk {
namespace {

CareerState activeState(const std::string& car, float cash) {
    CareerState s;
    s.events = {test::careerEvent(0)};
    s.active = true;
    s.car = car;
    s.cash = cash;
    return s;
}

TEST(ProfileList, LineRules) {
    // The carriage return and the space after Bob are cut off, anna is dropped as a repeat of Anna
    // without regard to case, and the name with a space inside is invalid.
    EXPECT_EQ(parseProfileList("Anna\r\nanna\nBob \nx y\n\n"), (std::vector<std::string>{"Anna", "Bob"}));
    EXPECT_EQ(parseProfileList("A\nB"), (std::vector<std::string>{"A", "B"}));
    std::string many;
    // Forty names are more than the list takes; the first thirty, P0 to P29, are kept.
    for (int i = 0; i < 40; ++i) many += "P" + std::to_string(i) + "\n";
    const std::vector<std::string> names = parseProfileList(many);
    ASSERT_EQ(names.size(), 30u);
    EXPECT_EQ(names.back(), "P29");
}

TEST(ProfileList, NameRules) {
    // Twelve characters is the longest name allowed; the next line has thirteen.
    EXPECT_TRUE(isValidProfileName("Abc123xyz789"));
    EXPECT_FALSE(isValidProfileName("Abc123xyz7890"));
    EXPECT_FALSE(isValidProfileName(""));
    EXPECT_FALSE(isValidProfileName("a-b"));
    // Letters outside ASCII are refused; here it is a u umlaut in UTF-8.
    EXPECT_FALSE(isValidProfileName("J\xC3\xBCrgen"));
}

class Profiles : public ::testing::Test {
protected:
    test::TempFolder temp;
    std::string folder() const { return temp.file("profiles"); }
    // Starts out active, so that a test can see create or choose reset it to a new career.
    CareerState state = activeState("", 0);
};

TEST_F(Profiles, CreateResults) {
    ProfileStore store(folder(), "");
    EXPECT_EQ(store.create("Anna", state), kProfileCreated);
    EXPECT_EQ(store.current(), "Anna");
    EXPECT_EQ(store.create("ANNA", state), kProfileExists);
    EXPECT_EQ(store.create("ThirteenChars", state), kProfileNameInvalid);
    EXPECT_EQ(store.create("", state), kProfileNameInvalid);
    EXPECT_EQ(store.create("a-b", state), kProfileNameInvalid);
    // Anna and these 29 make 30, which fills the list.
    for (int i = 1; i < 30; ++i) ASSERT_EQ(store.create("P" + std::to_string(i), state), kProfileCreated);
    // A full list is reported ahead of a repeated or invalid name.
    EXPECT_EQ(store.create("Anna", state), kProfileListFull);
    EXPECT_EQ(store.create("bad name", state), kProfileListFull);
    EXPECT_EQ(ProfileStore(folder(), "").count(), 30u);
}

TEST_F(Profiles, ChooseMovesToTheFrontAndLoadsTheSave) {
    {
        ProfileStore store(folder(), "");
        // A new profile goes to the front, so the list reads A, B, C. Choosing b then makes it B,
        // A, C.
        for (const char* n : {"C", "B", "A"}) ASSERT_EQ(store.create(n, state), kProfileCreated);
        CareerState b = activeState("FALKE", 777);
        ASSERT_TRUE(store.choose("b", state));
        ASSERT_TRUE(store.saveCareer(b));
    }
    ProfileStore store(folder(), "");
    EXPECT_EQ(store.names(), (std::vector<std::string>{"B", "A", "C"}));
    EXPECT_TRUE(store.current().empty());
    ASSERT_TRUE(store.choose("c", state));
    // The new order is written at once, not at the next save.
    EXPECT_EQ(temp.read("profiles/profiles.txt"), "C\nB\nA\n");
    EXPECT_EQ(store.current(), "C");
    EXPECT_FALSE(state.active);  // C never saved: a new career
    ASSERT_TRUE(store.choose("B", state));
    EXPECT_EQ(state.car, "FALKE");
    EXPECT_EQ(state.cash, 777.0f);
    EXPECT_EQ(state.events.size(), 1u);  // the event table stays
    EXPECT_FALSE(store.choose("Zed", state));
}

TEST_F(Profiles, RemovingTheCurrentProfileStopsSaving) {
    ProfileStore store(folder(), "");
    ASSERT_EQ(store.create("Anna", state), kProfileCreated);
    ASSERT_TRUE(store.saveCareer(activeState("RX7", 1)));
    const std::string save = temp.file("profiles/profile-Anna.txt");
    ASSERT_TRUE(std::filesystem::exists(save));
    EXPECT_TRUE(store.remove("ANNA"));
    EXPECT_FALSE(std::filesystem::exists(save));
    EXPECT_TRUE(store.current().empty());
    EXPECT_EQ(store.count(), 0u);
    // Without a current profile there is nowhere to save, so the deleted file must not come back.
    EXPECT_FALSE(store.saveCareer(activeState("RX7", 1)));
    EXPECT_FALSE(store.remove("Anna"));
}

TEST_F(Profiles, FirstProfileTakesOverTheSinglePlayerSaveOnce) {
    const std::string legacy = temp.file("velk-career.txt");
    temp.write("velk-career.txt", activeState("TEMPEST", 4321).toText());
    test::LogCapture log;
    ProfileStore store(folder(), legacy);
    // The first profile finds the older single save and loads it into the state.
    ASSERT_EQ(store.create("Anna", state), kProfileCreated);
    EXPECT_EQ(state.car, "TEMPEST");
    EXPECT_TRUE(log.contains("Profil Anna: übernimmt den Spielstand " + legacy + " (die Datei bleibt)"));
    EXPECT_TRUE(log.contains("Profil Anna angelegt"));
    EXPECT_TRUE(std::filesystem::exists(legacy));
    // The older file is still there, but a second profile must start with a new career.
    ASSERT_EQ(store.create("Bob", state), kProfileCreated);
    EXPECT_FALSE(state.active);
}

TEST_F(Profiles, UnreadableSaveStartsNewAndKeepsABadCopy) {
    ProfileStore store(folder(), "");
    ASSERT_EQ(store.create("Anna", state), kProfileCreated);
    std::string text = activeState("RX7", 5).toText();
    // The last sum line ends in an eight-digit checksum. Skipping the four characters of its label
    // and writing zeros spoils just that number.
    text.replace(text.rfind("sum ") + 4, 8, "00000000");
    temp.write("profiles/profile-Anna.txt", text);
    test::LogCapture log;
    // Leftover values from another player, so the test can tell whether they are cleared.
    state = activeState("OLD", 99);
    ASSERT_TRUE(store.choose("Anna", state));
    EXPECT_FALSE(state.active);
    EXPECT_EQ(state.cash, 0.0f);
    EXPECT_EQ(temp.read("profiles/profile-Anna.txt.bad"), text);
    // The damaged save is copied, not moved, and stays until the next save replaces it.
    EXPECT_EQ(temp.read("profiles/profile-Anna.txt"), text);
    EXPECT_TRUE(log.contains("Profil Anna: Spielstand unbrauchbar (Version oder Prüfsumme), Kopie mit .bad"));
}

TEST_F(Profiles, FailedWritesLeaveTheOldFilesIntact) {
    ProfileStore store(folder(), "");
    ASSERT_EQ(store.create("Anna", state), kProfileCreated);
    ASSERT_TRUE(store.saveCareer(activeState("RX7", 10)));
    const std::string before = temp.read("profiles/profile-Anna.txt");
    // A folder where the temporary file must go makes every write fail.
    std::filesystem::create_directories(temp.file("profiles/profile-Anna.txt.tmp"));
    // The list is blocked as well as the save, since the two are written separately.
    std::filesystem::create_directories(temp.file("profiles/profiles.txt.tmp"));
    test::LogCapture log;
    EXPECT_FALSE(store.saveCareer(activeState("RX7", 20)));
    EXPECT_EQ(temp.read("profiles/profile-Anna.txt"), before);
    EXPECT_TRUE(log.contains("Karriere: nicht schreibbar: " + store.savePath("Anna")));
    EXPECT_FALSE(log.anyStartsWith("Karriere: gespeichert"));

    EXPECT_EQ(store.create("Bob", state), kProfileNotWritable);
    // When the list cannot be written, Bob has to be taken out of memory again, or memory and disk
    // would disagree.
    EXPECT_EQ(store.names(), (std::vector<std::string>{"Anna"}));
    EXPECT_EQ(temp.read("profiles/profiles.txt"), "Anna\n");
    EXPECT_TRUE(log.contains("Profil Bob: " + folder() + " nicht schreibbar"));

    // Choosing still succeeds: losing the order is only logged, as the save itself can be read.
    EXPECT_TRUE(store.choose("anna", state));
    EXPECT_TRUE(log.contains("Profil: Reihenfolge nicht gespeichert (" + folder() + ")"));
    EXPECT_EQ(store.current(), "Anna");
}

TEST_F(Profiles, ASaveThatCannotBeDeletedKeepsTheProfile) {
    ProfileStore store(folder(), "");
    ASSERT_EQ(store.create("Anna", state), kProfileCreated);
    // A folder with something in it in place of the save cannot be deleted.
    temp.write("profiles/profile-Anna.txt/inside", "x");
    // The save is deleted before the name is dropped, so a failure leaves the profile listed and
    // current.
    EXPECT_FALSE(store.remove("Anna"));
    EXPECT_EQ(store.names(), (std::vector<std::string>{"Anna"}));
    EXPECT_EQ(store.current(), "Anna");
}

}  // namespace
}  // namespace velk

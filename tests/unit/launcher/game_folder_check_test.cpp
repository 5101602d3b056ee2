/*
 * Covers the decision whether a folder holds the game, from the text typed by the user to the
 * choice among several folders. The tests build real folders with writeGameFiles, damage or omit
 * files and then ask findMissingGameFile, checkFolderPath or chooseGameFolder. The result for a
 * bad folder names one file, the first in the order of kGameFiles, and the messages are built on
 * that name.
 */
#include "common/game_folder_check.h"

#include "support/temp_folder.h"
#include "tools/gamegen/game_folder.h"

#include <gtest/gtest.h>

namespace velk {
namespace {

// The nine files the check looks for, each one byte, in the generator's layout.
void writeGameFiles(const test::TempFolder& folder, const std::string& sub = "") {
    // An empty sub leaves the path at the temporary folder itself, so one helper serves tests with
    // a single game folder and tests with several side by side.
    std::filesystem::path root = std::filesystem::path(folder.path()) / sub;
    gamegen::writeFolderSkeleton(root);
    std::filesystem::create_directories(root / "Cars" / "RX7");
    for (std::string_view file : kGameFiles) gamegen::writeGameFile(root, file, "x");
}

TEST(GameFolderCheck, AllNineFilesMakeTheGameFolder) {
    test::TempFolder folder;
    writeGameFiles(folder);
    GameFileCheck check = findMissingGameFile(folder.path());
    EXPECT_TRUE(check.found);
    EXPECT_EQ(check.missing, "");
    // The folder may be given with its separator at the end.
    EXPECT_TRUE(findMissingGameFile(folder.path() + "/").found);
}

TEST(GameFolderCheck, NamesTheFirstFileThatIsAbsentEmptyOrAFolder) {
    struct Case {
        const char* name;
        std::string_view file;
        enum { absent, empty, folder } what;
    };
    const Case cases[] = {
        {"first file absent", "Global\\GLOBALB.BUN", Case::absent},
        {"stream file empty", "Tracks\\STREAML1RA.BUN", Case::empty},
        {"car model is a folder", "Cars\\RX7\\GEOMETRY.BIN", Case::folder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        writeGameFiles(folder);
        std::string host(c.file);
        // The list names its files with backslashes. The path on disk gets forward slashes so that
        // it works on any host, while the expected name below keeps the spelling of the list.
        std::replace(host.begin(), host.end(), '\\', '/');
        std::filesystem::path path = std::filesystem::path(folder.path()) / host;
        // The file has to go in all three cases: a folder cannot be created where a file of the
        // same name still stands.
        std::filesystem::remove(path);
        if (c.what == Case::empty) folder.write(host, "");
        if (c.what == Case::folder) std::filesystem::create_directories(path);
        GameFileCheck check = findMissingGameFile(folder.path());
        EXPECT_FALSE(check.found);
        EXPECT_EQ(check.missing, c.file);
    }
    // Two files missing: the earlier in the list is named.
    test::TempFolder folder;
    writeGameFiles(folder);
    std::filesystem::remove(std::filesystem::path(folder.path()) / "Languages/English.bin");
    std::filesystem::remove(std::filesystem::path(folder.path()) / "Global/INGAMEB.BUN");
    // The language file was removed first, yet the other one is named: the order of the list
    // counts, not the order of removal.
    EXPECT_EQ(findMissingGameFile(folder.path()).missing, "Global\\INGAMEB.BUN");
}

TEST(GameFolderCheck, MessagesForTheField) {
    test::TempFolder folder;
    writeGameFiles(folder, "game");
    std::filesystem::create_directories(std::filesystem::path(folder.path()) / "empty");
    // This folder holds one empty file from further down the list. The message expected for it
    // below still names GLOBALB.BUN, which comes earlier and is absent.
    gamegen::writeGameFile(std::filesystem::path(folder.path()) / "empty", "Tracks\\STREAML1RA.BUN", "");

    // The second argument is the path in the engine's form. An empty string means nothing was
    // entered and nullopt that the text has no such form; the two lead to different messages.
    FolderCheck empty = checkFolderPath(L"", std::string());
    EXPECT_FALSE(empty.ok);
    EXPECT_EQ(empty.message, "Choose the folder where Kaldora is installed.");

    FolderCheck foreign = checkFolderPath(L"C:\\\x4E2D", std::nullopt);
    EXPECT_FALSE(foreign.ok);
    EXPECT_EQ(foreign.message, "The folder name contains characters the engine cannot open.");
    EXPECT_EQ(foreign.path, "");

    FolderCheck good = checkFolderPath(L"game", folder.file("game"));
    EXPECT_TRUE(good.ok);
    EXPECT_EQ(good.message, "Kaldora found.");
    EXPECT_EQ(good.path, folder.file("game"));

    FolderCheck other = checkFolderPath(L"empty", folder.file("empty"));
    EXPECT_FALSE(other.ok);
    EXPECT_EQ(other.message, "The game is not in this folder (Global\\GLOBALB.BUN is missing or empty).");
    EXPECT_EQ(other.path, folder.file("empty"));

    // A folder that does not exist gets the same message as one without the game, not an error of
    // its own.
    FolderCheck missing = checkFolderPath(L"gone", folder.file("gone"));
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.message, "The game is not in this folder (Global\\GLOBALB.BUN is missing or empty).");
}

TEST(GameFolderCheck, StripsBlanksAndQuotesAtBothEndsOnly) {
    // Blanks and quotes may alternate at the ends, and all of them go; the closing backslash is
    // part of the path and stays.
    EXPECT_EQ(stripFolderText(L"  \"C:\\Games\\My Kaldora\\\" "), L"C:\\Games\\My Kaldora\\");
    EXPECT_EQ(stripFolderText(L"\"\" \""), L"");
    // A tab is not among the characters stripped.
    EXPECT_EQ(stripFolderText(L"\tC:\\x"), L"\tC:\\x");
    EXPECT_EQ(stripFolderText(L"C:\\a \"b\" c"), L"C:\\a \"b\" c");
}

TEST(GameFolderCheck, ChoosesTheFirstFolderWithTheGameThenTheProgramFolderThenAnyGiven) {
    test::TempFolder folder;
    writeGameFiles(folder, "game");
    writeGameFiles(folder, "program");
    std::filesystem::create_directories(std::filesystem::path(folder.path()) / "nogame");
    const std::string game = folder.file("game"), program = folder.file("program"), nogame = folder.file("nogame");

    // Given folder empty, registry pointing at a folder without the game,
    // program folder with the game: the program folder.
    std::vector<std::string> candidates = {"", nogame, ""};
    // The second candidate is not empty but lacks the game, so it must not win over a program
    // folder that has it.
    EXPECT_EQ(chooseGameFolder(candidates, program), program);
    // A candidate with the game wins over the program folder, in order.
    candidates = {nogame, "", game};
    EXPECT_EQ(chooseGameFolder(candidates, program), game);
    // No folder holds the game: the first non-empty candidate.
    candidates = {"", nogame, folder.file("gone")};
    EXPECT_EQ(chooseGameFolder(candidates, nogame), nogame);
    candidates = {"", "", ""};
    // The program folder is returned just when it holds the game. Here it does not, and with no
    // candidate given the answer is empty.
    EXPECT_EQ(chooseGameFolder(candidates, nogame), "");
}

}  // namespace
}  // namespace velk

// velk-career-fuzz-seeds <corpus folder>: career save texts and profile
// lists for the fuzzers, written into <corpus folder>/career-save/ and
// profile-list/.
#include "tools/gamegen/career_save_writer.h"
#include "tools/gamegen/seed_tool.h"

#include <filesystem>
#include <string_view>

namespace {

using namespace velk::gamegen;
namespace fs = std::filesystem;

// Passes a view of the characters as bytes without copying them, so the text must live until
// saveSeed returns. Temporaries in the calls below do.
void save(const fs::path& folder, const std::string& name, std::string_view text) {
    saveSeed(folder, name, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

void writeSeeds(const fs::path& root) {
    const fs::path saves = root / "career-save";
    save(saves, "fresh.txt",
         careerSaveText({"velk-career 1", "cash 0", "earned 0", "spent 0", "active 0", "car -", "difficulty 1",
                         "bought 000000000", "levels 00000000000", "status " + careerStatusDigits()}));
    // 16777216 is 2^24, the end of the range in which a float holds each whole number exactly.
    save(saves, "under-way.txt",
         careerSaveText({"velk-career 1", "cash 1234567.88", "earned 16777216", "spent 0.100000001", "car PIKO",
                         "difficulty 2", "bought 710000007", "levels 32100000000",
                         "status " + careerStatusDigits({0, 1, 2, 9, 113}), "parts 6:00002002,0:00001001",
                         "owned 0:00001001,18:deadbeef,255:ffffffff", "ride FALKE 1:00000010",
                         "ride TEMPEST 2:00000020,3:00000030"}));
    // The sum matches the text here, so what is unusual lies in the lines themselves: cash in
    // exponent form, a key "colour" and status digits of 5.
    save(saves, "old-money-and-unknown-keys.txt",
         careerSaveText({"velk-career 1", "cash 1.23457e+06", "colour red", "car RX7", "difficulty 7",
                         "status " + careerStatusDigits({0, 5}, '5')}));
    // Built without careerSaveText, because that would append a computed sum; here the sum line is
    // typed in as zeros.
    save(saves, "hand-edited.txt",
         "velk-career 1\ncash 99999\ncar RX7\nstatus " + careerStatusDigits() + "\nsum 00000000\n");
    save(saves, "version-two.txt", careerSaveText({"velk-career 2", "car RX7", "status " + careerStatusDigits()}));

    const fs::path lists = root / "profile-list";
    save(lists, "three.txt", "Anna\nBob\nC3\n");
    // Mixes both kinds of line end, two names that differ in case alone, a trailing space, an
    // inner space, an empty line, a name of 13 characters and a last line with no line feed.
    save(lists, "rules.txt", "Anna\r\nanna\nBob \nx y\n\nThirteenChars\na-b\nZed");
}

}  // namespace

int main(int argc, char** argv) { return runSeedTool(argc, argv, "velk-career-fuzz-seeds", writeSeeds); }

// velk-database-fuzz-seeds <corpus folder>: writes small valid inputs for the
// fuzzers of the language file and the global database into
// <corpus folder>/<name>/, from the same writers as the demo game.
#include "tools/gamegen/seed_tool.h"
#include "tools/gamegen/ai_tuning_writer.h"
#include "tools/gamegen/chunk_writer.h"
#include "tools/gamegen/demo_database.h"
#include "tools/gamegen/language_table_writer.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

void save(const fs::path& folder, const std::string& name, const Bytes& bytes) {
    velk::gamegen::saveSeed(folder, name, bytes);
}

template <class Write>
Bytes file(Write&& write) {
    velk::gamegen::ChunkWriter w;
    write(w);
    return w.finish();
}

void writeSeeds(const fs::path& root) {
    using namespace velk::gamegen;

    const Bytes global = file(writeDemoGlobalTables);
    const Bytes frontEnd = file(writeDemoFrontEndTables);
    const Bytes routes = file(writeDemoTrack1001Routes);

    // A short language file with a two-page code table keeps the seeds small.
    LanguageFileContent small;
    for (std::uint16_t i = 0; i < 260; ++i) small.codeTable.push_back(i);
    small.entries = {languageEntry("A", "x\xE9y"), languageEntry("B", "\x85\x10\x80"), languageEntry("A", "")};
    save(root / "language", "demo", languageFile(demoEnglishTexts()));
    save(root / "language", "small", languageFile(small));

    save(root / "track-list", "global", global);
    save(root / "career-events", "front-end", frontEnd);
    save(root / "presets", "front-end", frontEnd);
    save(root / "ai-tuning", "global", global);
    const Bytes shortTuning = file([](ChunkWriter& w) {
        const std::vector<float> values(10, 1.0f);
        writeRacerAITuning(w, values);
    });
    save(root / "ai-tuning", "short", shortTuning);
    save(root / "routes", "track-1001", routes);
}

}  // namespace

int main(int argc, char** argv) { return velk::gamegen::runSeedTool(argc, argv, "velk-database-fuzz-seeds", writeSeeds); }

// velk-fuzz-seeds <corpus folder>: writes small valid inputs for each fuzzer
// into <corpus folder>/<name>/, so fuzzing starts from the formats' real
// structure instead of having to discover the headers. Rerunning rewrites the
// same files.
#include "tools/gamegen/seed_tool.h"
#include "tools/gamegen/chunk_writer.h"
#include "tools/gamegen/jdlz_encoder.h"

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

Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

// A little bundle: nested containers, aligned leaves, an empty chunk.
Bytes smallBundle() {
    velk::gamegen::ChunkWriter w;
    w.begin(0x80034100);
    w.chunk(0x00034101, "track list", 16);
    w.begin(0x80034110);
    w.chunk(0x00034111, std::string(40, 'x'), 128);
    w.chunk(0x00034112, "");
    w.end();
    w.end();
    w.chunk(0x00030210, "leaf at top level");
    return w.finish();
}

Bytes deepNesting(int levels) {
    velk::gamegen::ChunkWriter w;
    for (int i = 0; i < levels; ++i) w.begin(0x80000000u | static_cast<std::uint32_t>(i));
    w.chunk(0x1234, "core");
    for (int i = 0; i < levels; ++i) w.end();
    return w.finish();
}

// Repeats near and far, so both match forms occur.
Bytes mixedText() {
    std::string s;
    for (int i = 0; i < 40; ++i) s += "Kaldora " + std::to_string(i * 7) + " aaaaaaaaaaaaaaaaaaaa; ";
    return text(s);
}

void writeSeeds(const fs::path& root) {
    using velk::gamegen::compressJdlz;
    using velk::gamegen::JdlzMode;

    const fs::path chunkFile = root / "chunk-file";
    save(chunkFile, "bundle", smallBundle());
    save(chunkFile, "nested", deepNesting(12));
    save(chunkFile, "empty", {});
    save(chunkFile, "jdlz-bundle", compressJdlz(smallBundle()));
    save(chunkFile, "jdlz-literals", compressJdlz(smallBundle(), JdlzMode::LiteralsOnly));

    const fs::path jdlz = root / "jdlz";
    save(jdlz, "text", compressJdlz(mixedText()));
    save(jdlz, "literals", compressJdlz(text("literals only, no matches"), JdlzMode::LiteralsOnly));
    save(jdlz, "run", compressJdlz(Bytes(5000, 0x61)));
    save(jdlz, "bundle", compressJdlz(smallBundle()));
    save(jdlz, "empty", compressJdlz({}));
}

}  // namespace

int main(int argc, char** argv) { return velk::gamegen::runSeedTool(argc, argv, "velk-fuzz-seeds", writeSeeds); }

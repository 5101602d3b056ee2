// velk-font-fuzz-seeds <corpus folder>: small font files for the font fuzzer,
// written into <corpus folder>/font/.
#include "tools/gamegen/chunk_writer.h"
#include "tools/gamegen/demo_fonts.h"
#include "tools/gamegen/font_writer.h"
#include "tools/gamegen/seed_tool.h"

#include <filesystem>

namespace {

using namespace velk::gamegen;
namespace fs = std::filesystem;

FontSpec tinyFont(const char* name, std::uint32_t flags) {
    // A new spec on each call, so callers may change their copy, as the glyphless font below does.
    // Fields not set here keep the defaults of FontSpec.
    FontSpec f;
    f.name = name;
    f.textureName = "SEED_GLYPHS";
    f.flags = flags;
    f.lineHeightFirst = 9;
    f.lineHeightSecond = 3;
    // The codes run 0x42, 0x41, 0x20, 0x2122, so the records are not in ascending order. The
    // second glyph has a negative x offset and the space has an advance but no size.
    f.glyphs = {{u'B', 5, 9, 8, 1, 0, 1, 6}, {u'A', 5, 9, 1, 1, -1, 1, 6}, {u' ', 0, 0, 0, 0, 0, 0, 3},
                {0x2122, 2, 3, 16, 1, 0, 0, 4}};
    return f;
}

std::vector<std::uint8_t> fontsFile(const std::vector<FontSpec>& fonts) {
    ChunkWriter w;
    w.chunk(0x39000, std::vector<std::uint8_t>(16, 0));  // fonts sit beside the language chunk
    for (const FontSpec& f : fonts) writeFont(w, f);
    return w.finish();
}

void writeSeeds(const fs::path& root) {
    const fs::path folder = root / "font";
    saveSeed(folder, "tiny.bin", fontsFile({tinyFont("SEED", 0x40000)}));
    FontSpec empty = tinyFont("EMPTY", 0x40000);
    // With no explicit glyphCount the writer takes the count from this list, so this font becomes
    // a header of 536 bytes with count 0 and no records.
    empty.glyphs.clear();
    saveSeed(folder, "two-fonts.bin", fontsFile({tinyFont("SEED", 0x40001), empty}));
    saveSeed(folder, "narrow-records.bin", fontsFile({tinyFont("OLD", 0)}));
    saveSeed(folder, "small.bin", fontsFile({demoFonts().front().font}));
}

}  // namespace

int main(int argc, char** argv) { return runSeedTool(argc, argv, "velk-font-fuzz-seeds", writeSeeds); }

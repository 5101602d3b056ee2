// velk-render-fuzz-seeds <corpus folder>: small valid texture packs and models
// for the fuzzers, written into <corpus folder>/texture-pack/ and model/.
#include "tools/gamegen/chunk_writer.h"
#include "tools/gamegen/model_writer.h"
#include "tools/gamegen/seed_tool.h"
#include "tools/gamegen/texture_pack_writer.h"

#include <filesystem>

namespace {

using namespace velk::gamegen;
namespace fs = std::filesystem;

TextureSpec texture(const char* name, uint32_t code, std::vector<uint8_t> pixels, uint16_t w, uint16_t h) {
    TextureSpec t;
    t.name = name;
    // Derived from pixel size and format, not from the name: the palette texture below gets 4 * 31
    // + 41 = 165. Textures equal in both would share a hash. It has to be computed before `pixels`
    // is moved away.
    t.nameHash = static_cast<uint32_t>(pixels.size()) * 31 + code;
    t.formatCode = code;
    t.width = w;
    t.height = h;
    t.pixels = std::move(pixels);
    return t;
}

// Builds one pack with four formats. The argument affects only the palette texture, so the two
// seeds written from it differ in how that one is stored.
std::vector<uint8_t> pack(bool compressed) {
    TexturePackSpec contents{"SEED", 7, {}};
    contents.textures.push_back(texture("A", 21, solidArgb(0xFF102030, 2, 2, 2), 2, 2));
    // Must agree with the two levels solidArgb was asked for, since texture() does not set a mip
    // count.
    contents.textures.back().mipCount = 2;
    contents.textures.push_back(texture("D1", 0x31545844, solidDxt(0x31545844, 0xFF00FF00, 4, 4), 4, 4));
    contents.textures.push_back(texture("D5", 0x35545844, solidDxt(0x35545844, 0x80FF0000, 4, 4), 4, 4));
    TextureSpec palette = texture("P", 41, {0, 1, 1, 0}, 2, 2);
    palette.palette = {1, 2, 3, 4, 5, 6, 7, 8};
    palette.compressed = compressed;
    contents.textures.push_back(palette);
    ChunkWriter w;
    writeTexturePack(w, contents);
    return w.finish();
}

// One triangle in the requested vertex size. Count and bytes both come from the builder, so they
// agree with each other, and the indices 0 to 2 refer to the three vertices added.
std::vector<uint8_t> model(uint32_t vertexSize, bool markers) {
    ModelSpec m;
    m.name = "SEED";
    m.nameHash = 0x1234;
    VertexBuilder v;
    v.size = vertexSize;
    v.add({0, 0, 0}, {0, 0, 1}, 0xFFFFFFFF, {0, 0});
    v.add({1, 0, 0}, {0, 0, 1}, 0xFFFFFFFF, {1, 0});
    v.add({0, 1, 0}, {0, 0, 1}, 0xFFFFFFFF, {0, 1});
    m.vertexCount = v.count;
    m.vertices = v.bytes;
    m.indices = {0, 1, 2};
    m.groups = {{0, 3, 0, 255}};
    m.textureHashes = {1, 2};
    m.materialHashes = {3};
    if (markers) m.markers = {MarkerSpec{}};
    ChunkWriter w;
    // The model is written inside an enclosing chunk, which has to be closed before finish().
    w.begin(0x80034000);
    writeModel(w, m);
    w.end();
    return w.finish();
}

void writeSeeds(const fs::path& root) {
    saveSeed(root / "texture-pack", "pack.bin", pack(false));
    saveSeed(root / "texture-pack", "compressed.bin", pack(true));
    // Covers three vertex sizes; only the 36-byte model also has a marker.
    saveSeed(root / "model", "model24.bin", model(24, false));
    saveSeed(root / "model", "model36.bin", model(36, true));
    saveSeed(root / "model", "model60.bin", model(60, false));
}

}  // namespace

int main(int argc, char** argv) { return runSeedTool(argc, argv, "velk-render-fuzz-seeds", writeSeeds); }

// velk-render-fuzz-seeds <corpus folder>: small valid texture packs and models
// for the fuzzers, written into <corpus folder>/texture-pack/ and model/.
#include "tools/gamegen/chunk_writer.h"
#include "tools/gamegen/model_writer.h"
#include "tools/gamegen/texture_pack_writer.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>

namespace {

using namespace velk::gamegen;
namespace fs = std::filesystem;

void save(const fs::path& folder, const char* name, const std::vector<uint8_t>& bytes) {
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + (folder / name).string());
}

TextureSpec texture(const char* name, uint32_t code, std::vector<uint8_t> pixels, uint16_t w, uint16_t h) {
    TextureSpec t;
    t.name = name;
    t.nameHash = static_cast<uint32_t>(pixels.size()) * 31 + code;
    t.formatCode = code;
    t.width = w;
    t.height = h;
    t.pixels = std::move(pixels);
    return t;
}

std::vector<uint8_t> pack(bool compressed) {
    TexturePackSpec spec{"SEED", 7, {}};
    spec.textures.push_back(texture("A", 21, solidArgb(0xFF102030, 2, 2, 2), 2, 2));
    spec.textures.back().mipCount = 2;
    spec.textures.push_back(texture("D1", 0x31545844, solidDxt(0x31545844, 0xFF00FF00, 4, 4), 4, 4));
    spec.textures.push_back(texture("D5", 0x35545844, solidDxt(0x35545844, 0x80FF0000, 4, 4), 4, 4));
    TextureSpec palette = texture("P", 41, {0, 1, 1, 0}, 2, 2);
    palette.palette = {1, 2, 3, 4, 5, 6, 7, 8};
    palette.compressed = compressed;
    spec.textures.push_back(palette);
    ChunkWriter w;
    writeTexturePack(w, spec);
    return w.finish();
}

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
    w.begin(0x80034000);
    writeModel(w, m);
    w.end();
    return w.finish();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: velk-render-fuzz-seeds <corpus folder>\n");
        return 2;
    }
    try {
        const fs::path root = argv[1];
        save(root / "texture-pack", "pack.bin", pack(false));
        save(root / "texture-pack", "compressed.bin", pack(true));
        save(root / "model", "model24.bin", model(24, false));
        save(root / "model", "model36.bin", model(36, true));
        save(root / "model", "model60.bin", model(60, false));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velk-render-fuzz-seeds: %s\n", error.what());
        return 1;
    }
    return 0;
}

// velk-mesh-probe: uploads a texture of every format of the game's texture
// packs and draws a textured quad model with each vertex format through the
// engine's texture store and meshes, then saves the frame.
//
//   velk-mesh-probe -shot <file.bmp> [-data <game folder>]
//
// With a game folder the menus' texture set is loaded from it as well.
//
// The 3 x 2 grid of cells, left to right, top to bottom: argb red (24-byte
// vertices), xrgb green (36), DXT1 blue (60), DXT3 yellow (24), DXT5 magenta
// (36), palette cyan (60). A group whose indices reach outside its vertices
// is refused, so the last cell's second group draws nothing.
#include "common/log.h"
#include "common/paths.h"
#include "common/wide_text.h"
#include "tests/wine/programs/probe_arguments.h"
#include "engine/data/file_access.h"
#include "engine/render/d3d9_device.h"
#include "engine/render/mesh.h"
#include "engine/render/texture_store.h"
#include "engine/render/win32_game_window.h"
#include "tools/gamegen/chunk_writer.h"
#include "tools/gamegen/model_writer.h"
#include "tools/gamegen/texture_pack_writer.h"

#include <windows.h>
#include <shellapi.h>

#include <exception>
#include <string>
#include <vector>

namespace {

using namespace velk;

struct Cell {
    const char* name;
    uint32_t code;
    uint32_t argb;
    uint32_t vertexSize;
};

constexpr Cell kCells[] = {
    {"RED", 21, 0xFFFF0000, 24},          {"GREEN", 22, 0xFF00FF00, 36},
    {"BLUE", 0x31545844, 0xFF0000FF, 60}, {"YELLOW", 0x33545844, 0xFFFFFF00, 24},
    {"MAGENTA", 0x35545844, 0xFFFF00FF, 36}, {"CYAN", 41, 0xFF00FFFF, 60},
};

gamegen::TextureSpec textureOf(const Cell& cell, uint32_t hash) {
    gamegen::TextureSpec t;
    t.name = cell.name;
    t.nameHash = hash;
    t.formatCode = cell.code;
    t.width = t.height = 8;
    t.mipCount = 2;
    if (cell.code == 21 || cell.code == 22) {
        t.pixels = gamegen::solidArgb(cell.argb, 8, 8, 2);
    } else if (cell.code == 41) {
        t.pixels.assign(64 + 16, 1);  // both levels use entry 1
        t.palette = {0, 0, 0, 255, 0, 255, 255, 255};
        t.compressed = true;          // through the separately compressed stream
    } else {
        t.pixels = gamegen::solidDxt(cell.code, cell.argb, 8, 8, 2);
    }
    return t;
}

gamegen::ModelSpec quadOf(const Cell& cell, int index, uint32_t hash) {
    const float x0 = -1.0f + (index % 3) * (2.0f / 3) + 0.05f, x1 = x0 + 2.0f / 3 - 0.1f;
    const float y0 = 1.0f - (index / 3) * 1.0f - 0.05f, y1 = y0 - 0.9f;
    gamegen::VertexBuilder v;
    v.size = cell.vertexSize;
    // Vertex colour grey: doubled by the 24-byte path, ignored under lighting.
    for (auto [x, y, u, w] : {std::array<float, 4>{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x1, y1, 1, 1}, {x0, y1, 0, 1}})
        v.add({x, y, 0.5f}, {0, 0, 1}, 0xFF808080, {u, w});
    gamegen::ModelSpec m;
    m.name = cell.name;
    m.nameHash = 1000 + static_cast<uint32_t>(index);
    m.vertexCount = v.count;
    m.vertices = v.bytes;
    m.indices = {0, 1, 2, 0, 2, 3, 0, 2, 7};
    m.groups = {{0, 6, 0, 255}, {6, 3, 0, 255}};  // the second names vertex 7 of 4
    m.textureHashes = {hash};
    return m;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const std::vector<std::string> args = probeArguments();
    const std::string shot = valueAfter(args, "-shot"), game = valueAfter(args, "-data");
    openLog(joinPath(exeFolder(), "velk.log"));

    try {
        gamegen::ChunkWriter writer;
        writer.begin(0x80000001);
        gamegen::TexturePackSpec pack{"PROBE", 0x5150, {}};
        for (size_t i = 0; i < std::size(kCells); ++i) pack.textures.push_back(textureOf(kCells[i], 0x100 + i));
        gamegen::writeTexturePack(writer, pack);
        for (size_t i = 0; i < std::size(kCells); ++i)
            gamegen::writeModel(writer, quadOf(kCells[i], static_cast<int>(i), 0x100 + i));
        writer.end();
        const ChunkFile file = makeChunkFile("probe.bin", writer.finish());

        Win32GameWindow window("velk mesh probe", 384, 256, true, false);
        D3D9Device device(window.handle(), window.clientWidth(), window.clientHeight());
        TextureStore textures(device.device());
        logLine("Texturen: %u", static_cast<unsigned>(textures.addAll(loadTextureImages(file))));
        if (!game.empty()) frontendTextures(device.device(), game);
        std::vector<Mesh> meshes;
        for (const Model& model : loadModels(file)) meshes.push_back(Mesh::create(device.device(), model));

        D3DMATRIX identity{};
        identity._11 = identity._22 = identity._33 = identity._44 = 1;
        bool saved = false;
        for (int frame = 0; frame < 2 && window.pump(); ++frame) {
            if (!device.beginFrame(0xFF000000)) continue;
            device.setFrameDefaults();
            device.device()->SetTransform(D3DTS_VIEW, &identity);
            device.device()->SetTransform(D3DTS_PROJECTION, &identity);
            for (const Mesh& mesh : meshes) mesh.draw(device.device(), textures, identity, nullptr, 0);
            if (frame == 1) saved = device.saveBackBuffer(shot);
            device.endFrame();
        }
        logLine("Bild %s: %s", shot.c_str(), saved ? "gespeichert" : "FEHLER");
        return saved ? 0 : 1;
    } catch (const std::exception& error) {
        logLine("Fehler: %s", error.what());
        return 1;
    }
}

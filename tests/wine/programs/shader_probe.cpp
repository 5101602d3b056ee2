// velk-shader-probe: checks the world's shader programs on the device.
//
//   velk-shader-probe -shot <file.bmp> [-sources <shader folder>]
//
// With a source folder each program is also assembled by the system's own
// shader assembler (d3dcompiler_47's D3DAssemble) and compared with the
// engine's tokens ("Shader <file>: gleich" or "... verschieden").
//
// The frame shows five cells, left to right: program 0 (unlit), 1 (mirror),
// 2 (lamp), 3 (lamp and mirror), 4 (skinned), each drawn through the world
// device with known textures, colours and constants.
#include "common/log.h"
#include "common/paths.h"
#include "common/wide_text.h"
#include "tests/wine/programs/probe_arguments.h"
#include "engine/data/file_access.h"
#include "engine/render/d3d9_device.h"
#include "engine/render/d3d9_world_device.h"
#include "engine/render/shader_code.h"
#include "engine/render/win32_game_window.h"
#include "tools/gamegen/chunk_writer.h"
#include "tools/gamegen/model_writer.h"
#include "tools/gamegen/texture_pack_writer.h"
#include "tools/shaderasm/program_list.h"
#include "tools/shaderasm/shader_sources.h"

#include <windows.h>
#include <d3dcommon.h>
#include <shellapi.h>

#include <cstring>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace velk;

using AssembleFunction = HRESULT(WINAPI*)(const void*, SIZE_T, const char*, const void*, void*, UINT, ID3DBlob**,
                                          ID3DBlob**);

// The tokens without comment tokens (which carry no instructions).
std::vector<std::uint32_t> withoutComments(const std::uint32_t* tokens, std::size_t count) {
    // A comment token has 0xFFFE in its low 16 bits and the length of its body, in tokens, in bits
    // 16 to 30. Both sides of the comparison below pass through here, so text that one assembler
    // embeds and the other doesn't is not taken for a difference.
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < count; ++i) {
        // Index 0 holds the version token, which is kept whatever its bits are.
        if ((tokens[i] & 0xFFFF) == 0xFFFE && i > 0) {
            // Steps over the body; the loop's ++i then passes the comment token itself. With
            // 0x0003FFFE at i = 5, i becomes 8 and the next token looked at is number 9.
            i += (tokens[i] >> 16) & 0x7FFF;
            continue;
        }
        out.push_back(tokens[i]);
    }
    return out;
}

// The outcome goes to the log and not to the exit code, so a test has to read the log to notice a
// difference.
void compareWithSystemAssembler(const std::string& folder) {
    HMODULE library = LoadLibraryW(L"d3dcompiler_47.dll");
    // Looked up at run time, so the probe still starts and draws its frame where the DLL or the
    // export is absent.
    auto assemble = library ? reinterpret_cast<AssembleFunction>(reinterpret_cast<void*>(GetProcAddress(library, "D3DAssemble"))) : nullptr;
    if (!assemble) {
        logLine("D3DAssemble nicht vorhanden");
        return;
    }
    for (const auto& [files, code] : shaderasm::programsWithSources()) {
        // Part 0 is the program's vertex shader, part 1 its pixel shader.
        for (int part = 0; part < 2; ++part) {
            const char* file = part == 0 ? files.vertex : files.pixel;
            const std::string source = shaderasm::readSource(folder, file);
            ID3DBlob* blob = nullptr;
            ID3DBlob* errors = nullptr;
            const HRESULT result = assemble(source.data(), source.size(), file, nullptr, nullptr, 0, &blob, &errors);
            if (FAILED(result) || !blob) {
                logLine("Shader %s: D3DAssemble fehlgeschlagen: %s", file,
                        errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
            } else {
                const auto* theirs = static_cast<const std::uint32_t*>(blob->GetBufferPointer());
                // The blob's size is in bytes, four to a token.
                const std::vector<std::uint32_t> a = withoutComments(theirs, blob->GetBufferSize() / 4);
                const std::vector<std::uint32_t> b =
                    part == 0 ? withoutComments(code.vertex, code.vertexTokens)
                              : withoutComments(code.pixel, code.pixelTokens);
                logLine("Shader %s: %s", file, a == b ? "gleich" : "verschieden");
                if (a != b) {
                    // First differing position, counted with the comments already removed. If one
                    // list is the beginning of the other, k stops at the shorter length and the
                    // log shows 0 for what lies past the end: 20 tokens against 22 gives token 20
                    // and two zeros on the shorter side.
                    std::size_t k = 0;
                    while (k < a.size() && k < b.size() && a[k] == b[k]) ++k;
                    logLine("  ab Token %u: D3DAssemble %08X %08X, velk %08X %08X (%u/%u Token)", unsigned(k),
                            k < a.size() ? a[k] : 0, k + 1 < a.size() ? a[k + 1] : 0, k < b.size() ? b[k] : 0,
                            k + 1 < b.size() ? b[k + 1] : 0, unsigned(a.size()), unsigned(b.size()));
                }
            }
            // Both blobs are new for each shader, and messages can come with a success too, so
            // both are released whichever branch ran.
            if (blob) blob->Release();
            if (errors) errors->Release();
        }
    }
}

// Clip space, x from -1 to 1, is divided into five columns 0.4 wide with a margin of 0.04 on
// either side: cell 0 spans -0.96 to -0.64 and cell 4 would span 0.64 to 0.96. The corners run
// clockwise from the top left and reach the screen unmoved because the matrix in constants 0 to 3
// is the identity.
std::array<QuadVertex, 4> cell(int index, std::uint32_t colour) {
    const float x0 = -1.0f + index * 0.4f + 0.04f, x1 = x0 + 0.32f;
    return {{{x0, 0.5f, 0.5f, colour, 0, 0}, {x1, 0.5f, 0.5f, colour, 1, 0}, {x1, -0.5f, 0.5f, colour, 1, 1},
             {x0, -0.5f, 0.5f, colour, 0, 1}}};
}

// The hash is made from the name, so the frame loop can select the texture with nameHash of the
// same word.
gamegen::TextureSpec solid(const char* name, std::uint32_t argb) {
    gamegen::TextureSpec t;
    t.name = name;
    t.nameHash = nameHash(name);
    t.width = t.height = 4;
    t.pixels = gamegen::solidArgb(argb, 4, 4);
    return t;
}

// Program 4's cell as a 60-byte model: bone 0 with weight 1.
gamegen::ModelSpec skinnedCell() {
    gamegen::VertexBuilder v;
    v.size = 60;
    // The same sums as cell() with index 4, so this cell continues the row: x from 0.64 to 0.96.
    const float x0 = -1.0f + 4 * 0.4f + 0.04f, x1 = x0 + 0.32f;
    for (auto [x, y] : {std::array<float, 2>{x0, 0.5f}, {x1, 0.5f}, {x1, -0.5f}, {x0, -0.5f}}) {
        // Start of the vertex about to be added; it has to be read before add() lengthens the
        // buffer.
        const std::uint32_t at = static_cast<std::uint32_t>(v.bytes.size());
        v.add({x, y, 0.5f}, {0, 0, -1}, 0xFFFFFFFF, {0, 0});
        const float weights[6] = {1, 0, 0, 0, 0, 0};  // blend weights, then indices
        // The six floats fill the end of the vertex: 36 + 24 = 60 bytes.
        std::memcpy(&v.bytes[at + 36], weights, sizeof weights);
    }
    gamegen::ModelSpec m;
    m.name = "SKINNED";
    m.nameHash = 77;
    m.meshFlags = 1;
    m.vertexCount = v.count;
    m.vertices = v.bytes;
    m.indices = {0, 1, 2, 0, 2, 3};
    m.groups = {{0, 6, 0, 255}};
    m.textureHashes = {nameHash("SKIN")};
    return m;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const std::vector<std::string> args = probeArguments();
    const std::string shot = valueAfter(args, "-shot"), sources = valueAfter(args, "-sources");
    openLog(joinPath(exeFolder(), "velk.log"));
    try {
        // Needs no window or device, so its results are logged even if creating those fails
        // afterwards.
        if (!sources.empty()) compareWithSystemAssembler(sources);

        Win32GameWindow window("velk shader probe", 500, 200, true, false);
        D3D9Device device(window.handle(), window.clientWidth(), window.clientHeight());
        TextureStore textures(device.device());
        gamegen::ChunkWriter w;
        gamegen::writeTexturePack(w, {"PROBE", 1, {solid("GREY", 0xFF808080), solid("DARK", 0xFF404040),
                                                   solid("SKIN", 0xFF4080C0)}});
        gamegen::writeModel(w, skinnedCell());
        const ChunkFile file = makeChunkFile("probe.bin", w.finish());
        textures.addAll(loadTextureImages(file));
        D3DTrackAssets assets(device.device(), textures);
        const std::int32_t skinned = assets.addMesh(loadModels(file).at(0));
        D3D9WorldDevice world(device.device(), assets);

        bool saved = false;
        // Two frames are drawn and the second is saved. If the window closes early or beginFrame
        // fails on the second, saved stays false and the exit code is 1.
        for (int frame = 0; frame < 2 && window.pump(); ++frame) {
            if (!device.beginFrame(0xFF000000)) continue;
            device.setFrameDefaults();
            // The mirror texture: the reflection target cleared to half red.
            if (world.beginReflection()) {
                device.device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF800000, 1.0f, 0);
                world.endReflection();
            }
            world.setPassDefaults();
            // All cells lie at the same depth, 0.5, and don't overlap, so no depth test is needed.
            world.setDepth(false, false);
            world.setAlpha(false, BlendMode::none);
            const Mat4 identity;
            const float zero[4] = {0, 0, 0, 0};
            // The projector's coordinates (25, 25, 25, 50): the middle of the
            // cone texture at depth 50, where the ramp is full.
            const float lamp[16] = {0, 0, 0, 25, 0, 0, 0, 25, 0, 0, 0, 25, 0, 0, 0, 50};
            const std::uint32_t colours[4] = {0xFFFF8040, 0xFFFFFFFF, 0xFF000000, 0xFF000000};
            const char* surfaces[4] = {"GREY", "DARK", "GREY", "GREY"};
            // The program number also picks the column, the vertex colour and the surface texture,
            // so both tables above must keep the order of the programs.
            for (int program = 0; program < 4; ++program) {
                world.setProgram(program, true);
                world.setVertexConstants(0, identity.m.data(), 4);
                world.setVertexConstants(4, zero, 1);
                world.setVertexConstants(5, lamp, 4);
                world.setPixelConstants(0, kLampColour.data(), 1);
                world.setSurfaceTexture(nameHash(surfaces[program]));
                world.drawQuad(cell(program, colours[program]));
            }
            // Program 4 with the constants the world gives skinned scenery.
            world.setProgram(4, false);
            // Four floats per register: 17 registers before the bones and 4 for each of 16 bones
            // make 17 + 64 = 81. Register r starts at constants[4 * r].
            float constants[4 * 81] = {};
            // Indices 0, 5, 10 and 15 are the diagonal of registers 0 to 3.
            for (int i = 0; i < 4; ++i) constants[i * 5] = 1;  // ObjToClip: identity
            constants[4 * 4 + 3] = 1;
            for (int i = 0; i < 4; ++i) constants[4 * 5 + i] = 0.5f;
            constants[4 * 15] = constants[4 * 15 + 1] = constants[4 * 15 + 2] = 1;
            constants[4 * 15 + 3] = 0.5f;
            // Every bone gets an identity matrix, so skinning leaves the vertices where
            // skinnedCell() put them. Bone 1 starts at register 21, and its ones are at elements
            // 84, 89, 94 and 99.
            for (int bone = 0; bone < 16; ++bone)
                for (int i = 0; i < 4; ++i) constants[4 * (17 + 4 * bone + i) + i] = 1;
            world.setVertexConstants(0, constants, 81);
            // The stride must match the 60-byte vertices of skinnedCell().
            world.bindMesh(skinned, 60);
            world.setSurfaceTexture(nameHash("SKIN"));
            world.drawGroup(skinned, assets.mesh(skinned).groups().at(0));
            world.resetState();
            // Read back while the frame is still open, before endFrame().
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

/*
 * Builds the files a TrackWorld loads, so that tests run the real readers on content they describe
 * in a few lines. Small helpers make specs for models, textures and scenery; blockBytes turns a
 * BlockContent into chunk bytes; WorldFolder appends those bytes to one of two stream files and
 * notes where each block landed. write() comes last, because it stores the block table and both
 * streams as they stand at that moment. The world then reports its textures and meshes to
 * RecordingAssets, where a test can look them up.
 */
#pragma once
// A small game folder with one track's city, written with the generator's
// writers, and assets that record what the world hands them.
#include "common/paths.h"
#include "engine/data/name_hash.h"
#include "engine/render/texture_pack.h"
#include "engine/world/track_world.h"
#include "support/temp_folder.h"
#include "tools/gamegen/game_folder.h"
#include "tools/gamegen/jdlz_encoder.h"
#include "tools/gamegen/mesh_builder.h"
#include "tools/gamegen/model_writer.h"
#include "tools/gamegen/stream_block_writer.h"
#include "tools/gamegen/texture_pack_writer.h"
#include "tools/gamegen/track_bundle_writer.h"
#include "tools/gamegen/track_list_writer.h"

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace velk::test {

// Stands in for the renderer's side of loading: textures are remembered by name hash only, and
// meshes by the hash of their model.
class RecordingAssets final : public TrackAssets {
public:
    void addTextures(const ChunkFile& file) override {
        for (const TextureImage& image : loadTextureImages(file)) textures.insert(image.nameHash);
    }
    bool hasTexture(std::uint32_t hash) const override { return textures.count(hash) != 0; }
    std::int32_t addMesh(const Model& model) override {
        meshes.push_back(model.nameHash);
        // The handle is the index in meshes, so meshes[handle] names the model. The same model
        // added twice gets two handles.
        return static_cast<std::int32_t>(meshes.size() - 1);
    }

    std::unordered_set<std::uint32_t> textures;
    std::vector<std::uint32_t> meshes;  // model hash per handle
};

inline std::string bytesText(const std::vector<std::uint8_t>& b) { return std::string(b.begin(), b.end()); }

// A model of one triangle with the named texture.
inline gamegen::ModelSpec triangleModel(const std::string& name, const std::string& texture = "TEX_A") {
    // A right triangle flat in the plane z = 0, with legs of length 1.
    gamegen::MeshBuilder mesh;
    mesh.triangle(nameHash(texture), {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0}, {1, 0}, {0, 1});
    return mesh.build(name);
}

inline gamegen::TextureSpec smallTexture(const std::string& name) {
    gamegen::TextureSpec t;
    t.name = name;
    t.nameHash = nameHash(name);
    t.width = t.height = 4;
    // The pixel count must match the 4 by 4 size set above.
    t.pixels = gamegen::solidArgb(0xFF808080, 4, 4);
    return t;
}

// A slot with the given level-0 model and one placement of it.
inline gamegen::ScenerySectionSpec sectionWith(std::int16_t number, const std::string& model,
                                               std::array<float, 3> position = {0, 0, 0}, std::uint16_t flags = 0) {
    gamegen::ScenerySectionSpec s;
    s.number = number;
    gamegen::SlotSpec slot;
    // Only level 0 is filled in, so the section has nothing to draw in a pass that needs another
    // level.
    slot.models[0] = nameHash(model);
    slot.radius = 2;
    s.slots.push_back(slot);
    // The box is relative to the position: placed at x = 50, it spans x from 49 to 51.
    s.placements.push_back(gamegen::placeModel(0, position, 0, {-1, -1, 0}, {1, 1, 2}, flags));
    return s;
}

// What one stream block holds. Lists left empty write no chunk, so tests fill in just what they
// need, often with empty braces in member order.
struct BlockContent {
    std::vector<gamegen::TextureSpec> textures;
    std::vector<gamegen::AnimationSpec> animations;
    std::vector<gamegen::ModelSpec> models;
    std::vector<gamegen::ScenerySectionSpec> sections;
    std::uint32_t animationVersion = 1;
};

inline std::vector<std::uint8_t> blockBytes(const BlockContent& content) {
    // Textures and animations go ahead of the models, and the scenery sections that refer to
    // models by hash come last.
    gamegen::ChunkWriter w;
    if (!content.textures.empty()) gamegen::writeTexturePack(w, {"BLOCKPACK", nameHash("BLOCKPACK"), content.textures});
    if (!content.animations.empty()) gamegen::writeTextureAnimations(w, content.animations, content.animationVersion);
    for (const auto& m : content.models) gamegen::writeModel(w, m);
    for (const auto& s : content.sections) gamegen::writeScenerySection(w, s);
    return w.finish();
}

// Collects blocks in memory and puts the whole folder on disk in write(). Track number and region
// form the file names: the defaults give TRACKB7.lzc, STREAMTEST.BUN and STREAMTEST_7.BUN. A test
// has to load the world with the same track number.
class WorldFolder {
public:
    explicit WorldFolder(int track = 7, std::string region = "TEST") : track_(track), region_(std::move(region)) {}

    // A block in stream file `kind` (1 shared, 2 the track's own).
    gamegen::BlockEntry& addBlock(std::uint32_t kind, std::int16_t section, const BlockContent& content,
                                  const std::string& name = "B") {
        // Any kind other than 2 lands in the shared file. The range returned by the builder is
        // what lets the table entry find the bytes again.
        const auto range = (kind == 2 ? own_ : shared_).add(blockBytes(content));
        blocks.push_back({name, section, false, kind, range.offset, range.length});
        // The reference lets a test adjust the entry before write(). The next addBlock may move
        // the vector's storage, so it must not be kept beyond that.
        return blocks.back();
    }

    // Writes the folder; `extra` adds chunks of its own to the track bundle.
    std::string write() {
        gamegen::ChunkWriter global;
        gamegen::TrackEntry entry;
        entry.name = "Test";
        entry.region = region_;
        entry.number = static_cast<std::int16_t>(track_);
        const std::vector<gamegen::TrackEntry> tracks{entry};
        gamegen::writeTrackList(global, tracks);
        // Leaving this file out gives tests a folder without the global track list.
        if (!withoutGlobal) folder.write("Global/GLOBALB.BUN", bytesText(global.finish()));

        gamegen::ChunkWriter bundle;
        gamegen::writeBlockTable(bundle, blocks);
        // Runs inside write(), after the block table, so it has to be set before that call.
        if (extra) extra(bundle);
        folder.write("Tracks/TRACKB" + std::to_string(track_) + ".lzc", bytesText(bundle.finish()));
        folder.write("Tracks/STREAM" + region_ + ".BUN", bytesText(shared_.bytes()));
        folder.write("Tracks/STREAM" + region_ + "_" + std::to_string(track_) + ".BUN", bytesText(own_.bytes()));
        return folder.path();
    }

    std::string streamPath(int kind) const {
        return joinPath(joinPath(folder.path(), "Tracks"),
                        kind == 2 ? "STREAM" + region_ + "_" + std::to_string(track_) + ".BUN"
                                  : "STREAM" + region_ + ".BUN");
    }
    std::string bundlePath() const {
        return joinPath(joinPath(folder.path(), "Tracks"), "TRACKB" + std::to_string(track_) + ".lzc");
    }

    TempFolder folder;
    // Read by write() when it stores the block table; changes made later do not reach the files.
    std::vector<gamegen::BlockEntry> blocks;
    std::function<void(gamegen::ChunkWriter&)> extra;
    int loadTrack = 7;
    bool withoutGlobal = false;

private:
    int track_;
    std::string region_;
    gamegen::StreamFileBuilder shared_, own_;
};

}  // namespace velk::test

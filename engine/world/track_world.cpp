/*
 * Loads a track's city in the constructor, then chooses what to draw for each view. The global
 * bundle gives the region, the track bundle gives the tables, and the block table leads to ranges
 * in two stream files, whose textures, models and scenery are gathered. Model hashes become mesh
 * handles only after the last block, because a section may use a model that arrives later. For a
 * frame, visibleSections picks the sections and collectDrawItems turns their placements into
 * items. Those items point at transforms stored in the sections, so they must not outlive the
 * world.
 */
#include "engine/world/track_world.h"

#include "common/log.h"
#include "common/paths.h"
#include "common/platform.h"
#include "engine/data/file_access.h"
#include "engine/data/track_list.h"
#include "engine/world/track_collision.h"
#include "engine/world/world_selection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace velk {
namespace {

// Tries the names in the order listed and returns the first that exists. With neither present it
// throws, since without the track list the region, and so the stream file names, cannot be found.
std::string globalBundlePath(const std::string& gameFolder) {
    const std::string folder = joinPath(gameFolder, "Global");
    for (const char* name : {"GLOBALB.BUN", "GlobalB.lzc"}) {
        const std::string path = joinPath(folder, name);
        if (platform::fileExists(path)) return path;
    }
    throw std::runtime_error("keine der Dateien gefunden in " + folder + ": GLOBALB.BUN");
}

// Slots that name one of these hashes get no mesh in resolveSlotMeshes, which keeps the sky out of
// the ordinary scenery items. The dome is held apart in skyMesh_ and skyTransform_.
bool isSkyHash(std::uint32_t hash) { return hash == kSkyDomeHash || hash == kSkyEnvironmentHash; }

}  // namespace

TrackWorld::TrackWorld(TrackAssets& assets, const std::string& gameFolder, int trackNumber)
    : assets_(assets), trackNumber_(trackNumber) {
    const std::string number = std::to_string(trackNumber);
    {
        // The region is copied into a member, so the bundle and the track list can be freed at the
        // end of this scope, before the city itself is loaded.
        const ChunkFile global = loadChunkFile(globalBundlePath(gameFolder));
        const std::vector<TrackRecord> tracks = loadTrackList(global);
        const TrackRecord* track = findTrack(tracks, trackNumber);
        if (!track) throw std::runtime_error("Strecke " + number + " steht nicht in GLOBALB (0x34201)");
        region_ = track->region;
    }

    const std::string tracks = joinPath(gameFolder, "Tracks");
    const ChunkFile bundle = loadChunkFile(joinPath(tracks, "TRACKB" + number + ".lzc"));
    TrackBundleTables tables = readTrackBundleTables(bundle, trackNumber);
    blocks_ = std::move(tables.blocks);
    areas_ = std::move(tables.areas);
    optionalSections_ = std::move(tables.optionalSections);

    loadTextureFile(bundle);
    // Order matters, because a later image replaces an earlier one of the same hash: the track's
    // own TEX file wins over INGAMEB, which wins over the track bundle, and the blocks loaded
    // below come last. A file that does not exist is passed over.
    for (const std::string& path :
         {joinPath(joinPath(gameFolder, "Global"), "INGAMEB.BUN"), joinPath(tracks, "TEX" + number + "TRACK.BIN")})
        if (platform::fileExists(path)) loadTextureFile(loadChunkFile(path));

    // For a region X and track 12 these are STREAMX.BUN and STREAMX_12.BUN. Index 0 serves stream
    // kind 1 and index 1 serves kind 2, the same mapping as in streamPath.
    streamPaths_[0] = joinPath(tracks, "STREAM" + region_ + ".BUN");
    streamPaths_[1] = joinPath(tracks, "STREAM" + region_ + "_" + number + ".BUN");
    FileRangeReader streams[2] = {FileRangeReader(streamPaths_[0]), FileRangeReader(streamPaths_[1])};
    for (const BlockRecord& block : blocks_) {
        // Rows without a section or without data are skipped, as are sections this track does not
        // want. The test on the kind also guards the array index streamKind - 1 below, which may
        // only be 0 or 1.
        if (block.section <= 0 || block.length == 0 || (block.streamKind != 1 && block.streamKind != 2) ||
            !isSectionWanted(block.section, optionalSections_))
            continue;
        const std::string& path = streamPath(static_cast<int>(block.streamKind));
        // Offset 384 is three times 128 and passes; 448 is not a multiple and ends the whole load,
        // as a misplaced offset would make the reader parse the middle of some other data.
        if (block.offset % 128 != 0)
            throw std::runtime_error(path + ": Block " + block.name + " nicht auf 0x80 ausgerichtet");
        loadBlock(ChunkFile(path, streams[block.streamKind - 1].read(block.offset, block.length)));
        ++counts_.blocks;
    }

    // These steps need the finished tables: slots are matched against the models of all blocks,
    // and a texture counts as missing only when no file has supplied it.
    resolveSlotMeshes();
    findMissingTextures();
    buildLamps(bundle);

    logLine("Stadt %s (Strecke %d, %s): %u Blöcke, %u Sektionen, %u Modelle (%u Formate offen), %u Platzierungen, "
            "%u Grenzpolygone, %u Texturen fehlen, Himmel %s, %u Lampen, %u Texturanimationen",
            region_.c_str(), trackNumber_, streamPaths_[0].c_str(), counts_.blocks, unsigned(sections_.size()),
            unsigned(models_.size()), counts_.openFormats, counts_.placements, unsigned(areas_.size()),
            unsigned(missingTextures_.size()), skyMesh_ >= 0 ? "ja" : "nein", counts_.lamps,
            unsigned(animations_.size()));
}

// Used for bundles, texture files and blocks alike, so images and scroll settings are gathered
// together from each of them.
void TrackWorld::loadTextureFile(const ChunkFile& file) {
    assets_.addTextures(file);
    readTextureScrolls(file, scrolls_);
}

// Adds one block to the world. Models go in before the scenery, but the slots are not linked to
// meshes here; resolveSlotMeshes does that once for the whole city.
void TrackWorld::loadBlock(const ChunkFile& block) {
    loadTextureFile(block);
    for (TextureAnimation& animation : readTextureAnimations(block)) animations_.push_back(std::move(animation));

    for (const Model& model : loadModels(block)) {
        if (modelEntries_.count(model.nameHash)) continue;  // the first model of a hash stays
        // A model that has vertices but cannot be drawn is counted for the log line; an empty one
        // is passed over silently. Neither is entered in the tables, so a drawable model of the
        // same hash in a later block can still take the place.
        if (!isDrawable(model)) {
            if (model.vertexCount != 0) ++counts_.openFormats;
            continue;
        }
        ModelEntry entry;
        entry.mesh = assets_.addMesh(model);
        // The handle is used as an index into meshInfo_. A negative value would turn into a huge
        // size when cast, and a very large one would make the resize below claim far too much
        // memory.
        if (entry.mesh < 0 || entry.mesh > (1 << 24)) throw std::logic_error("mesh handle out of range");
        MeshInfo info{model.meshFlags, model.vertexSize, {}, {}};
        for (const DrawGroup& group : model.groups) {
            // The entry lists the textures of all groups, for findMissingTextures. The mesh info
            // takes only groups whose indices stay inside the model, and its two lists grow
            // together, so that groupTextures[i] belongs to groups[i].
            entry.textures.push_back(groupTextureHash(model, group));
            if (!groupIndicesInRange(model, group)) continue;
            info.groups.push_back(group);
            info.groupTextures.push_back(groupTextureHash(model, group));
        }
        // Handles need not arrive in sequence. If handle 7 comes when the table holds 3 entries,
        // it grows to 8 and the gaps stay as default entries without groups.
        if (meshInfo_.size() <= static_cast<std::size_t>(entry.mesh)) meshInfo_.resize(static_cast<std::size_t>(entry.mesh) + 1);
        meshInfo_[static_cast<std::size_t>(entry.mesh)] = std::move(info);
        models_[model.nameHash] = entry.mesh;
        modelEntries_.emplace(model.nameHash, std::move(entry));
    }

    for (ScenerySection& section : readScenerySections(block)) {
        if (!isSectionWanted(section.number, optionalSections_)) continue;
        for (Placement& placement : section.placements) {
            // Checked once here, so that collectDrawItems can index the slots with p.slot without
            // testing it for each placement in each pass.
            if (placement.slot >= section.slots.size())
                throw std::runtime_error(block.path + ": Platzierung ohne Slot");
            ++counts_.placements;
            // The first dome placement found sets the sky's transform and later ones are ignored.
            // Its model may still be in a block to come, so the mesh is looked up in
            // resolveSlotMeshes.
            if (!skyFound_ && section.slots[placement.slot].modelHashes[0] == kSkyDomeHash) {
                skyFound_ = true;
                skyTransform_ = placement.transform;
            }
        }
        // The number is read before the section is moved away. A section met again replaces the
        // stored content but keeps its place in the order: 81, 95, 81 leaves the list 81, 95 with
        // the content of the last 81.
        const std::int16_t number = section.number;
        auto [it, inserted] = sections_.try_emplace(number);
        it->second = std::move(section);
        if (inserted) loadedSections_.push_back(number);
    }
}

// Stores -1 for a level with no model hash, with a sky hash, or with a model that was never
// entered. collectDrawItems reads a negative handle as a level that is not there.
void TrackWorld::resolveSlotMeshes() {
    for (auto& [number, section] : sections_)
        for (ScenerySlot& slot : section.slots)
            for (int level = 0; level < kLodLevels; ++level) {
                const std::uint32_t hash = slot.modelHashes[static_cast<std::size_t>(level)];
                std::int32_t mesh = -1;
                if (hash != 0 && !isSkyHash(hash))
                    if (auto it = models_.find(hash); it != models_.end()) mesh = it->second;
                slot.meshes[static_cast<std::size_t>(level)] = mesh;
            }
    // Both a placement and a loaded model are needed; otherwise skyMesh_ stays -1 and the log
    // reports no sky.
    if (skyFound_)
        if (auto it = models_.find(kSkyDomeHash); it != models_.end()) skyMesh_ = it->second;
}

// Looks only at models that some slot uses. The set makes each texture hash be tested and reported
// at most once, however many models share it.
void TrackWorld::findMissingTextures() {
    std::unordered_set<std::uint32_t> seen;
    for (const auto& [number, section] : sections_)
        for (const ScenerySlot& slot : section.slots)
            for (std::uint32_t hash : slot.modelHashes) {
                if (hash == 0 || isSkyHash(hash)) continue;
                const auto it = modelEntries_.find(hash);
                if (it == modelEntries_.end()) continue;
                for (std::uint32_t texture : it->second.textures)
                    if (seen.insert(texture).second && !assets_.hasTexture(texture))
                        missingTextures_.push_back(texture);
            }
}

// Groups the flares by section, each group with a box around its flares. Sorting first brings a
// section's flares together: sections 5, 3, 5 become 3, 5, 5 and give two groups instead of three.
// The stable sort keeps the file's order inside a group.
void TrackWorld::buildLamps(const ChunkFile& bundle) {
    std::vector<LampFlare> flares = readLampFlares(bundle);
    counts_.lamps = static_cast<std::uint32_t>(flares.size());
    std::stable_sort(flares.begin(), flares.end(),
                     [](const LampFlare& a, const LampFlare& b) { return a.section < b.section; });

    // The collision is needed only to mirror flares in the wet road.
    std::unique_ptr<TrackCollision> collision;
    if (std::any_of(flares.begin(), flares.end(), [](const LampFlare& f) { return f.mirror; }))
        collision = std::make_unique<TrackCollision>(bundle);

    for (const LampFlare& flare : flares) {
        if (lampGroups_.empty() || lampGroups_.back().section != flare.section) {
            LampGroup& group = lampGroups_.emplace_back();
            group.section = flare.section;
            // The box starts as a point at the first flare. Starting from zero would stretch it to
            // the world's origin.
            group.boxMin = group.boxMax = flare.position;
        }
        LampGroup& group = lampGroups_.back();
        group.boxMin = {std::min(group.boxMin.x, flare.position.x), std::min(group.boxMin.y, flare.position.y),
                        std::min(group.boxMin.z, flare.position.z)};
        group.boxMax = {std::max(group.boxMax.x, flare.position.x), std::max(group.boxMax.y, flare.position.y),
                        std::max(group.boxMax.z, flare.position.z)};
        LampInstance lamp{flare, 0.0f, false};
        if (flare.mirror && collision) {
            const Vec3& p = flare.position;
            // The search starts 1 above the flare, so that a surface level with it can still be
            // found. With the flare at 6 and the surface at 1, the mirror image lies at 1 - 5 =
            // -4. A flare closer than 0.05 to the surface gets none, as the image would almost
            // coincide with it.
            if (auto hit = collision->heightBelow(p.x, p.y, p.z + 1.0f); hit && std::fabs(p.z - hit->height) >= 0.05f) {
                lamp.mirrorHeight = hit->height - (p.z - hit->height);
                lamp.mirrored = true;
            }
        }
        group.flares.push_back(lamp);
    }
}

// Keeps the current area while the position stays inside its polygon, which saves the search and
// avoids flipping between overlapping areas. After leaving it, the first area in table order that
// contains the point wins. The result refers to a member that the next call overwrites.
const std::vector<std::int16_t>& TrackWorld::visibleSections(const WorldView& view) {
    const float x = view.position.x, y = view.position.y;
    if (currentArea_ < 0 || currentArea_ >= static_cast<int>(areas_.size()) ||
        !polygonContains(areas_[static_cast<std::size_t>(currentArea_)].polygon, x, y)) {
        currentArea_ = -1;
        for (std::size_t i = 0; i < areas_.size(); ++i)
            if (polygonContains(areas_[i].polygon, x, y)) {
                currentArea_ = static_cast<int>(i);
                break;
            }
    }
    currentSection_ = currentArea_ >= 0 ? areas_[static_cast<std::size_t>(currentArea_)].id : -1;

    visible_.clear();
    // Drops numbers that are not loaded and stops adding at kMaxVisibleSectionCount, so whatever
    // is taken first has priority.
    auto take = [&](int number) {
        if (visible_.size() < kMaxVisibleSectionCount && sections_.count(static_cast<std::int16_t>(number)))
            visible_.push_back(static_cast<std::int16_t>(number));
    };
    if (currentArea_ >= 0) {
        // This range is taken in each area, ahead of the area's own list. Even if all 100 were
        // loaded, 28 of the 128 places would remain for that list.
        for (int number = 2600; number <= 2699; ++number) take(number);
        // Entries with the top bit set are left out: 0x0051 gives section 81, while 0x8051 is
        // skipped. What remains fits into the signed 16-bit section number.
        for (std::uint16_t entry : areas_[static_cast<std::size_t>(currentArea_)].visibleSections)
            if ((entry & 0x8000) == 0) take(entry);
    } else {
        // Outside all areas there is no list to follow, so the sections whose last two digits are
        // 00 to 09 stand in: 1405 is taken, 1410 is not.
        for (std::int16_t number : loadedSections_)
            if (number % 100 < 10) take(number);
    }
    return visible_;
}

void TrackWorld::collectDrawItems(const WorldView& view, const std::vector<std::int16_t>& sections,
                                  std::uint32_t passFlags, bool reflected, const Frustum& frustum,
                                  const Frustum* headlightFrustum, float scale, std::vector<DrawItem>& items) const {
    for (std::int16_t number : sections) {
        const auto it = sections_.find(number);
        if (it == sections_.end()) continue;
        const ScenerySection& section = it->second;
        for (const Placement& p : section.placements) {
            // The XOR turns the meaning of bits 0x20 and 0x40 round. A pass with one of these
            // draws only placements that have it set, while for the other low bits a shared bit
            // excludes the placement. For pass 0x1A, flags 0x10 give 0x70 and are skipped; flags 0
            // give 0x60 and are kept.
            if (passFlags & ((p.flags & 0xFFu) ^ 0x60u)) continue;
            const ScenerySlot& slot = section.slots[p.slot];
            const int size = projectedSize(view.position, view.direction, p.position, slot.radius, scale);
            std::array<bool, kLodLevels> present{};
            // A level counts as present only if its mesh was resolved. When chooseLod returns a
            // negative level, the placement yields no item.
            for (std::size_t i = 0; i < present.size(); ++i) present[i] = slot.meshes[i] >= 0;
            const int level = chooseLod(passFlags, slot.thresholds, present, size);
            if (level < 0) continue;
            if (boxOutside(frustum, p.boxMin, p.boxMax)) continue;
            if (view.maxDistance > 0 && distanceToBox(view.position, p.boxMin, p.boxMax) > view.maxDistance) continue;
            DrawItem item;
            item.mesh = slot.meshes[static_cast<std::size_t>(level)];
            // Only a pointer is stored, which holds because sections_ is filled in the constructor
            // and not changed afterwards.
            item.transform = reflected ? &p.reflected : &p.transform;
            item.headlight = headlightFrustum && !boxOutside(*headlightFrustum, p.boxMin, p.boxMax);
            items.push_back(item);
        }
    }
}

// Clearing matters when animation is switched off: substitutions left from an earlier frame would
// otherwise stay in force.
void TrackWorld::animateTextures(const WorldView& view) {
    if (!view.animateTextures) {
        substitutions_.clear();
        return;
    }
    animationSubstitutions(animations_, view.time, substitutions_);
}

// Estimates a height from the placements alone. Identity placements whose box covers the point
// come first, and the lowest top wins: tops at 3 and 8 give 3. Boxes 25 or more high are ignored.
// Failing that, the z of the nearest other placement is used, and 0 if there is none.
float TrackWorld::sceneryHeight(float x, float y) const {
    if (sections_.empty()) return 0;
    float lowestTop = std::numeric_limits<float>::infinity();
    bool haveTop = false;
    const Placement* nearest = nullptr;
    float nearestDistance = 0;
    // In the order the sections were loaded, so that ties go to the same placement every run.
    for (std::int16_t number : loadedSections_) {
        for (const Placement& p : sections_.at(number).placements) {
            if (p.flags & kPlacementIdentity) {
                if (x >= p.boxMin.x && x <= p.boxMax.x && y >= p.boxMin.y && y <= p.boxMax.y &&
                    p.boxMax.z - p.boxMin.z < 25.0f && p.boxMax.z < lowestTop) {
                    lowestTop = p.boxMax.z;
                    haveTop = true;
                }
            } else {
                const float dx = p.position.x - x, dy = p.position.y - y;
                // Squared distances order the same way as real ones, so no root is needed.
                const float d = dx * dx + dy * dy;
                if (!nearest || d < nearestDistance) {
                    nearest = &p;
                    nearestDistance = d;
                }
            }
        }
    }
    if (haveTop) return lowestTop;
    return nearest ? nearest->position.z : 0.0f;
}

}  // namespace velk

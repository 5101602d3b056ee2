/*
 * Draws one frame of a track world through the abstract device: an optional reflection, the sky,
 * the world's opaque and blended groups, and the lamp flares last. The world supplies visible
 * sections and draw items; the passes choose a shader program per texture group and upload state
 * when it differs from what they last set. The reflection has to be finished before the main pass,
 * which samples it as the mirror texture. Each pass works from a context of matrices, frustum and
 * switches, and variants are made by copying and changing it. Free functions compute the headlight
 * projector, flare quads and cube map views without touching the device.
 */
#include "engine/render/world_renderer.h"

#include "common/log.h"
#include "engine/world/world_selection.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace velk {
namespace {

// These are the numbers WorldDevice::setProgram takes, so they cannot be changed here alone.
constexpr int kProgramUnlit = 0, kProgramMirror = 1, kProgramLamp = 2, kProgramLampMirror = 3, kProgramSkinned = 4;

// A zero vector stays zero instead of being divided by zero.
Vec3 normalised(const Vec3& v) {
    const float l = length(v);
    return l > 0 ? v / l : Vec3{0, 0, 0};
}

// Vectors multiply from the left, so rows 0 to 2 are the axes of a transform and row 3 is its
// position.
Vec3 row(const Mat4& m, int r) { return {m.at(r, 0), m.at(r, 1), m.at(r, 2)}; }

}  // namespace

// Works on an intermediate kind that the last switch maps to a program; the two numberings differ,
// kind 1 being the lamp program and kind 2 the mirror program. Flags 0x40 with light and mirror go
// from 2 to 3, lamp and mirror together; with light alone to 1; with neither to 0, unlit. Kinds 4
// and 5 ignore light and mirror, so a 0x80 mesh stays unlit in the headlights.
int chooseProgram(std::uint32_t meshFlags, bool lit, bool mirror) {
    // The first matching bit wins: 0x01 over 0x40 over 0x80.
    int kind = (meshFlags & 0x01) ? 4 : (meshFlags & 0x40) ? 2 : (meshFlags & 0x80) ? 5 : 0;
    if (lit && mirror) {
        if (kind == 0) kind = 1;
        else if (kind == 2) kind = 3;
    } else if (lit) {
        if (kind == 0 || kind == 2) kind = 1;
    } else if (!mirror && kind == 2) {
        kind = 0;
    }
    switch (kind) {
    case 1: return kProgramLamp;
    case 2: return kProgramMirror;
    case 3: return kProgramLampMirror;
    case 4: return kProgramSkinned;
    default: return kProgramUnlit;
    }
}

// Entries 0 to 32 are zero and 33 to 48 full. From 49 on each byte falls by 0x10 per step, from
// 0xEF to 0x1F at entry 62, without borrowing between bytes. Entry 63 stays zero, so both ends are
// dark.
std::array<std::uint32_t, 64> headlightRamp() {
    std::array<std::uint32_t, 64> ramp{};
    for (int i = 33; i <= 48; ++i) ramp[static_cast<std::size_t>(i)] = 0xFFFFFFFF;
    std::uint32_t value = 0xEFEFEFEF;
    for (int i = 49; i <= 62; ++i, value -= 0x10101010) ramp[static_cast<std::size_t>(i)] = value;
    return ramp;
}

HeadlightProjector headlightProjector(const Mat4& car) {
    HeadlightProjector p;
    // The lamp sits 0.75 along the car's third axis from its origin.
    p.position = row(car, 3) + row(car, 2) * 0.75f;
    Vec3 forward = row(car, 0);
    // Tilts the beam down in world space: a level car facing (1, 0, 0) gives (1, 0, -0.1), about
    // 5.7 degrees below the horizon.
    forward.z -= 0.1f;
    p.direction = normalised(forward);
    p.view = lookAlong(p.position, p.direction, {0, 0, 1});
    // The angles are in radians and passed as cotangents, about 0.33 and 1.07.
    p.projection = perspective(1.0f / std::tan(1.2499068f), 1.0f / std::tan(0.7502125f), 1.0f, 100.0f);
    return p;
}

// Lists the sections whose lamps may be drawn, without duplicates and in the order of the area's
// list. Outside any valid area the list is empty and no flares are drawn.
std::vector<std::int16_t> lampSections(const TrackWorld& world) {
    std::vector<std::int16_t> sections;
    const int area = world.currentArea();
    if (area < 0 || area >= static_cast<int>(world.areas().size())) return sections;
    for (std::uint16_t entry : world.areas()[static_cast<std::size_t>(area)].visibleSections) {
        // With the top bit clear the number fits a signed 16-bit value.
        if (entry & 0x8000) continue;
        const auto number = static_cast<std::int16_t>(entry);
        // Only the last two digits count: 1203 leaves 3 and is kept, 1215 leaves 15 and is
        // dropped.
        if (number % 100 > 9) continue;
        if (std::find(sections.begin(), sections.end(), number) == sections.end()) sections.push_back(number);
    }
    return sections;
}

// Returns no quads when the centre is off screen or too far away, otherwise the glow and, with
// flag 0x01, a halo. Corners are in world space, so the caller draws them with the view-projection
// alone.
std::vector<FlareQuad> buildFlare(const LampFlare& flare, const Vec3& position, const Mat4& view,
                                  const Mat4& viewProjection, const Vec3& camera, float maxDistance) {
    std::vector<FlareQuad> quads;
    // Clip test of the flare's centre.
    const float x = position.x, y = position.y, z = position.z;
    const float cx = x * viewProjection.at(0, 0) + y * viewProjection.at(1, 0) + z * viewProjection.at(2, 0) + viewProjection.at(3, 0);
    const float cy = x * viewProjection.at(0, 1) + y * viewProjection.at(1, 1) + z * viewProjection.at(2, 1) + viewProjection.at(3, 1);
    const float cz = x * viewProjection.at(0, 2) + y * viewProjection.at(1, 2) + z * viewProjection.at(2, 2) + viewProjection.at(3, 2);
    const float cw = x * viewProjection.at(0, 3) + y * viewProjection.at(1, 3) + z * viewProjection.at(2, 3) + viewProjection.at(3, 3);
    // Direct3D's clip volume: x and y within -w to w, z within 0 to w. Written as a negated
    // comparison, the first test also rejects a NaN.
    if (!(cw > 0) || cx < -cw || cx > cw || cy < -cw || cy > cw || cz < 0 || cz > cw) return quads;
    const float distance = length(position - camera);
    // A limit of zero or less means no limit.
    if (distance > (maxDistance > 0 ? maxDistance : 1e30f)) return quads;

    // A lamp shining towards the camera glows brighter than one seen from behind.
    const Vec3 toCamera = normalised(camera - position);
    // Facing the camera gives 1, side-on 0.4; from behind the sum falls to -0.2 and is held at
    // 0.4.
    const float facing = std::clamp(0.4f + 0.6f * dot(normalised(flare.direction), toCamera), 0.4f, 1.0f);
    // Half strength at a distance of 300; from 510 on it stays at 0.15.
    const float fade = std::clamp(1.0f - distance / 600.0f, 0.15f, 1.0f);
    // The columns of the view's rotation are the camera's axes in world space, so quads built on
    // them face the camera.
    const Vec3 right{view.at(0, 0), view.at(1, 0), view.at(2, 0)};
    const Vec3 up{view.at(0, 1), view.at(1, 1), view.at(2, 1)};
    auto quad = [&](std::uint32_t texture, float size, std::uint32_t rgb, float strength) {
        const auto alpha = static_cast<std::uint32_t>(std::clamp(strength, 0.0f, 1.0f) * 255.0f);
        const std::uint32_t colour = alpha << 24 | (rgb & 0xFFFFFF);
        FlareQuad q;
        q.texture = texture;
        const Vec3 r = right * size, u = up * size;
        // The corners run round the quad, as a triangle fan needs: lower left, upper left, upper
        // right, lower right.
        const Vec3 corners[4] = {position - r - u, position - r + u, position + r + u, position + r - u};
        const float uv[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
        for (int i = 0; i < 4; ++i)
            q.vertices[static_cast<std::size_t>(i)] = {corners[i].x, corners[i].y, corners[i].z, colour, uv[i][0], uv[i][1]};
        quads.push_back(q);
    };
    // Kinds: 0 street light (warm), 1 cold white, others a coloured signal.
    const std::uint32_t rgb = flare.kind == 0 ? 0xFFE2B0 : flare.kind == 1 ? 0xE0ECFF : 0xFF6040;
    // Growing with distance keeps far lamps from shrinking to nothing: 2.0 at 100, 8.0 at 600. It
    // is half the quad's side.
    const float size = 0.8f + distance * 0.012f;
    quad(kFlareGlowHash, size, rgb, facing * fade);
    if (flare.flags & 0x01) quad(kFlareHaloHash, size * 3.5f, rgb, 0.35f * facing * fade);
    return quads;
}

Mat4 cubeFaceView(int face, const Vec3& centre) {
    // Direct3D's cube faces in its left-handed space (x right, y up, z ahead)
    // mapped onto the z-up world whose y is the left.
    static const Vec3 directions[6] = {{0, -1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}};
    static const Vec3 ups[6] = {{0, 0, 1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 1}};
    // A face outside 0 to 5 is clamped, so it cannot index past the tables. Face 0 looks to the
    // cube's right, which is -y in a world whose y points left.
    const int f = std::clamp(face, 0, 5);
    return lookAlong(centre, directions[f], ups[f]);
}

// A scale of 1 is the cotangent of 45 degrees, so each face spans 90 degrees and the six meet at
// their edges.
Mat4 cubeFaceProjection() { return perspective(1.0f, 1.0f, 0.5f, 3000.0f); }

WorldFrameView cubeFaceFrame(const Mat4& faceView, const Mat4& faceProjection, const Vec3& centre, int faceSize,
                             double time) {
    WorldFrameView face;
    face.position = centre;
    // The third column of a view matrix is its viewing direction in world space.
    face.direction = {faceView.at(0, 2), faceView.at(1, 2), faceView.at(2, 2)};
    face.view = faceView;
    face.projection = faceProjection;
    face.viewportWidth = faceSize;
    face.time = time;
    return face;
}

// Matrices are transposed because each shader register holds one column, ready for a dot product
// with the position. Registers 0 to 3 take the clip matrix and 5 to 8 the lamp matrix; 4 is left
// for the texture shift. The skinned program has its own layout from 4 to 80, overlapping both.
void WorldRenderer::setTransformConstants(const PassContext& context, const Mat4& transform, int program) {
    const Mat4 objToClip = transposed(transform * context.viewProjection);
    device_.setVertexConstants(0, objToClip.m.data(), 4);
    if (program == kProgramLamp || program == kProgramLampMirror) {
        const Mat4 objToLamp = transposed(transform * context.lampViewProjection);
        device_.setVertexConstants(5, objToLamp.m.data(), 4);
    } else if (program == kProgramSkinned) {
        // The camera in the object's space, so the base term rises towards the eye.
        float constants[4 * 77] = {};
        const Vec3 offset = context.camera - row(transform, 3);
        for (int axis = 0; axis < 3; ++axis) {
            const Vec3 a = row(transform, axis);
            // Dividing by the squared axis length undoes the scale as well as the rotation: with
            // an axis of length 2, an offset of 6 along it gives 12 / 4 = 3 object units. The
            // lower bound avoids dividing by zero on a collapsed axis.
            constants[axis] = dot(offset, a) / std::max(lengthSquared(a), 0.000001f);
        }
        constants[3] = 1;
        for (int i = 0; i < 4; ++i) constants[4 + i] = 0.5f;  // LightPoly: the constant term only
        constants[44] = constants[45] = constants[46] = 1.0f;  // BaseLow
        constants[47] = 0.5f;
        // The array starts at register 4, so its index 13 is register 17; sixteen bones of four
        // rows end at register 80.
        for (int bone = 0; bone < 16; ++bone)
            for (int i = 0; i < 4; ++i) constants[4 * (13 + 4 * bone + i) + i] = 1.0f;  // identity bones from c17
        device_.setVertexConstants(4, constants, 77);
    }
}

// Draws either the opaque or the blended groups of the items, so callers run it twice over the
// same list. What it last set is tracked only within one call, because other passes and hooks
// change the device in between.
void WorldRenderer::drawPass(const TrackWorld& world, const PassContext& context, const std::vector<DrawItem>& items,
                             bool blended) {
    // Constants are shared by all programs and mean different things in
    // each: a new pass or program always uploads them again.
    int program = -1;
    std::int32_t mesh = -1;
    const Mat4* transform = nullptr;
    bool alphaKnown = false, alphaTest = false;
    BlendMode blend = BlendMode::none;
    bool uvKnown = false;
    std::pair<float, float> uv{0, 0};
    const auto& scrolls = world.textureScrolls();
    const auto& substitutions = world.substitutions();
    for (const DrawItem& item : items) {
        if (item.mesh < 0) continue;
        const MeshInfo& info = world.meshInfo(item.mesh);
        for (std::size_t g = 0; g < info.groups.size(); ++g) {
            const std::uint32_t hash = info.groupTextures[g];
            const auto entry = scrolls.find(hash);
            const TextureScroll* scroll = entry != scrolls.end() ? &entry->second : nullptr;
            // A group without a scroll entry counts as opaque. In a blended pass scroll is
            // therefore not null from here on.
            if ((scroll && scroll->blend != 0) != blended) continue;
            if (hash == kDefaultAlphaTexture) continue;
            std::uint32_t drawn = hash;
            // Only the texture is swapped; scrolling, alpha test and blending still follow the
            // original hash.
            if (auto s = substitutions.find(hash); s != substitutions.end()) drawn = s->second;
            if (!device_.hasTexture(drawn)) continue;

            const int wanted = chooseProgram(info.flags, item.headlight && context.headlight, context.mirror);
            if (wanted != program) {
                program = wanted;
                device_.setProgram(program, context.mirror);
                if (program == kProgramLamp || program == kProgramLampMirror)
                    device_.setPixelConstants(0, kLampColour.data(), 1);
                // Forgetting the transform and the shift forces both to be uploaded in the new
                // program's layout.
                transform = nullptr;
                uvKnown = false;
            }
            if (item.mesh != mesh) {
                mesh = item.mesh;
                device_.bindMesh(mesh, info.vertexSize);
            }
            // Compares addresses, not contents: a matrix must not change or move while the pass
            // runs.
            if (item.transform != transform) {
                transform = item.transform;
                setTransformConstants(context, *transform, program);
            }
            const bool wantTest = scroll && scroll->alphaTest;
            const BlendMode wantBlend =
                !blended ? BlendMode::none : scroll->blend == 2 ? BlendMode::additive : BlendMode::normal;
            if (!alphaKnown || wantTest != alphaTest || wantBlend != blend) {
                alphaKnown = true;
                alphaTest = wantTest;
                blend = wantBlend;
                device_.setAlpha(alphaTest, blend);
            }
            // The skinned program keeps the camera position in register 4, so a shift there would
            // overwrite it.
            if (program == kProgramUnlit || program == kProgramLamp) {
                const std::pair<float, float> want =
                    scroll && context.animate ? scrollOffset(*scroll, context.time) : std::pair{0.0f, 0.0f};
                if (!uvKnown || want != uv) {
                    uvKnown = true;
                    uv = want;
                    const float shift[4] = {uv.first, uv.second, 0, 0};
                    device_.setVertexConstants(4, shift, 1);
                }
            }
            device_.setSurfaceTexture(drawn);
            device_.drawGroup(mesh, info.groups[g]);
            ++stats_.groups;
        }
    }
}

// The mirrored variant draws only lamps marked for it, each moved to its own mirror height.
void WorldRenderer::drawLamps(const TrackWorld& world, const PassContext& context, const WorldView& view,
                              bool mirrored) {
    const std::vector<std::int16_t> sections = lampSections(world);
    if (sections.empty()) return;
    bool started = false;
    for (const LampGroup& group : world.lampGroups()) {
        if (std::find(sections.begin(), sections.end(), group.section) == sections.end()) continue;
        if (boxOutside(context.frustum, group.boxMin, group.boxMax)) continue;
        for (const LampInstance& lamp : group.flares) {
            if (mirrored && !lamp.mirrored) continue;
            Vec3 at = lamp.flare.position;
            if (mirrored) at.z = lamp.mirrorHeight;
            for (const FlareQuad& quad :
                 buildFlare(lamp.flare, at, view.view, context.viewProjection, context.camera, view.maxDistance)) {
                if (!device_.hasTexture(quad.texture)) continue;
                // Program and constants are set at the first quad that is really drawn, so a view
                // without flares changes no state. The zero shift replaces whatever a world pass
                // left in register 4.
                if (!started) {
                    started = true;
                    device_.setProgram(kProgramUnlit, false);
                    const Mat4 objToClip = transposed(context.viewProjection);
                    device_.setVertexConstants(0, objToClip.m.data(), 4);
                    const float zero[4] = {0, 0, 0, 0};
                    device_.setVertexConstants(4, zero, 1);
                }
                const auto entry = world.textureScrolls().find(quad.texture);
                const TextureScroll* scroll = entry != world.textureScrolls().end() ? &entry->second : nullptr;
                device_.setAlpha(scroll && scroll->alphaTest,
                                 !scroll || scroll->blend == 0 ? BlendMode::none
                                 : scroll->blend == 2          ? BlendMode::additive
                                                               : BlendMode::normal);
                device_.setSurfaceTexture(quad.texture);
                device_.drawQuad(quad.vertices);
                ++stats_.flares;
            }
        }
    }
}

void WorldRenderer::drawWorld(TrackWorld& world, const WorldFrameView& view) {
    stats_ = {};
    device_.setViewProjection(view.view, view.projection);
    PassContext context;
    context.viewProjection = view.view * view.projection;
    context.frustum = frustumFromMatrix(context.viewProjection);
    context.time = view.time;
    context.animate = view.animateTextures;
    context.camera = view.position;
    // Without headlights this stays empty and a null pointer goes to the item collection below.
    std::optional<Frustum> headlightFrustum;
    if (view.headlights && view.headlightSource) {
        const HeadlightProjector projector = headlightProjector(*view.headlightSource);
        context.headlight = true;
        context.lampViewProjection = projector.view * projector.projection;
        headlightFrustum = frustumFromMatrix(context.lampViewProjection);
    }

    world.animateTextures(view);
    const std::vector<std::int16_t> sections = world.visibleSections(view);
    items_.clear();
    world.collectDrawItems(view, sections, view.passFlags, false, context.frustum,
                           headlightFrustum ? &*headlightFrustum : nullptr, lodScale(view.viewportWidth, view.projection),
                           items_);
    stats_.items = static_cast<std::uint32_t>(items_.size());
    device_.setPassDefaults();

    // Level 1 reflects only the lamp flares; level 2 adds the world's items and the hook.
    if (view.reflection >= 1 && !reflectionFailed_) {
        if (device_.beginReflection()) {
            PassContext reflection = context;
            reflection.headlight = false;
            // The mirror texture is the target being drawn here, so this pass must not sample it.
            reflection.mirror = false;
            if (view.reflection == 2) {
                reflectionItems_.clear();
                world.collectDrawItems(view, sections, reflectionPassFlags(view.passFlags), true, context.frustum,
                                       nullptr, lodScale(view.viewportWidth, view.projection), reflectionItems_);
                stats_.reflectionItems = static_cast<std::uint32_t>(reflectionItems_.size());
                device_.setDepth(true, true);
                device_.setAlpha(false, BlendMode::none);
                drawPass(world, reflection, reflectionItems_, false);
                // Blended groups are hidden by nearer opaque ones but write no depth, so they do
                // not cut each other out.
                device_.setDepth(true, false);
                drawPass(world, reflection, reflectionItems_, true);
                if (view.reflectionHook) view.reflectionHook();
            }
            if (view.lampFlares) drawLamps(world, reflection, view, true);
            device_.endReflection();
            context.mirror = true;
        } else {
            // Remembered, so later frames neither try again nor repeat the log line.
            reflectionFailed_ = true;
            logLine("Straßenspiegelung: Ziel 320 x 240 nicht anlegbar, zeichne ohne");
        }
    }

    if (world.skyMesh() >= 0) {
        PassContext sky = context;
        sky.headlight = false;
        Mat4 projection = view.projection;
        // In the usual far / (far - near) form these two terms mean a near plane at 1 and a far
        // plane at about 20001, independent of the view's own range.
        projection.at(2, 2) = 1.00005f;
        projection.at(3, 2) = -1.00005f;
        sky.viewProjection = view.view * projection;
        // Without depth test or writing the sky covers nothing that is drawn after it.
        device_.setDepth(false, false);
        const std::vector<DrawItem> skyItem{{world.skyMesh(), &world.skyTransform(), false}};
        drawPass(world, sky, skyItem, false);
        drawPass(world, sky, skyItem, true);
        device_.setDepth(true, true);
    }

    // Set again because the sky branch may not have run.
    device_.setDepth(true, true);
    device_.setAlpha(false, BlendMode::none);
    drawPass(world, context, items_, false);
    device_.setDepth(true, false);
    drawPass(world, context, items_, true);
    if (view.mainHook) view.mainHook();
    // The hook may have left other state behind, so the defaults return before the flares, which
    // test depth without writing it.
    device_.setPassDefaults();
    device_.setDepth(true, false);
    if (view.lampFlares) drawLamps(world, context, view, false);

    device_.resetState();
    if (!keepTargets_) device_.releaseTargets();
}

}  // namespace velk

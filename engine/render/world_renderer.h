#pragma once
// Draws a track world for one view: the road reflection, the sky, the opaque
// and blended scenery with the headlight cone, and the lamp flares.
#include "engine/data/name_hash.h"
#include "engine/render/world_device.h"
#include "engine/world/track_world.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace velk {

inline constexpr std::uint32_t kConeTextureHash = 0x28EEFA9C;
inline constexpr std::array<float, 4> kLampColour{0.8f, 0.8f, 0.9f, 0.0f};

// Programs: 0 unlit, 1 mirror, 2 lamp, 3 lamp and mirror, 4 skinned.
int chooseProgram(std::uint32_t meshFlags, bool lit, bool mirror);

// The 64 texels of the headlight's fall-off along its axis (A8R8G8B8).
std::array<std::uint32_t, 64> headlightRamp();

struct HeadlightProjector {
    Vec3 position;
    Vec3 direction;
    Mat4 view;
    Mat4 projection;
};
// The projector of a car's headlights from the car's transform (rows: forward,
// left, up, position).
HeadlightProjector headlightProjector(const Mat4& car);

// The sections whose lamps are drawn: the current area's list without hidden
// entries and without numbers whose value modulo 100 is above 9, each once.
std::vector<std::int16_t> lampSections(const TrackWorld& world);

struct FlareQuad {
    std::uint32_t texture = 0;
    std::array<QuadVertex, 4> vertices;
};
inline constexpr std::uint32_t kFlareGlowHash = nameHash("FLARE_GLOW");
inline constexpr std::uint32_t kFlareHaloHash = nameHash("FLARE_HALO");
// Up to two camera-facing quads for a flare at `position` (none when it lies
// outside the clip volume or beyond `maxDistance`).
std::vector<FlareQuad> buildFlare(const LampFlare& flare, const Vec3& position, const Mat4& view,
                                  const Mat4& viewProjection, const Vec3& camera, float maxDistance);

// The view of each face of an environment cube map around `centre`, in the
// face order of Direct3D (+x, -x, +y, -y, +z, -z of its left-handed space).
Mat4 cubeFaceView(int face, const Vec3& centre);
Mat4 cubeFaceProjection();

struct WorldFrameView : WorldView {
    bool headlights = false;
    // Off only for pictures that measure what the flares add.
    bool lampFlares = true;
    std::optional<Mat4> headlightSource;
    std::function<void()> reflectionHook;
    std::function<void()> mainHook;
};

// The view of one face of the environment cube map drawn around `centre`.
WorldFrameView cubeFaceFrame(const Mat4& faceView, const Mat4& faceProjection, const Vec3& centre, int faceSize,
                             double time);

struct WorldFrameStats {
    std::uint32_t items = 0;
    std::uint32_t reflectionItems = 0;
    std::uint32_t groups = 0;
    std::uint32_t flares = 0;
};

class WorldRenderer {
public:
    explicit WorldRenderer(WorldDevice& device) : device_(device) {}

    void drawWorld(TrackWorld& world, const WorldFrameView& view);
    // The race and the viewer keep the reflection target between frames.
    void keepTargets(bool keep) { keepTargets_ = keep; }
    bool reflectionFailed() const { return reflectionFailed_; }
    const WorldFrameStats& lastFrame() const { return stats_; }

private:
    struct PassContext {
        Mat4 viewProjection;
        Frustum frustum;
        double time = 0;
        bool animate = false;
        bool mirror = false;
        bool headlight = false;
        Mat4 lampViewProjection;
        Vec3 camera;
    };

    void drawPass(const TrackWorld& world, const PassContext& context, const std::vector<DrawItem>& items,
                  bool blended);
    void drawLamps(const TrackWorld& world, const PassContext& context, const WorldView& view, bool mirrored);
    void setTransformConstants(const PassContext& context, const Mat4& transform, int program);

    WorldDevice& device_;
    bool keepTargets_ = false;
    bool reflectionFailed_ = false;
    WorldFrameStats stats_;
    std::vector<DrawItem> items_;
    std::vector<DrawItem> reflectionItems_;
};

}  // namespace velk

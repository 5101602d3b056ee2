#pragma once
// Brings one FEng package to life: per-object run-time state, scripts advanced
// by the frame time and evaluated into the data blocks, script events and
// messages, the keyboard focus among the package's buttons, commands reported
// to the game, and the visible objects as quads in the 640 x 480 picture.
#include "engine/frontend/feng_package.h"
#include "engine/frontend/quad_device.h"
#include "engine/render/presentation.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velk {
class FontSet;
class LanguageTable;
}  // namespace velk

namespace velk::frontend {

// Messages nest at most this deep, so scripts that message each other end.
inline constexpr int kMaxMessageDepth = 16;

struct ObjectState {
    std::array<std::uint32_t, feng::kDataWords> data{};
    const FEngScript* script = nullptr;
    float time = 0;  // milliseconds since the script started
    std::uint32_t nextEvent = 0;
    // Grows with every start of a script, so that a loop delivering events
    // notices when a message restarted the script under it.
    std::uint32_t starts = 0;
    int delivering = 0;  // event deliveries of this object under way
    bool visible = true;
    bool disabled = false;  // drawn at 30 % alpha, not focusable
    bool useText = false;
    std::u16string text;
    std::uint32_t stringHash = 0;
    std::uint32_t textureHash = 0;  // 0 = the object's own texture
};

// Where an object lands in the 640 x 480 picture (centre at 0, 0) and in what
// colour: (xx, xy) is the image of the object's local x axis, (yx, yy) that
// of its y axis.
struct ObjectTransform {
    float x = 0, y = 0, z = 0;
    float xx = 1, xy = 0, yx = 0, yy = 1;
    float blue = 255, green = 255, red = 255, alpha = 255;
};

struct Notification {
    std::uint32_t argument = 0;
    std::uint32_t objectNameHash = 0;
    bool operator==(const Notification&) const = default;
};

// The values of a track at `time` milliseconds: the base key's absolute
// values combined with the delta keys around `time`.
std::array<std::uint32_t, 4> evaluateTrack(const FEngTrack& track, float time);

class PackagePlayer {
public:
    // Starts the script INIT on every object that has one, in object order.
    explicit PackagePlayer(std::shared_ptr<const FEngPackage> package);
    PackagePlayer(const PackagePlayer&) = delete;
    PackagePlayer& operator=(const PackagePlayer&) = delete;

    const FEngPackage& package() const { return *package_; }
    std::int32_t objectCount() const { return static_cast<std::int32_t>(states_.size()); }
    // The state of object i; null outside the object list.
    const ObjectState* state(std::int32_t i) const;
    // The first object of that name (nameHashUpper), or -1.
    std::int32_t objectNamed(std::string_view name) const;

    void update(float milliseconds);
    bool startScript(std::int32_t i, std::uint32_t id);
    void sendMessage(std::int32_t i, std::uint32_t message);

    std::int32_t focus() const { return focus_; }
    bool isFocusable(std::int32_t i) const;
    void setFocus(std::int32_t i);  // -1 clears the focus
    // Direction (0, -1) up, (0, 1) down, (-1, 0) left, (1, 0) right.
    bool moveFocus(int dx, int dy);
    void activateFocus();

    void setVisible(std::int32_t i, bool visible);
    void setFocusable(std::int32_t i, bool focusable);
    void disable(std::int32_t i);  // not focusable and drawn faded
    void enable(std::int32_t i);   // undoes `disable`
    void setStringHash(std::int32_t i, std::uint32_t hash);
    void setText(std::int32_t i, std::u16string text);
    void setTexture(std::int32_t i, std::uint32_t hash);
    // Position, size and alpha; the object's script stops.
    void setPlacement(std::int32_t i, float x, float y, float width, float height, std::uint32_t alpha);
    void setColour(std::int32_t i, std::uint32_t red, std::uint32_t green, std::uint32_t blue);
    // Floats into consecutive words of the object's data block (a gauge's turn
    // or fill), leaving its script running; words past the block are left out.
    void setDataFloats(std::int32_t i, std::uint32_t first, std::initializer_list<float> values);

    std::vector<Notification> takeNotifications();

    ObjectTransform transform(std::int32_t i) const;
    // Every object's transform, composed parents first in one pass.
    std::vector<ObjectTransform> transforms() const;
    // Visible together with every ancestor.
    bool isShown(std::int32_t i) const;

    // The quads of the visible objects, farthest first, in the picture
    // rectangle of the back buffer.
    std::vector<Quad> quads(const QuadTextures& textures, const FontSet& fonts, const LanguageTable* language,
                            const RectF& picture) const;
    void draw(QuadDevice& device, const QuadTextures& textures, const FontSet& fonts, const LanguageTable* language,
              const RectF& picture) const;

private:
    bool valid(std::int32_t i) const { return i >= 0 && i < objectCount(); }
    std::int32_t byId(std::uint32_t id) const;
    bool hasResponse(std::int32_t i, std::uint32_t message) const;
    void applyTracks(std::int32_t i);
    void deliverEvents(std::int32_t i, float upTo);
    std::vector<bool> shownAll() const;

    std::shared_ptr<const FEngPackage> package_;
    std::vector<ObjectState> states_;
    std::vector<bool> notFocusable_;
    std::vector<Notification> notifications_;
    std::unordered_map<std::uint32_t, std::int32_t> idIndex_;  // first object of each id
    std::int32_t focus_ = -1;
    int messageDepth_ = 0;
};

}  // namespace velk::frontend

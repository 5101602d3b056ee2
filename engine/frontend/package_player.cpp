/*
 * Plays one package by giving each object a private copy of its data block and letting keyframe
 * scripts write into it. Scripts fire timed events, events send messages, and responses to
 * messages start further scripts or queue notifications, so a single update can re-enter the
 * player. Start counters, a delivery counter and a depth limit keep that re-entry under control.
 * Focus changes use the same messages, with highlight scripts as the fallback. Transforms and
 * visibility are derived on demand from the current data along the parent chain; the shared
 * package itself is not modified.
 */
#include "engine/frontend/package_player.h"

#include "engine/data/name_hash.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace velk::frontend {
namespace {

using namespace feng;

float asFloat(std::uint32_t bits) { return std::bit_cast<float>(bits); }
std::uint32_t bitsOf(float value) { return std::bit_cast<std::uint32_t>(value); }

using Quaternion = std::array<float, 4>;  // x, y, z, w

Quaternion quaternionOf(const std::array<std::uint32_t, 4>& values) {
    return {asFloat(values[0]), asFloat(values[1]), asFloat(values[2]), asFloat(values[3])};
}

// Interpolates from q at t = 0 to r at t = 1 and returns a unit quaternion. At 90 degrees between
// the two (d = 0) and t = 0.5, both weights are sin 45° = 0.707.
Quaternion slerp(Quaternion q, const Quaternion& r, float t) {
    float d = q[0] * r[0] + q[1] * r[1] + q[2] * r[2] + q[3] * r[3];
    // A quaternion and its negative are the same rotation; flipping one takes the shorter way
    // round.
    if (d < 0) {
        for (float& c : q) c = -c;
        d = -d;
    }
    float wq = 1 - t, wr = t;
    // For nearly equal rotations the sine approaches 0 and the division would blow up. The linear
    // weights are close enough there, and the result is normalised below.
    if (d < 0.999f) {
        const float theta = std::acos(d);
        const float s = std::sin(theta);
        wq = std::sin((1 - t) * theta) / s;
        wr = std::sin(t * theta) / s;
    }
    Quaternion v;
    for (int k = 0; k < 4; ++k) v[static_cast<std::size_t>(k)] = wq * q[static_cast<std::size_t>(k)] + wr * r[static_cast<std::size_t>(k)];
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
    // Negated so that a NaN length, like a vanishing one, falls back to no rotation.
    if (!(length > 1e-6f)) return {0, 0, 0, 1};
    for (float& c : v) c /= length;
    return v;
}

// s (x) b with the vector part first.
Quaternion multiply(const Quaternion& s, const Quaternion& b) {
    const auto [sx, sy, sz, sw] = s;
    const auto [bx, by, bz, bw] = b;
    return {sw * bx + sx * bw + sy * bz - sz * by, sw * by - sx * bz + sy * bw + sz * bx,
            sw * bz + sx * by - sy * bx + sz * bw, sw * bw - sx * bx - sy * by - sz * bz};
}

// One object's transform on top of its parent's (null for none).
ObjectTransform compose(const ObjectTransform* parent, const ObjectState* parentState, const ObjectState& state) {
    // (xx, xy) and (yx, yy) are the picture directions of the object's local x and y axes. Copying
    // the parent also passes on its position, depth and colour, which the object's own values then
    // add to or multiply.
    ObjectTransform t;
    if (parent) {
        t = *parent;
        // Children are placed in units of the parent's size.
        const float sx = asFloat(parentState->data[kSize]), sy = asFloat(parentState->data[kSize + 1]);
        // Under an unrotated root 200 wide, a child at x = 0.5 sits 100 units to the right. The
        // object's own size is not applied here; drawing an image applies it to the corners.
        t.xx *= sx;
        t.xy *= sx;
        t.yx *= sy;
        t.yy *= sy;
    }
    const auto& d = state.data;
    const float px = asFloat(d[kPosition]), py = asFloat(d[kPosition + 1]), pz = asFloat(d[kPosition + 2]);
    t.x += t.xx * px + t.yx * py;
    t.y += t.xy * px + t.yy * py;
    t.z += pz;
    const float qx = asFloat(d[kRotation]), qy = asFloat(d[kRotation + 1]), qz = asFloat(d[kRotation + 2]),
                qw = asFloat(d[kRotation + 3]);
    // Done after the position, so the object turns about its own point and not the parent's. Only
    // the flat part of the rotation matrix is used: half a turn about y (qy = 1) gives m00 = -1
    // and m11 = 1, a mirror image.
    if (qx != 0 || qy != 0 || qz != 0) {
        const float m00 = 1 - 2 * (qy * qy + qz * qz), m11 = 1 - 2 * (qx * qx + qz * qz);
        const float m10 = 2 * (qw * qz + qy * qx), m01 = 2 * (qy * qx - qw * qz);
        // All four results are formed before any is stored, because each needs two of the old
        // values.
        const float xx = t.xx * m00 + t.yx * m10, yx = t.xx * m01 + t.yx * m11;
        const float yy = t.xy * m01 + t.yy * m11, xy = t.yy * m10 + t.xy * m00;
        t.xx = xx;
        t.xy = xy;
        t.yx = yx;
        t.yy = yy;
    }
    // The colour words are integers in the order blue, green, red, alpha, used as fractions of
    // 255: an inherited alpha of 100 and an own word of 51 give 20.
    t.blue *= static_cast<float>(d[kColour]) / 255.0f;
    t.green *= static_cast<float>(d[kColour + 1]) / 255.0f;
    t.red *= static_cast<float>(d[kColour + 2]) / 255.0f;
    t.alpha *= static_cast<float>(d[kColour + 3]) / 255.0f;
    // Children start from this result, so they dim along with a disabled parent.
    if (state.disabled) t.alpha *= 0.3f;
    return t;
}

}  // namespace

// Finds the keys around the time and returns the track's base value combined with the key value,
// as raw words. Before the first key that key holds, after the last one the last holds; a track
// without keys yields its base.
std::array<std::uint32_t, 4> evaluateTrack(const FEngTrack& track, float time) {
    const std::size_t n = track.keys.size();
    if (n == 0) return track.base.values;
    std::size_t i = 0;
    while (i < n && static_cast<float>(track.keys[i].time) <= time) ++i;
    // q is the last key at or before the time and r the one after it; the search relies on keys
    // sorted by time.
    const FEngKey& q = track.keys[i > 0 ? i - 1 : 0];
    const FEngKey& r = i < n ? track.keys[i] : q;
    float b = 0;
    // Stays 0 outside the keys and for stepped tracks, which leaves q's value alone. Keys at 0 and
    // 200 give b = 0.25 at time 50. The difference is taken in 64 bits so it cannot overflow.
    if (i > 0 && i < n && track.interpolate != 0 && q.time < r.time)
        b = (time - static_cast<float>(q.time)) / static_cast<float>(std::int64_t{r.time} - q.time);

    // Words beyond the track's size keep their base value.
    std::array<std::uint32_t, 4> out = track.base.values;
    const std::size_t words = track.size / 4u;
    if (track.kind == kTrackRotation && words == 4) {
        const Quaternion s = slerp(quaternionOf(q.values), quaternionOf(r.values), b);
        // Rotations cannot be added word by word: the base turns first, then the interpolated key.
        const Quaternion v = multiply(s, quaternionOf(track.base.values));
        for (std::size_t k = 0; k < 4; ++k) out[k] = bitsOf(v[k]);
        return out;
    }
    for (std::size_t k = 0; k < words && k < 4; ++k) {
        if (track.kind == kTrackIntegers) {
            const double qv = static_cast<std::int32_t>(q.values[k]), rv = static_cast<std::int32_t>(r.values[k]);
            // Doubles hold every 32-bit integer exactly. In the default rounding mode halves go to
            // the even number: from 10 to 15 at b = 0.5 gives 12.5, hence 12, and with a base of
            // 100 the result is 112.
            const double step = std::nearbyint((rv - qv) * static_cast<double>(b) + qv);
            // Wrap-around like the 32-bit sum it is; a value beyond any int saturates first.
            const std::int64_t whole = static_cast<std::int64_t>(std::fmax(-9e15, std::fmin(9e15, step)));
            out[k] = static_cast<std::uint32_t>(whole + static_cast<std::int32_t>(track.base.values[k]));
        } else {
            const float qv = asFloat(q.values[k]), rv = asFloat(r.values[k]);
            out[k] = bitsOf((rv - qv) * b + (asFloat(track.base.values[k]) + qv));
        }
    }
    return out;
}

// Works in two passes: an init script can message other objects at time 0, so all states and ids
// must be in place before the first one starts.
PackagePlayer::PackagePlayer(std::shared_ptr<const FEngPackage> package) : package_(std::move(package)) {
    const std::vector<FEngObject>& objects = package_->objects;
    states_.resize(objects.size());
    notFocusable_.assign(objects.size(), false);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const FEngObject& object = objects[i];
        ObjectState& s = states_[i];
        s.data = object.data;
        s.visible = (object.flags & (kFlagHidden | kFlagHiddenHigh)) == 0;
        s.stringHash = object.stringHash;
        // emplace keeps the first entry, so with duplicate ids the object listed first is the one
        // found.
        idIndex_.emplace(object.id, static_cast<std::int32_t>(i));
    }
    for (std::int32_t i = 0; i < objectCount(); ++i)
        if (findScript(objects[static_cast<std::size_t>(i)], kScriptInit)) startScript(i, kScriptInit);
}

const ObjectState* PackagePlayer::state(std::int32_t i) const {
    return valid(i) ? &states_[static_cast<std::size_t>(i)] : nullptr;
}

std::int32_t PackagePlayer::objectNamed(std::string_view name) const {
    return findObjectByNameHash(*package_, nameHashUpper(name));
}

std::int32_t PackagePlayer::byId(std::uint32_t id) const {
    const auto found = idIndex_.find(id);
    return found != idIndex_.end() ? found->second : -1;
}

// Needs a running script. Words no track covers keep what was last written, and where tracks
// overlap the later one wins.
void PackagePlayer::applyTracks(std::int32_t i) {
    ObjectState& s = states_[static_cast<std::size_t>(i)];
    for (const FEngTrack& track : s.script->tracks) {
        const std::array<std::uint32_t, 4> values = evaluateTrack(track, s.time);
        for (std::int64_t k = 0; k < track.size / 4; ++k) {
            // A track may point before the block as well as past it.
            const std::int64_t index = std::int64_t{track.dataOffset} + k;
            if (index >= 0 && index < kDataWords)
                s.data[static_cast<std::size_t>(index)] = values[static_cast<std::size_t>(k)];
        }
    }
}

// Sends the events not yet sent whose time is at most upTo. It stops at the first later one, so
// events must be sorted by time.
void PackagePlayer::deliverEvents(std::int32_t i, float upTo) {
    ObjectState& s = states_[static_cast<std::size_t>(i)];
    const FEngScript* script = s.script;
    const std::uint32_t starts = s.starts;
    ++s.delivering;
    // A message that restarts the script ends this delivery: the restarted
    // script's events are its own, and taking them here again would repeat
    // an event that restarts its script without end.
    while (script && s.script == script && s.starts == starts && s.nextEvent < script->events.size()) {
        const FEngEvent& event = script->events[s.nextEvent];
        if (upTo < static_cast<float>(event.time)) break;
        // Advanced before the message goes out: the message may restart this script and reset the
        // index to 0, and advancing afterwards would skip the new play's first event.
        ++s.nextEvent;
        // Target 0 means the object itself; an id no object has drops the event.
        const std::int32_t target = event.target == 0 ? i : byId(event.target);
        if (target >= 0) sendMessage(target, event.message);
    }
    --s.delivering;
}

// Replaces whatever the object was playing and shows the pose of time 0 at once. If the object has
// no such script, the current one plays on and the result is false.
bool PackagePlayer::startScript(std::int32_t i, std::uint32_t id) {
    if (!valid(i)) return false;
    const FEngScript* script = findScript(package_->objects[static_cast<std::size_t>(i)], id);
    if (!script) return false;
    ObjectState& s = states_[static_cast<std::size_t>(i)];
    s.script = script;
    s.time = 0;
    s.nextEvent = 0;
    // The script pointer alone cannot tell a restart of the same script from the old play; this
    // count can.
    ++s.starts;
    applyTracks(i);
    // Started from one of its own object's events: the events at time 0 wait
    // for the next update instead of running inside the delivery that
    // restarted them.
    if (s.delivering == 0) deliverEvents(i, 0);
    return true;
}

// Runs in index order, so a script that an object starts on a later one already receives this
// step's time, while one started on an earlier object waits for the next update.
void PackagePlayer::update(float milliseconds) {
    for (std::int32_t i = 0; i < objectCount(); ++i) {
        ObjectState& s = states_[static_cast<std::size_t>(i)];
        const FEngScript* script = s.script;
        if (!script) continue;
        const std::uint32_t starts = s.starts;
        // Must be asked after each delivery: an event may have started another play, whose time
        // and pose must not be overwritten with values of the old one.
        const auto samePlay = [&] { return s.script == script && s.starts == starts; };
        const float t = s.time + milliseconds;
        const float length = static_cast<float>(script->length);
        if (t >= length) {
            // The remaining events are sent up to the end before the script wraps or finishes, so
            // a long step does not lose them.
            deliverEvents(i, length);
            if (!samePlay()) continue;
            if ((script->flags & kScriptLoops) != 0 && length > 0) {
                // With length 1000, a step of 30 from 990 lands on 20, and the events from 0 to 20
                // follow. A step longer than several rounds still sends each event at most twice.
                s.time = std::fmod(t, length);
                s.nextEvent = 0;
                deliverEvents(i, s.time);
                if (samePlay()) applyTracks(i);
            } else {
                // Holds the final pose exactly at the end; the overshoot is not passed on, as the
                // follower starts at 0.
                s.time = length;
                applyTracks(i);
                // Cleared before the follower starts, because startScript sets the pointer anew.
                // Without a follower the object rests in its last pose.
                s.script = nullptr;
                if (script->next != 0) startScript(i, script->next);
            }
        } else {
            s.time = t;
            deliverEvents(i, t);
            if (samePlay()) applyTracks(i);
        }
    }
}

// Runs the commands of all matching responses in order. Past the depth limit messages are dropped,
// which ends chains of objects that keep messaging each other.
void PackagePlayer::sendMessage(std::int32_t i, std::uint32_t message) {
    if (!valid(i) || messageDepth_ >= kMaxMessageDepth) return;
    ++messageDepth_;
    const FEngObject& object = package_->objects[static_cast<std::size_t>(i)];
    for (const MessageResponse& response : object.responses) {
        if (response.message != message) continue;
        for (const FEngCommand& command : response.commands) {
            if (command.kind == kCommandStartScript) {
                const std::int32_t target = command.target == 0 ? i : byId(command.target);
                if (target >= 0) startScript(target, command.argument);
            } else if (command.kind == kCommandNotify) {
                // Queued until takeNotifications, under the name of the object that responded and
                // not the command's target.
                notifications_.push_back({command.argument, object.nameHash});
            }
        }
    }
    --messageDepth_;
}

bool PackagePlayer::hasResponse(std::int32_t i, std::uint32_t message) const {
    for (const MessageResponse& response : package_->objects[static_cast<std::size_t>(i)].responses)
        if (response.message == message) return true;
    return false;
}

bool PackagePlayer::isShown(std::int32_t i) const {
    if (!valid(i)) return false;
    // One hidden ancestor is enough to hide the object.
    for (std::int32_t k = i; k >= 0; k = package_->objects[static_cast<std::size_t>(k)].parentIndex)
        if (!states_[static_cast<std::size_t>(k)].visible) return false;
    return true;
}

std::vector<bool> PackagePlayer::shownAll() const {
    std::vector<bool> shown(states_.size());
    // Parents come first in this list, so a parent's result is ready when its child reads it.
    for (const std::int32_t i : package_->parentsFirst) {
        const std::size_t k = static_cast<std::size_t>(i);
        const std::int32_t parent = package_->objects[k].parentIndex;
        shown[k] = states_[k].visible && (parent < 0 || shown[static_cast<std::size_t>(parent)]);
    }
    return shown;
}

bool PackagePlayer::isFocusable(std::int32_t i) const {
    return valid(i) && (package_->objects[static_cast<std::size_t>(i)].flags & kFlagButton) != 0 &&
           !notFocusable_[static_cast<std::size_t>(i)] && isShown(i);
}

// Accepts -1 to clear the focus and does not test isFocusable; that is up to the caller. An
// object's own response to the message replaces the standard highlight script.
void PackagePlayer::setFocus(std::int32_t i) {
    if (i < -1 || i >= objectCount() || i == focus_) return;
    if (focus_ >= 0) {
        if (hasResponse(focus_, kMessageFocusLost))
            sendMessage(focus_, kMessageFocusLost);
        else
            startScript(focus_, kScriptUnhighlight);
    }
    // Changed between the two messages: the old object is still focus_ while it loses the focus,
    // the new one already is while it gains it.
    focus_ = i;
    if (i >= 0) {
        if (hasResponse(i, kMessageFocusGained))
            sendMessage(i, kMessageFocusGained);
        else
            startScript(i, kScriptHighlight);
    }
}

// Returns true when a focus target was found. With nothing focused the direction is ignored and
// the first focusable object is taken.
bool PackagePlayer::moveFocus(int dx, int dy) {
    std::vector<std::int32_t> focusable;
    for (std::int32_t i = 0; i < objectCount(); ++i)
        if (isFocusable(i)) focusable.push_back(i);
    if (focusable.empty()) return false;
    if (focus_ < 0) {
        setFocus(focusable.front());
        return true;
    }
    const std::vector<ObjectTransform> all = transforms();
    const ObjectTransform& c = all[static_cast<std::size_t>(focus_)];
    std::int32_t best = -1;
    float bestScore = 0;
    for (const std::int32_t o : focusable) {  // ahead in the direction: nearest, least off to the side
        if (o == focus_) continue;
        const float ox = all[static_cast<std::size_t>(o)].x - c.x, oy = all[static_cast<std::size_t>(o)].y - c.y;
        const float along = static_cast<float>(dx) * ox + static_cast<float>(dy) * oy;
        const float across = std::fabs(static_cast<float>(dy) * ox - static_cast<float>(dx) * oy);
        // Sideways distance counts double: a button 100 ahead and level scores 100 and beats one
        // 50 ahead but 40 aside, at 130. Objects within half a unit along the direction do not
        // count as ahead, and ties keep the lower index.
        const float score = 2 * across + along;
        if (along > 0.5f && (best < 0 || score < bestScore)) {
            best = o;
            bestScore = score;
        }
    }
    if (best < 0) {
        for (const std::int32_t o : focusable) {  // none ahead: wrap round to the far side
            if (o == focus_) continue;
            const float ox = all[static_cast<std::size_t>(o)].x - c.x, oy = all[static_cast<std::size_t>(o)].y - c.y;
            const float along = static_cast<float>(dx) * ox + static_cast<float>(dy) * oy;
            const float across = std::fabs(static_cast<float>(dy) * ox - static_cast<float>(dx) * oy);
            // Here the highest score wins, so the farthest behind is preferred: 300 back and level
            // scores 300, 320 back but 20 aside only 280.
            const float score = -along - 2 * across;
            if (along < -0.5f && (best < 0 || score > bestScore)) {
                best = o;
                bestScore = score;
            }
        }
    }
    // Nothing lies ahead or behind, so the focus stays where it is.
    if (best < 0) return false;
    if (best != focus_) setFocus(best);
    return true;
}

void PackagePlayer::activateFocus() {
    if (focus_ >= 0) sendMessage(focus_, kMessageActivate);
}

void PackagePlayer::setVisible(std::int32_t i, bool visible) {
    if (valid(i)) states_[static_cast<std::size_t>(i)].visible = visible;
}

// Only affects later moves; an object that already has the focus keeps it.
void PackagePlayer::setFocusable(std::int32_t i, bool focusable) {
    if (valid(i)) notFocusable_[static_cast<std::size_t>(i)] = !focusable;
}

void PackagePlayer::disable(std::int32_t i) {
    if (!valid(i)) return;
    notFocusable_[static_cast<std::size_t>(i)] = true;
    states_[static_cast<std::size_t>(i)].disabled = true;
}

// Shares its flag with setFocusable, so this also lifts an earlier setFocusable(i, false).
void PackagePlayer::enable(std::int32_t i) {
    if (!valid(i)) return;
    notFocusable_[static_cast<std::size_t>(i)] = false;
    states_[static_cast<std::size_t>(i)].disabled = false;
}

// The later of setStringHash and setText decides what is shown, through useText.
void PackagePlayer::setStringHash(std::int32_t i, std::uint32_t hash) {
    if (!valid(i)) return;
    states_[static_cast<std::size_t>(i)].stringHash = hash;
    states_[static_cast<std::size_t>(i)].useText = false;
}

void PackagePlayer::setText(std::int32_t i, std::u16string text) {
    if (!valid(i)) return;
    states_[static_cast<std::size_t>(i)].text = std::move(text);
    states_[static_cast<std::size_t>(i)].useText = true;
}

// A hash of 0 brings back the package's own texture.
void PackagePlayer::setTexture(std::int32_t i, std::uint32_t hash) {
    if (valid(i)) states_[static_cast<std::size_t>(i)].textureHash = hash;
}

void PackagePlayer::setPlacement(std::int32_t i, float x, float y, float width, float height, std::uint32_t alpha) {
    if (!valid(i)) return;
    ObjectState& s = states_[static_cast<std::size_t>(i)];
    s.data[kPosition] = bitsOf(x);
    s.data[kPosition + 1] = bitsOf(y);
    s.data[kSize] = bitsOf(width);
    s.data[kSize + 1] = bitsOf(height);
    s.data[kColour + 3] = alpha;
    // A running script would write its tracks over these values on the next update, so it is
    // stopped; its remaining events and its follower are lost with it.
    s.script = nullptr;
}

void PackagePlayer::setColour(std::int32_t i, std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    if (!valid(i)) return;
    ObjectState& s = states_[static_cast<std::size_t>(i)];
    // Stored blue first, the reverse of the parameter order.
    s.data[kColour + 2] = red;
    s.data[kColour + 1] = green;
    s.data[kColour] = blue;
    s.script = nullptr;
}

// Unlike the setters above this leaves the script running, so tracks on the same words overwrite
// the values. Values past the end of the block are dropped.
void PackagePlayer::setDataFloats(std::int32_t i, std::uint32_t first, std::initializer_list<float> values) {
    if (!valid(i)) return;
    ObjectState& s = states_[static_cast<std::size_t>(i)];
    std::uint32_t word = first;
    for (const float value : values) {
        if (word >= kDataWords) break;
        s.data[word++] = bitsOf(value);
    }
}

std::vector<Notification> PackagePlayer::takeNotifications() { return std::exchange(notifications_, {}); }

ObjectTransform PackagePlayer::transform(std::int32_t i) const {
    if (!valid(i)) return {};
    // The chain from the object up to its root, composed from the root down.
    std::vector<std::int32_t> chain;
    for (std::int32_t k = i; k >= 0; k = package_->objects[static_cast<std::size_t>(k)].parentIndex)
        chain.push_back(k);
    ObjectTransform t;
    const ObjectState* parent = nullptr;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const ObjectState& s = states_[static_cast<std::size_t>(*it)];
        // compose copies the parent before returning a new value, so t can be both input and
        // result.
        t = compose(parent ? &t : nullptr, parent, s);
        parent = &s;
    }
    return t;
}

// Gives the same results as transform for each object, but composes each one only once because
// parents precede their children in the list.
std::vector<ObjectTransform> PackagePlayer::transforms() const {
    std::vector<ObjectTransform> all(states_.size());
    for (const std::int32_t i : package_->parentsFirst) {
        const std::size_t k = static_cast<std::size_t>(i);
        const std::int32_t parent = package_->objects[k].parentIndex;
        all[k] = parent < 0 ? compose(nullptr, nullptr, states_[k])
                            : compose(&all[static_cast<std::size_t>(parent)], &states_[static_cast<std::size_t>(parent)],
                                      states_[k]);
    }
    return all;
}

}  // namespace velk::frontend

/*
 * Translates one frame of car physics into an ordered list of sound commands. Commands collects
 * them and ramps the looped sounds, whose volumes persist in RaceSoundState between calls; the
 * helpers work out skid strength, skid delay and impacts. One-shot sounds come from changes
 * against the stored flags or from thresholds, loops from a target volume recomputed each running
 * frame. The state must therefore be the same object from frame to frame, and be reset for a new
 * race.
 */
#include "engine/audio/car_sounds.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace velk::audio {
namespace {

// Loops at or below this volume are not started, and a running loop is stopped once both its
// volume and its target are this low.
constexpr float kAudible = 0.01f;
constexpr SoundId kCountdownSound = soundId(0, 1), kStartSound = soundId(0, 5);
constexpr SoundId kEngineLoop = soundId(1, 1);
constexpr SoundId kShiftBegins = soundId(2, 2), kShiftEnds = soundId(2, 1);
constexpr SoundId kSideSkidLoop = soundId(3, 1), kSpinSkidLoop = soundId(3, 2);
constexpr SoundId kWindLoop = soundId(4, 1);
constexpr int kImpactBank = 5;
constexpr SoundId kScrapeLoop = soundId(6, 1);
constexpr SoundId kNitrousLoop = soundId(7, 1), kNitrousBegins = soundId(7, 3), kNitrousEnds = soundId(7, 2);
// Wheels on these surface numbers add nothing to the skid sounds.
constexpr std::int32_t kSkidFreeSurfaces[] = {8, 9};
constexpr float kScrapeHold = 0.15f, kImpactPause = 0.25f, kSkidDelay = 0.15f;

// Values from the physics that are not numbers count as 0, so no loop is
// ever driven to a volume or pitch that is not a number.
float finite(float v) { return std::isfinite(v) ? v : 0.0f; }
float unit(float v) { return std::clamp(finite(v), 0.0f, 1.0f); }

class Commands {
public:
    // A negative or non-finite dt becomes 0, which freezes the ramps and timers for that frame
    // instead of corrupting them.
    Commands(RaceSoundState& state, float dt) : state_(state), dt_(std::max(finite(dt), 0.0f)) {}

    // Moves the slot's volume toward the target by a limited step, then emits play, set or stop.
    // From silence with target 0.25 and dt 1/60, the first frame reaches about 0.133 and emits
    // play; the second would reach 0.267, is capped at 0.25 and emits set.
    void loop(int slot, SoundId id, float target, float pitch) {
        RaceSoundState::Loop& l = state_.loops[static_cast<std::size_t>(slot)];
        l.volume = target > l.volume ? std::min(l.volume + kLoopRise * dt_, target)
                                     : std::max(l.volume - kLoopFall * dt_, target);
        const auto s = static_cast<std::uint8_t>(slot);
        if (!l.active) {
            // The small volume stays in the state, so a slow rise can still cross the threshold on
            // a later frame.
            if (l.volume <= kAudible) return;
            l.active = true;
            out_.push_back({kPlayLoop, s, id, l.volume, pitch});
        } else if (l.volume <= kAudible && target <= kAudible) {
            l.active = false;
            l.volume = 0;
            out_.push_back({kStopSlot, s, 0, 0.0f, 1.0f});
        } else {
            out_.push_back({kSetSlot, s, id, l.volume, pitch});
        }
    }

    void once(SoundId id, float volume) { out_.push_back({kPlayOnce, 0, id, std::clamp(volume, 0.0f, 1.0f), 1.0f}); }

    // Only active slots get a command, and the stored volumes stay untouched; that is what lets
    // the loops resume at their old level.
    void silenceLoops() {
        for (std::size_t slot = 0; slot < state_.loops.size(); ++slot)
            if (state_.loops[slot].active)
                out_.push_back({kSetSlot, static_cast<std::uint8_t>(slot), kCountdownSound, 0.0f, 1.0f});
    }

    float dt() const { return dt_; }
    std::vector<SoundCommand> take() { return std::move(out_); }

private:
    RaceSoundState& state_;
    float dt_;
    std::vector<SoundCommand> out_;
};

// The strongest side slide and wheel spin over the wheels that touch a
// surface that can skid, each 0..1.
void skidAmounts(const CarSoundInput& input, float& side, float& spin) {
    side = spin = 0;
    for (const CarSoundWheel& w : input.wheels) {
        if (!w.contact || std::find(std::begin(kSkidFreeSurfaces), std::end(kSkidFreeSurfaces), w.surface) !=
                              std::end(kSkidFreeSurfaces))
            continue;
        // Slip up to 2 m/s is silent and about 7.44 m/s gives the full 1; a side slip of 4.719
        // gives about 0.5. The sign is dropped, so both directions count alike.
        side = std::max(side, unit((std::fabs(finite(w.sideSlip)) - 2.0f) / 5.438016f));
        spin = std::max(spin, unit((std::fabs(finite(w.slipVelocity)) - 2.0f) / 4.077348f));
    }
}

// The skid must last kSkidDelay seconds before it is heard, and a single frame without skid
// restarts the wait. The square root lifts weak skids: amount 0.25 gives 0.35 × 0.5 = 0.175.
float skidVolume(float& time, float amount, float dt) {
    time = amount > 0 ? time + dt : 0.0f;
    return time >= kSkidDelay ? 0.35f * std::sqrt(amount) : 0.0f;
}

void impacts(RaceSoundState& state, const CarSoundInput& input, Commands& out) {
    const float dt = out.dt();
    state.impactPause = std::max(state.impactPause - dt, 0.0f);
    // Read before scrapeTime is refreshed; otherwise the first touch of a wall would already count
    // as scraping and need the higher threshold.
    const bool wasScraping = state.scrapeTime > 0;
    state.scrapeTime = input.wallContact ? kScrapeHold : std::max(state.scrapeTime - dt, 0.0f);
    // Impacts during the pause are dropped, not queued. The scrape timer has already been updated,
    // so scraping goes on regardless.
    if (state.impactPause > 0) return;
    const float wall = finite(input.wallImpact), player = finite(input.playerImpact);
    // While scraping, a wall hit needs 6 m/s instead of 2, so sliding along a wall does not fire a
    // stream of impacts.
    const bool wallCounts = wall >= (wasScraping ? 6.0f : 2.0f), playerCounts = player >= 2.0f;
    if (!wallCounts && !playerCounts) return;
    const float m = std::max(wallCounts ? wall : 0.0f, playerCounts ? player : 0.0f);
    // Samples 1 to 3 are wall hits and 4 to 6 player hits, by rising strength; a tie goes to the
    // player. A lone wall hit of 7 gives sample 2 at 7 / 40 + 0.25 = 0.425.
    const int group = playerCounts && (!wallCounts || player >= wall) ? 4 : 1;
    const int sample = group + (m >= 14.0f ? 2 : m >= 6.0f ? 1 : 0);
    out.once(soundId(kImpactBank, sample), std::min(m / 40.0f + 0.25f, 0.65f));
    state.impactPause = kImpactPause;
}

}  // namespace

std::vector<SoundCommand> raceSoundCommands(RaceSoundState& state, const CarSoundInput& input, float dt) {
    Commands out(state, dt);
    // Adopting the first frame's flags keeps a race that begins mid-shift or with nitrous on from
    // sounding a false change.
    if (state.first) {
        state.shifting = input.shifting;
        state.nitrous = input.nitrous;
        state.first = false;
    }
    // Returning here leaves the flags and timers as they were, so a shift state that changed
    // during the pause is sounded on the first running frame.
    if (input.paused) {
        // Silent but kept: the next running frame restores the kept volumes.
        out.silenceLoops();
        return out.take();
    }
    // There is no change detection for these two: they fire on each running call that has them
    // set, so the caller must set them for one frame only.
    if (input.countdown > 0) out.once(kCountdownSound, 0.6f);
    if (input.startSignal) out.once(kStartSound, 0.7f);

    // Volume runs from 0.25 at no throttle to 0.45 at full, and pitch from 0.6 to 2.0, so the
    // engine never falls silent while running.
    out.loop(kEngineSlot, kEngineLoop, 0.25f + 0.2f * unit(input.throttle), 0.6f + 1.4f * unit(input.engineFraction));

    if (input.shifting != state.shifting) out.once(input.shifting ? kShiftBegins : kShiftEnds, 0.4f);
    state.shifting = input.shifting;
    if (input.nitrous != state.nitrous) out.once(input.nitrous ? kNitrousBegins : kNitrousEnds, 0.5f);
    state.nitrous = input.nitrous;
    out.loop(kNitrousSlot, kNitrousLoop, input.nitrous ? 0.4f : 0.0f, 1.0f);

    float side = 0, spin = 0;
    skidAmounts(input, side, spin);
    const float sideVolume = skidVolume(state.sideSkidTime, side, out.dt());
    const float spinVolume = skidVolume(state.spinSkidTime, spin, out.dt());
    out.loop(kSideSkidSlot, kSideSkidLoop, sideVolume, 0.95f + 0.1f * side);
    out.loop(kSpinSkidSlot, kSpinSkidLoop, spinVolume, 0.95f + 0.1f * spin);

    // Must come before the scrape loop below, which reads the scrapeTime updated here.
    impacts(state, input, out);
    const float speed = finite(input.speed);
    out.loop(kScrapeSlot, kScrapeLoop, state.scrapeTime > 0 && speed > 3 ? 0.4f * std::min(speed / 30.0f, 1.0f) : 0.0f,
             1.0f);

    // Wind begins at 15 m/s and is full at 70; at 42.5 it is 0.5, giving volume 0.125 and pitch
    // 1.0.
    const float wind = unit((speed - 15.0f) / 55.0f);
    out.loop(kWindSlot, kWindLoop, 0.25f * wind, 0.9f + 0.2f * wind);
    return out.take();
}

}  // namespace velk::audio

#pragma once
// What the game asks of a sound board: one fire-and-forget sound, or a looping
// sound held in one of six numbered slots.
#include <cstdint>

namespace velk::audio {

// Low byte: the board's bank 0..7; high byte: the sample's slot in that bank.
using SoundId = std::uint16_t;

inline constexpr SoundId soundId(int bank, int sample) {
    return static_cast<SoundId>((bank & 0xFF) | ((sample & 0xFF) << 8));
}
inline constexpr int soundBank(SoundId id) { return id & 0xFF; }
inline constexpr int soundSample(SoundId id) { return id >> 8; }

enum SoundKind : std::uint8_t {
    kPlayOnce = 0,
    kPlayLoop = 1,   // in a slot, replacing what the slot plays
    kSetSlot = 2,    // volume and pitch of the slot's voice
    kStopSlot = 3,
};

struct SoundCommand {
    std::uint8_t kind = kPlayOnce;  // other values: ignored
    std::uint8_t slot = 0;          // 0..5, kinds 1..3
    SoundId id = 0;                 // kinds 0 and 1
    float volume = 0;
    float pitch = 1;

    bool operator==(const SoundCommand&) const = default;
};
static_assert(sizeof(SoundCommand) == 12);

inline constexpr int kBoardBanks = 8;
inline constexpr int kBoardSlots = 6;

}  // namespace velk::audio

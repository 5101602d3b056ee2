/*
 * Synthesises the demo's sounds from sines and filtered noise and writes them below the game
 * folder. The generators return 16-bit samples, which are packed into bank slots, given a loop
 * where the sound must sustain, and passed to writeBank; the songs go together into one stream
 * bank. The list of left-out banks is shared: writeBank skips those paths and demoSampleBankPaths
 * removes them, so the files written and the paths reported agree. That works by exact string
 * comparison, so a bank renamed in one place must be renamed in the others too. Random seeds are
 * fixed numbers, so a rebuild repeats the same sounds.
 */
#include "tools/gamegen/demo_sounds.h"

#include "tools/gamegen/game_folder.h"
#include "tools/gamegen/sample_bank_writer.h"
#include "tools/gamegen/stream_bank_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>

namespace velk::gamegen {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr std::uint32_t kSampleRate = 22050;
constexpr std::uint32_t kMusicRate = 11025;

using Samples = std::vector<std::int16_t>;

// Converting a double outside the 16-bit range to an integer is undefined, so the value is clamped
// before the cast.
std::int16_t toSample(double v) { return static_cast<std::int16_t>(std::clamp(v, -32767.0, 32767.0)); }

// A tone with a few harmonics under an attack-decay envelope.
Samples beep(double seconds, double frequency, double level, double decay) {
    const int n = static_cast<int>(seconds * kSampleRate);
    Samples out(n);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // The attack reaches full level after 1/200 s, about 110 samples, which avoids a click at
        // the start; the exponential then takes over the fall.
        const double envelope = std::min(1.0, t * 200.0) * std::exp(-t * decay);
        const double w = 2.0 * kPi * frequency * t;
        out[i] = toSample(level * envelope * (std::sin(w) + 0.3 * std::sin(2.0 * w)));
    }
    return out;
}

// Whole periods of an engine note: the firing frequency over its first
// harmonics, the fundamental strongest so that the pitch the race sets from
// the revs is what the ear follows; `roughness` adds the odd harmonics of a
// harder engine.
Samples engineLoop(double frequency, double roughness) {
    // The period is a whole number of samples and the length a whole number of periods, so the
    // last sample leads back into the first without a jump. At 55 Hz the period is 400 samples and
    // 22 periods fit into 0.4 s, giving 8800 samples; the real pitch is then 22050 / 400 = 55.125
    // Hz.
    const int period = std::max(8, static_cast<int>(kSampleRate / frequency));
    const int n = period * std::max(1, static_cast<int>(0.4 * kSampleRate / period));
    Samples out(n);
    for (int i = 0; i < n; ++i) {
        // The phase comes from the position within the period, so every period is identical and no
        // rounding error builds up along the loop.
        const double w = 2.0 * kPi * static_cast<double>(i % period) / period;
        const double note = std::sin(w) + 0.35 * std::sin(2.0 * w + 0.4) + roughness * 0.3 * std::sin(3.0 * w + 1.1) +
                            roughness * 0.15 * std::sin(5.0 * w);
        out[i] = toSample(9000.0 * note);
    }
    return out;
}

// Noise through a one-pole low-pass; `brightness` 0..1.
Samples noise(double seconds, double level, double brightness, double decay, unsigned seed) {
    const int n = static_cast<int>(seconds * kSampleRate);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> white(-1.0, 1.0);
    Samples out(n);
    double state = 0.0;
    for (int i = 0; i < n; ++i) {
        // Each step moves the state by `brightness` of the way to a new random value: 1 gives
        // plain white noise, a small value such as 0.08 a dull rumble that is also quieter. A
        // `decay` of 0 keeps the level constant, as the loops need.
        state += brightness * (white(random) - state);
        const double t = static_cast<double>(i) / kSampleRate;
        out[i] = toSample(level * state * std::exp(-t * decay));
    }
    return out;
}

BankSlot looping(BankSlot slot) {
    // The count is read before the slot is moved, because the order in which call arguments are
    // evaluated is not fixed. The slot must already carry a sample count.
    const std::int32_t frames = *slot.header.sampleCount;
    return withLoop(std::move(slot), 0, frames - 1);
}

bool leftOut(const std::string& path);

void writeBank(const std::filesystem::path& root, const std::string& path, const std::vector<std::optional<BankSlot>>& slots) {
    if (leftOut(path)) return;
    const std::vector<std::uint8_t> bytes = writeSampleBank(slots);
    // The length is passed along with the pointer because the bank is binary and may contain zero
    // bytes.
    writeGameFile(root, path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

std::string engineFolder(int family, int stage) {
    return "Sound\\CAR_" + std::to_string(family) + "\\ENG_UG_" + std::to_string(stage) + "\\";
}

std::string shiftingBank(int stage) {
    return stage == 0 ? "SHIFTING_SML_MB.abk" : stage == 3 ? "SHIFTING_LRG_MB.abk" : "SHIFTING_MED_MB.abk";
}

// A short tune: a seeded walk over a pentatonic scale in its own key and
// tempo, with a bass note under each bar; every fourth song in stereo.
StreamSound song(int number) {
    std::mt19937 random(1000u + static_cast<unsigned>(number));
    // Steps of 5 semitones modulo 12 visit all twelve keys before one repeats: song 0 is at 196
    // Hz, song 1 five semitones higher at about 262 Hz, and song 12 is back at 196 Hz.
    const double root = 196.0 * std::pow(2.0, (number * 5 % 12) / 12.0);
    const double beat = 0.12 + 0.02 * (number % 5);
    const int scale[] = {0, 2, 4, 7, 9, 12, 14, 16};
    const bool stereo = number % 4 == 3;
    StreamSound sound;
    sound.rate = kMusicRate;
    sound.channels = stereo ? 2 : 1;
    const int frames = static_cast<int>(2.0 * kMusicRate);
    const int beatFrames = static_cast<int>(beat * kMusicRate);
    int degree = number % 5;
    double melody = root;
    for (int i = 0; i < frames; ++i) {
        if (i % beatFrames == 0) {
            // The walk moves by -2 to 2 steps and is clamped to the eight entries of `scale`. It
            // already runs at frame 0, so the first note is a step away from the starting degree
            // or equal to it.
            degree = std::clamp(degree + static_cast<int>(random() % 5) - 2, 0, 7);
            melody = root * std::pow(2.0, scale[degree] / 12.0);
        }
        const double t = static_cast<double>(i) / kMusicRate;
        const double inBeat = static_cast<double>(i % beatFrames) / kMusicRate;
        const double lead = std::sin(2.0 * kPi * melody * t) * std::exp(-inBeat * 6.0);
        const double bass = std::sin(2.0 * kPi * root / 2.0 * t) * 0.5;
        // Fades over 0.05 s at both ends. The 2.0 is the song's length in seconds and must match
        // the one in `frames`.
        const double fade = std::min({1.0, t * 20.0, (2.0 - t) * 20.0});
        // Stereo samples are interleaved, the first channel with the lead alone and the second
        // with the bass and a quieter lead. The mono mix peaks below 7000 * 1.5 = 10500, far from
        // clipping.
        sound.samples.push_back(toSample(fade * 7000.0 * (lead + (stereo ? 0.0 : bass))));
        if (stereo) sound.samples.push_back(toSample(fade * 7000.0 * (0.4 * lead + bass)));
    }
    return sound;
}

bool leftOut(const std::string& path) {
    const std::vector<std::string> missing = demoMissingSampleBanks();
    return std::find(missing.begin(), missing.end(), path) != missing.end();
}

}  // namespace

std::vector<std::string> demoMissingSampleBanks() {
    // These must match the paths built in writeDemoSounds character for character, or the bank is
    // written after all. The first comes from the same helpers and gives CAR_2, ENG_UG_2 and the
    // MED shifting bank.
    return {engineFolder(2, 2) + shiftingBank(2), engineFolder(1, 3) + "C1U3_M0_ENG_MB.abk",
            "Sound\\SKIDS\\SKIDS_DRIFT_MB.abk"};
}

std::vector<std::string> demoSampleBankPaths() {
    std::vector<std::string> paths{"Sound\\GLOBAL\\FE_COMMON_MB.abk",
                                   "Sound\\IG_GLOBAL\\WIND_00_MB.abk",
                                   "Sound\\IG_GLOBAL\\IMPACT_MB.abk",
                                   "Sound\\IG_GLOBAL\\SCRAPE_MB.abk",
                                   "Sound\\NOS\\Nitrous_00_MB.abk",
                                   "Sound\\NOS\\Nitrous_01_MB.abk"};
    for (const char* skid : {"SKID_PAV", "SKID_PAV2", "SKIDS_DRIFT", "SKIDS_DRIFT2"})
        paths.push_back(std::string("Sound\\SKIDS\\") + skid + "_MB.abk");
    for (int family = 0; family < 4; ++family)
        for (int stage = 0; stage < 4; ++stage) {
            const std::string folder = engineFolder(family, stage);
            paths.push_back(folder + "C" + std::to_string(family) + "U" + std::to_string(stage) + "_M0_ENG_MB.abk");
            paths.push_back(folder + shiftingBank(stage));
        }
    // The 42 paths gathered above shrink to 39, since each of the three left-out banks is among
    // them.
    std::erase_if(paths, leftOut);
    return paths;
}

void writeDemoSounds(const std::filesystem::path& root) {
    // Front end: slot n + 1 is menu sound n, slot 11 menu sound 6; slots 1
    // and 5 are the race's countdown and start signals. Both codecs appear.
    std::vector<std::optional<BankSlot>> frontEnd;
    for (int slot = 0; slot < 12; ++slot) {
        // Each slot is a whole tone above the one before, so slot 6 sounds an octave above slot 0
        // at 880 Hz.
        const Samples s = beep(0.12 + 0.01 * slot, 440.0 * std::pow(2.0, slot / 6.0), 9000.0, 18.0);
        frontEnd.push_back(slot % 3 == 2 ? pcmSlot(kSampleRate, 1, s) : xaSlot(kSampleRate, s));
    }
    writeBank(root, "Sound\\GLOBAL\\FE_COMMON_MB.abk", frontEnd);

    // Engines: the loop in slot 1 rises with family and stage; gear shifts in slots 1 and 2.
    for (int family = 0; family < 4; ++family)
        for (int stage = 0; stage < 4; ++stage) {
            const std::string folder = engineFolder(family, stage);
            // The note runs from 55 to 109 Hz. Two engines can share one, as family 0 at stage 2
            // and family 1 at stage 0 do at 67 Hz; roughness, which depends on the stage, still
            // tells them apart.
            const double note = 55.0 + 12.0 * family + 6.0 * stage;
            writeBank(root, folder + "C" + std::to_string(family) + "U" + std::to_string(stage) + "_M0_ENG_MB.abk",
                      {std::nullopt, looping(xaSlot(kSampleRate, engineLoop(note, 0.2 + 0.1 * stage)))});
            writeBank(root, folder + shiftingBank(stage),
                      {std::nullopt, xaSlot(kSampleRate, noise(0.15, 12000.0, 0.3, 25.0, 10u + stage)),
                       xaSlot(kSampleRate, noise(0.1, 9000.0, 0.5, 30.0, 20u + stage))});
        }

    // Skids: side and spin loops, brighter on the better tyres.
    for (const char* skid : {"SKID_PAV", "SKID_PAV2", "SKIDS_DRIFT", "SKIDS_DRIFT2"}) {
        const double bright = std::string(skid).back() == '2' ? 0.6 : 0.35;
        // The four names have different lengths, 8, 9, 11 and 12, which gives each bank its own
        // seed; adding 7 for the second loop gives 15, 16, 18 and 19, so no two skid loops share
        // their noise.
        const auto seed = static_cast<unsigned>(std::string(skid).size());
        writeBank(root, std::string("Sound\\SKIDS\\") + skid + "_MB.abk",
                  {std::nullopt, looping(xaSlot(kSampleRate, noise(0.4, 8000.0, bright, 0.0, seed))),
                   looping(xaSlot(kSampleRate, noise(0.4, 8000.0, bright * 0.7, 0.0, seed + 7)))});
    }

    writeBank(root, "Sound\\IG_GLOBAL\\WIND_00_MB.abk",
              {std::nullopt, looping(xaSlot(kSampleRate, noise(0.5, 7000.0, 0.08, 0.0, 31)))});
    // Slot 0 stays empty and the impacts fill slots 1 to 6, growing from 0.18 to 0.33 s and from
    // brightness 0.25 to 0.75.
    std::vector<std::optional<BankSlot>> impacts{std::nullopt};
    for (int k = 1; k <= 6; ++k)
        impacts.push_back(xaSlot(kSampleRate, noise(0.15 + 0.03 * k, 16000.0, 0.15 + 0.1 * k, 14.0, 40u + k)));
    writeBank(root, "Sound\\IG_GLOBAL\\IMPACT_MB.abk", impacts);
    writeBank(root, "Sound\\IG_GLOBAL\\SCRAPE_MB.abk",
              {std::nullopt, looping(xaSlot(kSampleRate, noise(0.4, 6000.0, 0.9, 0.0, 50)))});

    // Nitrous: the loop in slot 1, its start and end in slots 3 and 2.
    for (int level = 0; level < 2; ++level) {
        const std::string path = std::string("Sound\\NOS\\Nitrous_0") + std::to_string(level) + "_MB.abk";
        writeBank(root, path,
                  {std::nullopt, looping(xaSlot(kSampleRate, noise(0.4, 7000.0, 0.5 + 0.2 * level, 0.0, 60u + level))),
                   xaSlot(kSampleRate, noise(0.2, 9000.0, 0.4, 12.0, 70u + level)),
                   xaSlot(kSampleRate, noise(0.25, 11000.0, 0.7, 8.0, 80u + level))});
    }

    std::vector<StreamSound> songs;
    // Songs are appended in number order, so the index in the bank is the seed and key number
    // given to song().
    for (int n = 0; n < kDemoSongStreams; ++n) songs.push_back(song(n));
    const std::vector<std::uint8_t> music = writeStreamBank(songs);
    writeGameFile(root, kDemoMusicBank, {reinterpret_cast<const char*>(music.data()), music.size()});
}

}  // namespace velk::gamegen

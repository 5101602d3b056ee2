// velk-audio-probe -tone <Hz> -level <0..1> -seconds <s> [-data <game folder>]:
// opens the engine's audio system on DirectSound (not a background run),
// plays a generated sine tone through the mixer and, with a game folder, the
// first song of its music bank and a front-end sample; logs what it played
// and how many frames the mixing thread wrote.
#include "common/log.h"
#include "common/paths.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/dsound_output.h"
#include "engine/audio/sample_bank.h"
#include "engine/audio/stream_bank.h"
#include "tests/wine/programs/probe_arguments.h"

#include <windows.h>

#include <cmath>
#include <exception>
#include <string>

namespace {

using namespace velk;

// Runs the main thread's per-frame work until `voice` has finished.
void playOut(audio::AudioSystem& system, const std::shared_ptr<audio::Voice>& voice, int limitMs) {
    for (int waited = 0; !voice->finished() && waited < limitMs; waited += 10) {
        system.frame();
        Sleep(10);
    }
    system.frame();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const auto args = probeArguments();
    openLog(joinPath(exeFolder(), "velk.log"));
    try {
        const double frequency = std::stod(valueAfter(args, "-tone"));
        const double level = std::stod(valueAfter(args, "-level"));
        const double seconds = std::stod(valueAfter(args, "-seconds"));
        const std::string game = valueAfter(args, "-data");

        audio::AudioSystem system(game, false, audio::directSoundOpener(nullptr));
        if (!system.mixer()) return 2;
        GameOptions full;
        full.volumes = {10, 10, 10, 10, 10, 10};
        system.setVolumes(full);

        // Under Wine the device may run ahead of real time, and the mixing
        // thread's first block, written right at the write cursor, can be
        // taken by the device before it is complete: the tone starts after it.
        for (int waited = 0; system.mixer()->framesWritten() == 0 && waited < 2000; waited += 5) Sleep(5);

        auto tone = std::make_shared<audio::PcmSound>();
        tone->sampleRate = 44100;
        tone->channels = 1;
        const int frames = static_cast<int>(seconds * 44100);
        for (int i = 0; i < frames; ++i)
            tone->samples.push_back(static_cast<std::int16_t>(
                std::lround(level * 32767.0 * std::sin(2.0 * 3.14159265358979 * frequency * i / 44100.0))));
        auto voice = system.mixer()->addVoice(std::make_unique<audio::SampleSource>(tone, false), 1.0f,
                                              audio::kGroupEffects);
        playOut(system, voice, 20000);
        logLine("Ton: Probe %.0f Hz, %u Frames genommen", frequency, voice->framesTaken());

        if (!game.empty()) {
            const auto music = audio::openStreamBank(joinPath(joinPath(game, "SNDSTREAMS"), "STRM_Music_UG0_MB.ast"));
            auto song = system.mixer()->addVoice(std::make_unique<audio::StreamSource>(music, 20, false), 0.0f,
                                                 audio::kGroupMusic, 1.5f);
            playOut(system, song, 20000);
            logLine("Ton: Lied aus Strom 20, %u Frames genommen", song->framesTaken());
            const audio::SampleBank bank =
                audio::loadSampleBank(joinPath(game, "Sound\\GLOBAL\\FE_COMMON_MB.abk"));
            auto click = system.mixer()->addVoice(
                std::make_unique<audio::SampleSource>(
                    std::make_shared<audio::PcmSound>(bank.decode(*bank.find(1))), false),
                0.0f, audio::kGroupEffects);
            playOut(system, click, 5000);
            logLine("Ton: Menüklang 1, %u Frames genommen", click->framesTaken());
        }
        Sleep(300);
        system.frame();
        logLine("Ton: %llu Frames geschrieben", static_cast<unsigned long long>(system.mixer()->framesWritten()));
        return 0;
    } catch (const std::exception& error) {
        logLine("Fehler: %s", error.what());
        return 1;
    }
}

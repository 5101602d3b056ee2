// Reads arbitrary bytes as a sample bank and decodes every slot, then plays
// the decoded sounds a little through looping sources.
#include "engine/audio/pcm_source.h"
#include "engine/audio/sample_bank.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

static volatile std::size_t sink;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const velk::audio::SampleBank bank("fuzz.abk", std::vector<std::uint8_t>(data, data + size));
        std::size_t sum = bank.entries().size();
        for (const auto& entry : bank.entries()) {
            // One try per entry, so a slot that does not decode leaves the others to be tried.
            // std::logic_error also covers out_of_range and the length_error of an oversized
            // vector.
            try {
                auto sound = std::make_shared<velk::audio::PcmSound>(bank.decode(entry));
                sum += sound->samples.size();
                velk::audio::SampleSource source(sound, true);
                // Room for 64 frames of one sample per channel: 128 values for stereo.
                std::vector<std::int16_t> out(64 * static_cast<std::size_t>(sound->channels));
                // Four reads of 64 frames, a fixed amount, since the source is created as a
                // looping one.
                for (int i = 0; i < 4; ++i) sum += source.readFrames(out.data(), 64);
            } catch (const std::runtime_error&) {
            } catch (const std::logic_error&) {
            }
        }
        sink = sum;
    } catch (const std::runtime_error&) {
    } catch (const std::out_of_range&) {
    }
    return 0;
}

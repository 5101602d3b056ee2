// Reads arbitrary bytes as a stream bank (written to a file, since banks are
// mapped): scans its streams and decodes each through a looping source.
#include "engine/audio/pcm_source.h"
#include "engine/audio/stream_bank.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

static volatile std::size_t sink;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // In memory where the system has such a folder: writing every input to a disk
    // folder cost more than reading it.
    static const std::string path = std::string(std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") +
                                    "/velk-fuzz-stream-" + std::to_string(::getpid()) + ".ast";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        const auto bank = velk::audio::openStreamBank(path);
        std::size_t sum = 0;
        for (std::uint32_t k = 0; k < 16; ++k) {
            try {
                velk::audio::StreamSource source(bank, k, true);
                std::vector<std::int16_t> out(512 * static_cast<std::size_t>(source.channels()));
                // Bounded work: a looping source never ends by itself.
                for (int i = 0; i < 8; ++i) sum += source.readFrames(out.data(), 512);
            } catch (const std::out_of_range& error) {
                if (std::string(error.what()).rfind("Strombank ", 0) == 0) break;  // no more streams
            } catch (const std::runtime_error&) {
                break;
            }
        }
        sink = sum;
    } catch (const std::runtime_error&) {
    }
    return 0;
}

#pragma once
// Writes JDLZ streams that the engine's decoder reads: the game's .lzc
// archives and compressed pieces inside files of the demo game and the tests.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace velk::gamegen {

enum class JdlzMode {
    Matches,       // greedy matching with both match forms
    LiteralsOnly,  // every byte a literal: larger, but the simplest valid stream
};

// A whole JDLZ stream (16-byte header and tokens). Header bytes 4 to 7 are
// written as zero, bytes 12 to 15 as the length of the whole stream.
std::vector<std::uint8_t> compressJdlz(std::span<const std::uint8_t> input, JdlzMode mode = JdlzMode::Matches);

// Writes a game file JDLZ-compressed, as the game stores its .lzc archives;
// `relative` uses the game's backslashes.
void writeJdlzGameFile(const std::filesystem::path& root, std::string_view relative,
                       std::span<const std::uint8_t> bytes);

}  // namespace velk::gamegen

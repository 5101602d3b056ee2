#pragma once
// JDLZ, the game's LZ77-style compression: a 16-byte header ("JDLZ", -, the
// uncompressed size, -) and a token stream in which flag bytes for the token
// kinds and for the match forms are interleaved with literals and match codes.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velk {

inline constexpr std::size_t kJdlzHeaderSize = 16;
// Larger declared sizes are refused before anything is decoded.
inline constexpr std::uint32_t kJdlzMaxSize = 0x7FFFFFFFu;

bool isJdlz(const std::uint8_t* bytes, std::size_t length);

// The decompressed bytes, exactly the declared size; runtime errors without a
// path (callers that have one put it in front).
std::vector<std::uint8_t> decompressJdlz(const std::uint8_t* bytes, std::size_t length);

}  // namespace velk

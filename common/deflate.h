#pragma once
// The checksums and the zlib stream behind the dialogs' PNG screenshots. The
// programs carry no compression library, so this is the whole encoder: one
// final block with the fixed Huffman codes and greedy hash-chain matching,
// which is plenty for pictures of dialogs (large flat areas, repeated rows).
#include <cstdint>
#include <span>
#include <string>

namespace velk {

// CRC-32 of ISO 3309 (reflected polynomial 0xEDB88320, initial value all
// ones, final inversion). `crc` continues an earlier result: crc32(b, crc32(a))
// equals crc32 of a followed by b.
uint32_t crc32(std::span<const uint8_t> data, uint32_t crc = 0);

// Adler-32 of RFC 1950; `adler` continues an earlier result the same way.
uint32_t adler32(std::span<const uint8_t> data, uint32_t adler = 1);

// A complete zlib stream (header 0x78 0x01, one fixed-code deflate block, the
// big-endian Adler-32 of `data`).
std::string zlibCompress(std::span<const uint8_t> data);

}  // namespace velk

#pragma once
// A synthetic bundle shaped like the game's: containers with small header
// records, texture packs of block-compressed images and meshes of vertex and
// index data, so compressors meet the mix of structure and noise they meet in
// real files.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velk::bench {

std::vector<std::uint8_t> sampleBundle(std::size_t approximateBytes);

}  // namespace velk::bench

#pragma once
// Sample bank files (.abk): an "ABKC" header and a "BNKl" chunk of numbered
// slots, each a tagged sound header and its data, decoded whole on demand.
#include "engine/audio/pcm_sound.h"
#include "engine/audio/pt_header.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velk::audio {

struct SampleBankEntry {
    std::uint32_t slot = 0;
    PtHeader header;
};

class SampleBank {
public:
    SampleBank(std::string path, std::vector<std::uint8_t> bytes);

    const std::string& path() const { return path_; }
    const std::vector<SampleBankEntry>& entries() const { return entries_; }
    // The non-empty slot `slot`, or none.
    const SampleBankEntry* find(std::uint32_t slot) const;
    // Throws runtime errors naming the bank for what the header promises but
    // the data cannot hold.
    PcmSound decode(const SampleBankEntry& entry) const;

private:
    ByteView bnkl() const;

    std::string path_;
    std::vector<std::uint8_t> bytes_;
    std::uint32_t bnklOffset_ = 0;
    std::uint32_t bnklSize_ = 0;
    std::vector<SampleBankEntry> entries_;
};

// Reads the whole file; throws on any format error.
SampleBank loadSampleBank(const std::string& path);

}  // namespace velk::audio

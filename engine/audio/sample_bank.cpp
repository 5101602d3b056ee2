/*
 * Opens a sample bank held in memory and turns its slots into playable sounds. Construction checks
 * the file and parses the header of each used slot, so a malformed header fails the whole bank at
 * load. Sample data is examined only when a slot is decoded, which leaves the bank unchanged and
 * returns an independent sound.
 */
#include "engine/audio/sample_bank.h"

#include "engine/audio/xa_codec.h"
#include "engine/data/file_access.h"

#include <cstring>
#include <stdexcept>

namespace velk::audio {
namespace {

// `tag` must hold at least four characters. The offset is compared first so that the subtraction
// cannot wrap.
bool hasTag(ByteView view, std::uint64_t offset, const char* tag) {
    return offset <= view.length() && view.length() - offset >= 4 && std::memcmp(view.data() + offset, tag, 4) == 0;
}

}  // namespace

SampleBank::SampleBank(std::string path, std::vector<std::uint8_t> bytes)
    : path_(std::move(path)), bytes_(std::move(bytes)) {
    // Keeps the size below 2 GiB, so the casts to 32 bits here and in `bnkl` lose nothing.
    if (bytes_.size() >= 0x80000000u) throw std::runtime_error("Keine ABKC-Datei: " + path_);
    const ByteView file(bytes_.data(), static_cast<std::uint32_t>(bytes_.size()));
    if (file.length() < 40 || !hasTag(file, 0, "ABKC")) throw std::runtime_error("Keine ABKC-Datei: " + path_);
    if (file.u32(0x14) != file.length())
        throw std::runtime_error("ABKC: Dateigröße im Kopf (+0x14) passt nicht: " + path_);
    bnklOffset_ = file.u32(0x20);
    bnklSize_ = file.u32(0x24);
    if (bnklOffset_ == 0) return;  // a bank without sounds
    const ByteView chunk = file.sub(bnklOffset_, bnklSize_);
    if (chunk.length() < 16 || !hasTag(chunk, 0, "BNKl")) throw std::runtime_error("ABKC: kein BNKl bei +0x20: " + path_);
    const std::uint32_t slots = chunk.u16(0x06);
    for (std::uint32_t i = 0; i < slots; ++i) {
        const std::uint64_t entryAt = 0x14 + std::uint64_t{4} * i;
        // Offsets count from the table entry itself, not from the chunk: slot 2 has its entry at
        // 0x1C, so a value of 0x100 puts its header at 0x11C. Zero marks an empty slot, which is
        // left out while later slots keep their numbers.
        const std::uint32_t relative = chunk.u32(entryAt);
        if (relative == 0) continue;
        const std::uint64_t at = entryAt + relative;
        // The sum is formed in 64 bits and must fit the 32-bit offset that `parseHeader` takes; a
        // plain cast would wrap to a wrong place.
        if (at > 0xFFFFFFFFu) throw std::runtime_error("Tonkopf ohne Kennung PT bei " + std::to_string(at));
        const PtHeader header = parseHeader(chunk, static_cast<std::uint32_t>(at));
        // `decode` relies on this check when it converts the data start to unsigned.
        if (!header.hasDataStart || header.dataStart < 0 || static_cast<std::uint32_t>(header.dataStart) >= bnklSize_)
            throw std::runtime_error("BNKl Platz " + std::to_string(i) +
                                     ": Datenbeginn (Tag 0x88) fehlt oder liegt außerhalb: " + path_);
        entries_.push_back({i, header});
    }
}

// The view is built on each call instead of being stored, so a copied bank looks at its own bytes.
ByteView SampleBank::bnkl() const {
    const ByteView file(bytes_.data(), static_cast<std::uint32_t>(bytes_.size()));
    return file.sub(bnklOffset_, bnklSize_);
}

// The pointer leads into `entries_` and is valid only as long as this bank lives.
const SampleBankEntry* SampleBank::find(std::uint32_t slot) const {
    for (const SampleBankEntry& entry : entries_)
        if (entry.slot == slot) return &entry;
    return nullptr;
}

PcmSound SampleBank::decode(const SampleBankEntry& entry) const {
    const PtHeader& h = entry.header;
    const ByteView chunk = bnkl();
    const std::string where = path_ + ", Platz " + std::to_string(entry.slot);
    // Everything the header promises is checked in 64 bits against the data
    // before the samples are allocated.
    if (h.sampleCount < 0) throw std::runtime_error("Negative Probenzahl in " + where);
    // The loop end is inclusive: a sound of 100 samples may loop up to 99 but not 100.
    if (h.hasLoop && (h.loopStart < 0 || h.loopEnd < h.loopStart || h.loopEnd >= h.sampleCount))
        throw std::runtime_error("Schleife außerhalb der Probe in " + where);
    const std::uint64_t values = std::uint64_t{h.channels} * static_cast<std::uint64_t>(h.sampleCount);
    const std::uint64_t dataStart = static_cast<std::uint64_t>(h.dataStart);
    PcmSound sound;
    sound.sampleRate = static_cast<int>(h.sampleRate);
    sound.channels = h.channels;
    sound.hasLoop = h.hasLoop;
    sound.loopStart = h.loopStart;
    sound.loopEnd = h.loopEnd;
    if (h.codec == kCodecPcm16) {
        const ByteView data = chunk.sub(dataStart, values * 2);
        sound.samples.resize(values);
        // Copied byte for byte, so the stored samples are taken to be in the machine's own byte
        // order.
        if (values > 0) std::memcpy(sound.samples.data(), data.data(), values * 2);
    } else if (h.codec == kCodecXa) {
        if (h.channels != 1)
            throw std::runtime_error("OLMEK-XA mit " + std::to_string(h.channels) + " Kanälen in " + path_);
        // Every 28 values take at least a 15-byte block.
        const std::uint64_t blocks = (values + kXaBlockValues - 1) / kXaBlockValues;
        // 29 values round up to 2 blocks and need 30 bytes. The data start is tested first, since
        // the subtraction would wrap if it lay beyond the chunk.
        if (dataStart > chunk.length() || blocks * kXaCompressedBytes > chunk.length() - dataStart)
            throw std::runtime_error("OLMEK-XA-Daten zu kurz für " + std::to_string(h.sampleCount) +
                                     " Proben in " + where);
        sound.samples.resize(values);
        XaChannelState state;
        decodeXaChannel(state, chunk, dataStart, static_cast<std::uint32_t>(values), sound.samples.data(), 1);
    } else {
        throw std::runtime_error("Codec " + std::to_string(h.codec) + " in Bank " + path_ + " nicht unterstützt");
    }
    return sound;
}

SampleBank loadSampleBank(const std::string& path) { return SampleBank(path, readWholeFile(path)); }

}  // namespace velk::audio

/*
 * Builds tagged sound headers and whole sample bank files in memory. pcmSlot and xaSlot pair
 * header fields with sample data, withLoop adds loop points to such a slot, and writeSampleBank
 * serialises each header through ptHeaderBytes and packs everything behind an ABKC head. Tagged
 * header values are stored most significant byte first, whereas the slot count and slot offsets
 * are copied in the machine's own byte order.
 */
#include "tools/gamegen/sample_bank_writer.h"

#include "tools/gamegen/record_bytes.h"
#include "tools/gamegen/xa_encoder.h"

#include <cstring>

namespace velk::gamegen {
namespace {

// Writes tag, length and value, high byte first: rate 22050 (0x5622) under tag 0x84 becomes 84 02
// 56 22. Bits above the given width are dropped, so a two-byte value must not exceed 65535.
void putTag(std::vector<std::uint8_t>& out, std::uint8_t tag, std::uint32_t value, int bytes) {
    out.push_back(tag);
    out.push_back(static_cast<std::uint8_t>(bytes));
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

constexpr std::size_t kAbkcHeader = 0x28;
constexpr std::size_t kSlotTable = 0x14;

}  // namespace

std::vector<std::uint8_t> ptHeaderBytes(const PtFields& f) {
    std::vector<std::uint8_t> out{'P', 'T', 0, 0};
    if (f.channels) putTag(out, 0x82, *f.channels, 1);
    if (f.sampleRate) putTag(out, 0x84, *f.sampleRate, 2);
    if (f.sampleCount) putTag(out, 0x85, static_cast<std::uint32_t>(*f.sampleCount), 4);
    if (f.loopStart) putTag(out, 0x86, static_cast<std::uint32_t>(*f.loopStart), 4);
    if (f.loopEnd) putTag(out, 0x87, static_cast<std::uint32_t>(*f.loopEnd), 4);
    if (f.dataStart) putTag(out, 0x88, static_cast<std::uint32_t>(*f.dataStart), 4);
    if (f.codec) putTag(out, 0xA0, *f.codec, 1);
    out.push_back(0xFF);
    return out;
}

BankSlot pcmSlot(std::uint32_t rate, int channels, const std::vector<std::int16_t>& samples) {
    BankSlot slot;
    slot.header.sampleRate = rate;
    slot.header.channels = static_cast<std::uint8_t>(channels);
    slot.header.codec = 8;
    // Counts frames, not single samples: six samples in two channels give 3. The channel count
    // must not be zero.
    slot.header.sampleCount = static_cast<std::int32_t>(samples.size() / static_cast<std::size_t>(channels));
    slot.data.resize(samples.size() * 2);
    // An empty vector may return a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (!samples.empty()) std::memcpy(slot.data.data(), samples.data(), slot.data.size());  // little-endian, as the format
    return slot;
}

BankSlot xaSlot(std::uint32_t rate, const std::vector<std::int16_t>& samples) {
    BankSlot slot;
    slot.header.sampleRate = rate;
    slot.header.channels = 1;
    slot.header.codec = 10;
    slot.header.sampleCount = static_cast<std::int32_t>(samples.size());
    XaEncoderState state;
    slot.data = encodeXa(samples, state);
    return slot;
}

BankSlot withLoop(BankSlot slot, std::int32_t loopStart, std::int32_t loopEnd) {
    slot.header.loopStart = loopStart;
    slot.header.loopEnd = loopEnd;
    return slot;
}

std::vector<std::uint8_t> writeSampleBank(const std::vector<std::optional<BankSlot>>& slots) {
    // BNKl: tag, two unused bytes, the slot count, twelve unread bytes, the
    // slot table; then each slot's header; then the data.
    std::vector<std::uint8_t> bnkl(kSlotTable + 4 * slots.size(), 0);
    std::memcpy(bnkl.data(), "BNKl", 4);
    // Empty slots are counted too, so slot numbers stay equal to the indices in the vector.
    const auto count = static_cast<std::uint16_t>(slots.size());
    std::memcpy(bnkl.data() + 6, &count, 2);
    // Headers have a fixed size once dataStart is set, so a first pass with a
    // placeholder places the data.
    std::size_t dataAt = bnkl.size();
    for (const auto& slot : slots) {
        if (!slot) continue;
        PtFields fields = slot->header;
        // Only the field's presence matters in this pass: it adds six bytes (tag, length, four of
        // value) whatever the number is.
        if (!fields.dataStart) fields.dataStart = 0;
        dataAt += ptHeaderBytes(fields).size();
    }
    std::vector<std::uint8_t> data;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (!slots[i]) continue;
        PtFields fields = slots[i]->header;
        // Counted from the start of the BNKl block, not of the file. A single PCM slot without a
        // loop has 24 bytes of head and table plus a 27-byte header, so its data starts at 51.
        if (!fields.dataStart) fields.dataStart = static_cast<std::int32_t>(dataAt + data.size());
        data.insert(data.end(), slots[i]->data.begin(), slots[i]->data.end());
        // Distance from the slot's own table entry to its header, taken before the header is
        // appended. For the first of two slots that is 28 - 20 = 8; an empty slot keeps 0.
        const std::uint32_t relative = static_cast<std::uint32_t>(bnkl.size() - (kSlotTable + 4 * i));
        std::memcpy(bnkl.data() + kSlotTable + 4 * i, &relative, 4);
        const std::vector<std::uint8_t> header = ptHeaderBytes(fields);
        bnkl.insert(bnkl.end(), header.begin(), header.end());
    }
    bnkl.insert(bnkl.end(), data.begin(), data.end());

    RecordBytes head(kAbkcHeader);
    head.text(0, 4, "ABKC");
    head.put<std::uint32_t>(0x14, static_cast<std::uint32_t>(kAbkcHeader + bnkl.size()));
    head.put<std::uint32_t>(0x20, slots.empty() ? 0u : static_cast<std::uint32_t>(kAbkcHeader));
    head.put<std::uint32_t>(0x24, slots.empty() ? 0u : static_cast<std::uint32_t>(bnkl.size()));
    std::vector<std::uint8_t> file = head.bytes();
    if (!slots.empty()) file.insert(file.end(), bnkl.begin(), bnkl.end());
    else file.resize(kAbkcHeader);
    // The size field counts what is actually there.
    const auto size = static_cast<std::uint32_t>(file.size());
    // Matters for an empty bank: the value put earlier was 40 + 20 = 60, but only the 40-byte head
    // is kept.
    std::memcpy(file.data() + 0x14, &size, 4);
    return file;
}

}  // namespace velk::gamegen

/*
 * Flattens a list of parts into four byte blocks and writes them as the children of one container.
 * Records refer to the other blocks by number: texts by byte offset into the string table,
 * attributes by the index of their first pair and a count. All blocks therefore have to come from
 * the same run over the parts.
 */
#include "tools/gamegen/car_parts_writer.h"

#include "tools/gamegen/record_bytes.h"

#include <map>
#include <stdexcept>

namespace velk::gamegen {
namespace {

class StringTable {
public:
    // Returns where the text starts, adding it with a closing NUL if it is new. Starting empty,
    // "AB" gets 0, "C" gets 3, and a second "AB" gets 0 again. A NUL inside would end the text
    // early for a reader, so it is refused.
    std::uint32_t offsetOf(const std::string& text) {
        if (text.find('\0') != std::string::npos) throw std::logic_error("part text with a NUL: " + text);
        const auto [it, added] = offsets_.try_emplace(text, static_cast<std::uint32_t>(bytes_.size()));
        if (added) {
            bytes_.insert(bytes_.end(), text.begin(), text.end());
            bytes_.push_back(0);
        }
        return it->second;
    }
    std::vector<std::uint8_t> bytes() const { return bytes_; }

private:
    std::map<std::string, std::uint32_t> offsets_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace

CarPartDatabaseChunks carPartDatabaseChunks(const std::vector<CarPartEntry>& parts, std::uint32_t headerValue) {
    CarPartDatabaseChunks out;
    StringTable strings;
    std::uint32_t pairCount = 0;
    for (const CarPartEntry& part : parts) {
        const std::size_t attributes = part.attributes.size() + part.textAttributes.size();
        // The count is stored in 16 bits at offset 28.
        if (attributes > 0xFFFF) throw std::logic_error("too many attributes on part " + part.name);
        RecordBytes r(48);
        r.put(0, strings.offsetOf(part.name));
        r.put(4, part.carKey);
        r.put(8, part.partKey);
        r.put(12, part.value);
        r.put(16, part.slot);
        // The explicit type keeps each flag to one byte; the bare literals would be int.
        r.put<std::uint8_t>(17, part.upgrade ? 1 : 0);
        r.put<std::uint8_t>(18, part.aftermarket ? 1 : 0);
        // Index of the part's first pair, so it must be stored before the pairs are added. If the
        // first part has three pairs, the second starts at 3.
        r.put(20, pairCount);
        r.put(28, static_cast<std::uint16_t>(attributes));
        for (std::size_t k = 0; k < 4; ++k) r.put(32 + 4 * k, part.models[k]);
        append(out.records, r);

        auto pair = [&](std::uint32_t key, std::uint32_t value) {
            RecordBytes p(8);
            p.put(0, key);
            p.put(4, value);
            append(out.attributes, p);
            ++pairCount;
        };
        for (const auto& [key, value] : part.attributes) pair(key, value);
        for (const auto& [key, text] : part.textAttributes) pair(key, strings.offsetOf(text));
    }
    RecordBytes header(32);
    header.put(16, static_cast<std::uint32_t>(parts.size()));
    header.put(24, headerValue);
    out.header = header.bytes();
    out.strings = strings.bytes();
    return out;
}

void writeCarPartDatabase(ChunkWriter& w, const CarPartDatabaseChunks& chunks) {
    w.begin(0x80034602);
    w.chunk(0x34603, chunks.header);
    w.chunk(0x34604, chunks.records);
    w.chunk(0x34605, chunks.attributes);
    w.chunk(0x34606, chunks.strings);
    w.end();
}

void writeCarPartDatabase(ChunkWriter& w, const std::vector<CarPartEntry>& parts, std::uint32_t headerValue) {
    writeCarPartDatabase(w, carPartDatabaseChunks(parts, headerValue));
}

}  // namespace velk::gamegen

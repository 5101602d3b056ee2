/*
 * Decodes the part database chunk into a flat list of parts and answers lookups on it.
 * loadCarPartDatabase finds the container and its four inner chunks, takes the record count from
 * the header, then resolves each record's name offset against the string table and its attribute
 * range against the pair table. A missing chunk, too few records or a name offset past the strings
 * ends the load with an exception, so no half-filled database is returned. The lookups scan the
 * list in file order and hand out pointers into it, which hold only while the parts vector stays
 * unchanged.
 */
#include "engine/data/car_parts.h"

#include "engine/data/database_table.h"

#include <stdexcept>

namespace velk {
namespace {

const Chunk* firstWithId(const std::vector<Chunk>& chunks, std::uint32_t id) {
    for (const Chunk& chunk : chunks)
        if (chunk.id == id) return &chunk;
    return nullptr;
}

// The name from `offset` to the first NUL or the table's end.
std::string tableText(ByteView strings, std::uint32_t offset) {
    std::string text;
    // An offset at or past the end gives an empty string, and a last name without a NUL stops at
    // the table's end.
    for (std::uint32_t i = offset; i < strings.length() && strings.data()[i] != 0; ++i)
        text.push_back(static_cast<char>(strings.data()[i]));
    return text;
}

}  // namespace

const CarPart* CarPartDatabase::findPart(std::uint8_t slot, const std::string& name) const {
    for (const CarPart& part : parts)
        if (part.slot == slot && part.name == name) return &part;
    return nullptr;
}

const CarPart* CarPartDatabase::stockPart(std::uint32_t carKey, std::uint8_t slot) const {
    const CarPart* found = nullptr;
    for (const CarPart& part : parts) {
        if (part.carKey != carKey || part.slot != slot || part.upgrade || part.aftermarket) continue;
        // The scan goes on after the first hit just to reach this check; returning early would
        // hide a second stock part.
        if (found != nullptr)
            throw std::runtime_error("Teile-Datenbank: zwei Serienteile für Slot " + std::to_string(slot) + " (" +
                                     found->name + ", " + part.name + ")");
        found = &part;
    }
    return found;
}

std::uint32_t partAttribute(const CarPart& part, std::uint32_t key, std::uint32_t fallback) {
    for (const CarPartAttribute& attribute : part.attributes)
        if (attribute.key == key) return attribute.value;
    return fallback;
}

CarPartDatabase loadCarPartDatabase(const ChunkFile& file) {
    const std::vector<Chunk> top = children(file, file.view());
    const Chunk* container = firstWithId(top, kCarPartDatabaseChunkId);
    if (container == nullptr) throwTableError(file, ": keine Teile-Datenbank (Chunk 0x80034602)");
    const std::vector<Chunk> inner = children(file, tableBytes(*container));
    const Chunk* header = firstWithId(inner, kCarPartHeaderChunkId);
    const Chunk* records = firstWithId(inner, kCarPartRecordsChunkId);
    const Chunk* attributes = firstWithId(inner, kCarPartAttributesChunkId);
    const Chunk* strings = firstWithId(inner, kCarPartStringsChunkId);
    if (header == nullptr || records == nullptr || attributes == nullptr || strings == nullptr)
        throwTableError(file, ": Teile-Datenbank 0x80034602 unvollständig");

    const ByteView head = tableBytes(*header);
    const ByteView recordBytes = tableBytes(*records);
    const ByteView pairs = tableBytes(*attributes);
    const ByteView names = tableBytes(*strings);

    const std::uint32_t count = head.u32(16);
    CarPartDatabase db;
    db.headerValue = head.u32(24);
    // 64 bits: a count near 2^32 must not wrap into a small size that passes.
    if (std::uint64_t{count} * kCarPartRecordSize > recordBytes.length())
        throwTableError(file, "Teile-Datenbank: weniger Records als im Kopf angegeben");
    db.strings.assign(reinterpret_cast<const char*>(names.data()), names.length());
    // Reserving comes after the size check, so a wrong count cannot ask for more parts than there
    // are records.
    db.parts.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const ByteView r = recordBytes.sub(std::uint64_t{i} * kCarPartRecordSize, kCarPartRecordSize);
        CarPart part;
        const std::uint32_t nameOffset = r.u32(0);
        if (nameOffset >= names.length()) throwTableError(file, "Teile-Datenbank: Namensoffset außerhalb");
        part.name = tableText(names, nameOffset);
        part.carKey = r.u32(4);
        part.partKey = r.u32(8);
        part.value = r.u32(12);
        part.slot = r.u8(16);
        part.upgrade = r.u8(17) != 0;
        part.aftermarket = r.u8(18) != 0;
        for (std::uint32_t k = 0; k < 4; ++k) part.models[k] = r.u32(32 + 4 * k);
        const std::uint64_t first = r.u32(20);
        const std::uint64_t pairCount = r.u16(28);
        // The record gives a first pair index and a pair count: first 3 and count 2 select bytes
        // 24 to 39. Both are held in 64 bits because 0x20000000 * 8 would wrap to 0 in 32 bits and
        // select the wrong pairs.
        const ByteView range = pairs.sub(first * kCarPartAttributeSize, pairCount * kCarPartAttributeSize);
        part.attributes.reserve(pairCount);
        for (std::uint32_t a = 0; a < pairCount; ++a)
            part.attributes.push_back(CarPartAttribute{range.u32(8 * a), range.u32(8 * a + 4)});
        db.parts.push_back(std::move(part));
    }
    return db;
}

}  // namespace velk

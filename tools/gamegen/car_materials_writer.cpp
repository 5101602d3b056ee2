/*
 * Packs one material into a fixed 160-byte record, with six colours and four single floats at set
 * offsets, and writes it as a chunk of its own.
 */
#include "tools/gamegen/car_materials_writer.h"

#include "tools/gamegen/record_bytes.h"

namespace velk::gamegen {
namespace {

// Takes 16 bytes, the scale first: a colour at 48 fills 48 to 63, right up to the next at 64.
void putColour(RecordBytes& r, std::size_t at, const ScaledColour& c) {
    r.put(at, c.scale);
    for (std::size_t i = 0; i < 3; ++i) r.put(at + 4 + 4 * i, c.rgb[i]);
}

}  // namespace

std::vector<std::uint8_t> carMaterialRecordBytes(const CarMaterialEntry& m) {
    RecordBytes r(160);
    r.put(12, m.key);
    r.text(20, 28, m.name);
    putColour(r, 48, m.colourA);
    putColour(r, 64, m.colourB);
    r.put(80, m.valueA);
    r.put(84, m.valueB);
    r.put(88, m.value88);
    putColour(r, 92, m.colourC);
    putColour(r, 108, m.colourD);
    r.put(124, m.value124);
    putColour(r, 128, m.colourE);
    putColour(r, 144, m.colourF);
    return r.bytes();
}

void writeCarMaterial(ChunkWriter& w, const CarMaterialEntry& material) {
    w.chunk(0x135200, carMaterialRecordBytes(material));
}

}  // namespace velk::gamegen

/*
 * Holds the throwing ends of the view's range checks, and fixedText, which checks the full field
 * width first, so a field reaching past the record throws even if its text is short.
 */
#include "engine/data/byte_view.h"

#include <stdexcept>

namespace velk {

void ByteView::throwReadOutOfRange() { throw DataRangeError("ByteView::read außerhalb des Bereichs"); }

void ByteView::throwSubOutOfRange() { throw DataRangeError("ByteView::sub außerhalb des Bereichs"); }

std::string fixedText(ByteView record, std::uint64_t offset, std::uint32_t width) {
    const ByteView field = record.sub(offset, width);
    std::string text;
    for (std::uint32_t i = 0; i < field.length() && field.data()[i] != 0; ++i)
        text.push_back(static_cast<char>(field.data()[i]));
    return text;
}

}  // namespace velk

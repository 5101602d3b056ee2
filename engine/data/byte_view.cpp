#include "engine/data/byte_view.h"

#include <stdexcept>

namespace velk {

void ByteView::throwReadOutOfRange() { throw std::out_of_range("ByteView::read außerhalb des Bereichs"); }

void ByteView::throwSubOutOfRange() { throw std::out_of_range("ByteView::sub außerhalb des Bereichs"); }

}  // namespace velk

#include "engine/data/database_table.h"

#include <stdexcept>

namespace velk {

void throwTableError(const ChunkFile& file, std::string_view message) {
    std::string text = file.path;
    if (!message.starts_with(": ")) text += ": ";
    text += message;
    throw std::runtime_error(text);
}

std::string fixedText(ByteView record, std::uint32_t offset, std::uint32_t width) {
    const ByteView field = record.sub(offset, width);
    std::string text;
    for (std::uint32_t i = 0; i < field.length() && field.data()[i] != 0; ++i)
        text.push_back(static_cast<char>(field.data()[i]));
    return text;
}

}  // namespace velk

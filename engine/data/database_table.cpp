/*
 * Builds one runtime error from the file's path and the message, then throws it.
 */
#include "engine/data/database_table.h"

#include <stdexcept>

namespace velk {

void throwTableError(const ChunkFile& file, std::string_view message) {
    std::string text = file.path;
    if (!message.starts_with(": ")) text += ": ";
    text += message;
    throw std::runtime_error(text);
}

}  // namespace velk

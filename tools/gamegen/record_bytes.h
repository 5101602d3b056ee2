#pragma once
// A fixed-size record filled field by field at the offsets of its format, so
// each writer reads like the format's table of fields.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <vector>

namespace velk::gamegen {

class RecordBytes {
public:
    explicit RecordBytes(std::size_t size) : bytes_(size, 0) {}

    template <class T>
        requires std::is_arithmetic_v<T>
    void put(std::size_t offset, T value) {
        require(offset, sizeof(T));
        std::memcpy(bytes_.data() + offset, &value, sizeof(T));
    }

    // A NUL-padded text field; a text that fills the field has no NUL, as the
    // game's fields allow.
    void text(std::size_t offset, std::size_t width, std::string_view value) {
        require(offset, width);
        if (value.size() > width) throw std::logic_error("text too long for its field: " + std::string(value));
        std::memcpy(bytes_.data() + offset, value.data(), value.size());
    }

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    void require(std::size_t offset, std::size_t width) const {
        if (offset > bytes_.size() || width > bytes_.size() - offset)
            throw std::logic_error("field outside its record");
    }

    std::vector<std::uint8_t> bytes_;
};

// Records back to back, as the tables hold them.
inline void append(std::vector<std::uint8_t>& out, const RecordBytes& record) {
    out.insert(out.end(), record.bytes().begin(), record.bytes().end());
}

}  // namespace velk::gamegen

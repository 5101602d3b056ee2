#pragma once
// A read-only window on bytes that every parser of game data reads through, so
// that a damaged file ends in an exception instead of a read outside its buffer.
#include <bit>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace velk {

// The game's files are little-endian and values are copied out unaligned; the
// engine only runs on little-endian processors, so a plain copy is the read.
static_assert(std::endian::native == std::endian::little, "velk reads little-endian data in place");

// A read outside the bytes of a file. Callers see the standard out-of-range
// error; the type of its own tells damaged data apart from a logic error such
// as a failed `.at()` lookup, which the fuzz targets must not swallow.
class DataRangeError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

class ByteView {
public:
    ByteView() = default;
    ByteView(const std::uint8_t* data, std::uint32_t length) : data_(data), length_(length) {}

    const std::uint8_t* data() const { return data_; }
    std::uint32_t length() const { return length_; }
    bool empty() const { return length_ == 0; }

    // A value of 1, 2 or 4 bytes at `offset`. Offsets are taken as 64-bit so a
    // caller's wider arithmetic reaches the check without being cut to 32 bits
    // first; the check itself subtracts only what it has proven smaller.
    template <class T>
        requires(std::is_arithmetic_v<T> && (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4))
    T read(std::uint64_t offset) const {
        if (offset > length_ || length_ - offset < sizeof(T)) throwReadOutOfRange();
        T value;
        std::memcpy(&value, data_ + offset, sizeof(T));
        return value;
    }

    std::uint8_t u8(std::uint64_t offset) const { return read<std::uint8_t>(offset); }
    std::uint16_t u16(std::uint64_t offset) const { return read<std::uint16_t>(offset); }
    std::uint32_t u32(std::uint64_t offset) const { return read<std::uint32_t>(offset); }
    std::int16_t i16(std::uint64_t offset) const { return read<std::int16_t>(offset); }
    std::int32_t i32(std::uint64_t offset) const { return read<std::int32_t>(offset); }
    float f32(std::uint64_t offset) const { return read<float>(offset); }

    // The `length` bytes from `offset`.
    ByteView sub(std::uint64_t offset, std::uint64_t length) const {
        if (offset > length_ || length > length_ - offset) throwSubOutOfRange();
        return ByteView(data_ + offset, static_cast<std::uint32_t>(length));
    }

private:
    // Out of line so the inlined reads stay a compare and a copy.
    [[noreturn]] static void throwReadOutOfRange();
    [[noreturn]] static void throwSubOutOfRange();

    const std::uint8_t* data_ = nullptr;
    std::uint32_t length_ = 0;
};

// A text field of `width` bytes at `offset`: up to its first NUL or its end.
std::string fixedText(ByteView record, std::uint64_t offset, std::uint32_t width);

}  // namespace velk

#pragma once
// A read-only mapping of a whole file, for data too large to read into memory
// at once (the audio stream banks).
#include "engine/data/byte_view.h"

#include <cstdint>
#include <string>

namespace velk {

class MappedFile {
public:
    // Files of 2 GiB or more are refused; an empty file has no mapping.
    explicit MappedFile(const std::string& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const std::string& path() const { return path_; }
    std::uint32_t size() const { return size_; }
    ByteView view() const { return ByteView(base_, size_); }

private:
    std::string path_;
    // The system's handles: file and mapping on Windows; the descriptor (as an
    // integer) and no mapping handle on POSIX.
    std::intptr_t file_ = -1;
    void* mapping_ = nullptr;
    const std::uint8_t* base_ = nullptr;
    std::uint32_t size_ = 0;
};

}  // namespace velk

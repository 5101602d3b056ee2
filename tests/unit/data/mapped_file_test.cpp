/*
 * Maps files through MappedFile and compares size, path and bytes with what was written. The
 * constructor does the opening and mapping, so unusable files show up as exceptions from it, with
 * the path in the message. The view is read while the mapping object is still alive.
 */
#include "engine/data/mapped_file.h"

#include "common/paths.h"
#include "support/temp_folder.h"
#include "support/error_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace velk {
namespace {

using test::runtimeErrorOf;

TEST(MappedFile, MapsTheWholeFileReadOnly) {
    test::TempFolder folder;
    // 70004 bytes span several memory pages, so more than the first page is compared.
    const std::string content = std::string("\x10\x00\x00\x00", 4) + std::string(70000, 's');
    folder.write("Sound/STREAM.BIN", content);
    const std::string path = joinPath(folder.path(), "Sound\\STREAM.BIN");
    const MappedFile mapped(path);
    EXPECT_EQ(mapped.path(), path);
    EXPECT_EQ(mapped.size(), content.size());
    EXPECT_EQ(mapped.view().u32(0), 0x10u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mapped.view().data()), mapped.size()), content);
}

TEST(MappedFile, EmptyFileHasAnEmptyView) {
    test::TempFolder folder;
    folder.write("empty.bin", "");
    // mmap refuses a length of zero, so an empty file cannot simply be mapped like the others.
    const MappedFile mapped(folder.file("empty.bin"));
    EXPECT_EQ(mapped.size(), 0u);
    EXPECT_TRUE(mapped.view().empty());
}

TEST(MappedFile, MissingFileNamesTheSystemErrorAndThePath) {
    test::TempFolder folder;
    const std::string missing = joinPath(folder.path(), "Sound\\NONE.BIN");
    EXPECT_EQ(runtimeErrorOf([&] { MappedFile mapped(missing); }),
              "Datei nicht lesbar (errno 2: No such file or directory): " + missing);
}

TEST(MappedFile, FolderIsNotReadable) {
    test::TempFolder folder;
    const std::string message = runtimeErrorOf([&] { MappedFile mapped(folder.path()); });
    // Only the start and the end are compared, which leaves the errno open. rfind with position 0
    // tests for a prefix.
    EXPECT_EQ(message.rfind("Datei nicht lesbar (errno ", 0), 0u) << message;
    EXPECT_TRUE(message.ends_with("): " + folder.path())) << message;
}

TEST(MappedFile, FileOfTwoGigabytesIsRefused) {
    test::TempFolder folder;
    // resize_file needs an existing file.
    folder.write("huge.bin", "");
    // Sparse, so the test costs no disk space.
    std::filesystem::resize_file(folder.file("huge.bin"), std::uintmax_t{1} << 31);
    EXPECT_EQ(runtimeErrorOf([&] { MappedFile mapped(folder.file("huge.bin")); }),
              "Datei zu groß zum Einblenden: " + folder.file("huge.bin"));
}

}  // namespace
}  // namespace velk

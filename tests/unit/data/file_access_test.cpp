/*
 * Exercises the ways game files reach memory: raw reads, chunk files that may be packed with JDLZ,
 * and byte ranges of a file held open. Tests write their input into a temporary folder of their
 * own, load it and compare the bytes or the complete error text caught by runtimeErrorOf.
 * readWholeFile returns the stored bytes, packed or not, while loadChunkFile and makeChunkFile
 * unpack an archive and keep the given path beside the result.
 */
#include "engine/data/file_access.h"

#include "common/paths.h"
#include "support/temp_folder.h"
#include "tools/gamegen/chunk_writer.h"
#include "tools/gamegen/jdlz_encoder.h"
#include "support/error_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef __linux__
#include <unistd.h>
#endif

namespace velk {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::string asText(const Bytes& b) { return std::string(b.begin(), b.end()); }

using test::runtimeErrorOf;

TEST(FileAccess, ReadsTheWholeFileThroughAGamePath) {
    test::TempFolder folder;
    // The explicit length 9 is needed because the content starts with a NUL. CR LF and 0x1A would
    // be changed or cut by a text-mode read.
    const std::string content("\x00\x01\xFFJDL\r\n\x1A", 9);
    folder.write("Global/GLOBALB.BUN", content);
    // Written with a slash but asked for with the game's backslash, so the path has to be resolved
    // on the way.
    EXPECT_EQ(asText(readWholeFile(joinPath(folder.path(), "Global\\GLOBALB.BUN"))), content);
}

TEST(FileAccess, EmptyFileIsAnEmptyBuffer) {
    test::TempFolder folder;
    folder.write("empty.bun", "");
    EXPECT_TRUE(readWholeFile(folder.file("empty.bun")).empty());
    const ChunkFile file = loadChunkFile(folder.file("empty.bun"));
    EXPECT_TRUE(file.bytes.empty());
    // Walking the chunks of an empty view must give no children rather than fail on a missing
    // chunk header.
    EXPECT_TRUE(children(file, file.view()).empty());
}

TEST(FileAccess, MissingFileAndFolderAreNotReadable) {
    test::TempFolder folder;
    const std::string missing = joinPath(folder.path(), "Global\\MISSING.BUN");
    EXPECT_EQ(runtimeErrorOf([&] { readWholeFile(missing); }), "Datei nicht lesbar: " + missing);
    EXPECT_EQ(runtimeErrorOf([&] { loadChunkFile(missing); }), "Datei nicht lesbar: " + missing);
    // On Linux a folder can be opened for reading and only the read itself fails, so a successful
    // open is not enough to accept a path.
    EXPECT_EQ(runtimeErrorOf([&] { readWholeFile(folder.path()); }), "Datei nicht lesbar: " + folder.path());
}

#ifdef __linux__
// Stand-ins for files that do not behave: a pipe reopened by its /proc path
// cannot seek to its end; a sysfs file claims a page and delivers a few bytes.
TEST(FileAccess, UnknownSizeAndShortReadsAreReported) {
    const std::string sysFile = "/sys/devices/system/cpu/online";
    int ends[2];
    if (!std::filesystem::exists(sysFile) || ::pipe(ends) != 0) GTEST_SKIP() << "no sysfs or pipe";
    // The descriptor number is part of the path, so both pipe ends stay open until the read has
    // been checked.
    const std::string pipePath = "/proc/self/fd/" + std::to_string(ends[0]);
    EXPECT_EQ(runtimeErrorOf([&] { readWholeFile(pipePath); }), "Dateigröße unbekannt: " + pipePath);
    ::close(ends[0]);
    ::close(ends[1]);
    EXPECT_EQ(runtimeErrorOf([&] { readWholeFile(sysFile); }), "Datei unvollständig gelesen: " + sysFile);
}
#endif

TEST(FileAccess, PlainBundleIsUsedAsRead) {
    test::TempFolder folder;
    gamegen::ChunkWriter w;
    // The magic stands in the chunk's payload, not at the start of the file, so the bundle has to
    // come back byte for byte.
    w.chunk(0x34201, "JDLZ inside a chunk is not an archive");
    const Bytes bundle = w.finish();
    folder.write("plain.bun", asText(bundle));
    const ChunkFile file = loadChunkFile(folder.file("plain.bun"));
    EXPECT_EQ(file.path, folder.file("plain.bun"));
    EXPECT_EQ(file.bytes, bundle);
}

TEST(FileAccess, JdlzArchiveIsDecompressed) {
    test::TempFolder folder;
    gamegen::ChunkWriter w;
    w.begin(0x80034100);
    // 300 equal bytes pack well, so the packed and the unpacked size differ clearly.
    w.chunk(0x34101, std::string(300, 'k'), 16);
    w.end();
    const Bytes bundle = w.finish();
    gamegen::writeJdlzGameFile(folder.path(), "Global\\INGAME.lzc", bundle);
    const std::string path = joinPath(folder.path(), "Global\\INGAME.lzc");
    // The raw reader must give the packed size; only loadChunkFile below restores the bundle.
    EXPECT_EQ(readWholeFile(path).size(), gamegen::compressJdlz(bundle).size());
    const ChunkFile file = loadChunkFile(path);
    EXPECT_EQ(file.bytes, bundle);
    EXPECT_EQ(file.path, path);
}

TEST(FileAccess, OnlyFilesOfSixteenBytesOrMoreCanBeArchives) {
    test::TempFolder folder;
    // 15 bytes: kept as they are (and they are no valid chunks, which is the
    // reader's business, not the loader's).
    const std::string fifteen("JDLZ\x02\x10\x00\x00\x01\x00\x00\x00\x00\x00\x00", 15);
    folder.write("short.lzc", fifteen);
    EXPECT_EQ(asText(loadChunkFile(folder.file("short.lzc")).bytes), fifteen);
    // Completed to 17 bytes it is decoded: token flags 0x00, then the match
    // flags are missing.
    folder.write("broken.lzc", fifteen + std::string(2, '\0'));
    EXPECT_EQ(runtimeErrorOf([&] { loadChunkFile(folder.file("broken.lzc")); }),
              folder.file("broken.lzc") + ": JDLZ-Strom zu kurz");
    // Header alone with a declared size of 1: nothing to decode from.
    const std::string headerOnly("JDLZ\0\0\0\0\1\0\0\0\0\0\0\0", 16);
    folder.write("header.lzc", headerOnly);
    EXPECT_EQ(runtimeErrorOf([&] { loadChunkFile(folder.file("header.lzc")); }),
              folder.file("header.lzc") + ": JDLZ-Strom endet vor der angegebenen Größe");
}

TEST(FileAccess, MakeChunkFileDecodesBytesInMemoryLikeTheLoader) {
    const Bytes original = {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0};
    // No file of this name is written: the path is only a label carried into the result.
    const ChunkFile file = makeChunkFile("mem.lzc", gamegen::compressJdlz(original));
    EXPECT_EQ(file.bytes, original);
    EXPECT_EQ(file.path, "mem.lzc");
}

}  // namespace
}  // namespace velk

namespace velk {
namespace {

TEST(FileRanges, ReadsRangesOfOneOpenFileAndRefusesRangesPastItsEnd) {
    test::TempFolder folder;
    folder.write("STREAM.BUN", "0123456789");
    const std::string path = folder.file("STREAM.BUN");
    FileRangeReader reader(path);
    // Each read names its own offset, so a later read may go back to the start of the file.
    EXPECT_EQ(asText(reader.read(2, 3)), "234");
    EXPECT_EQ(asText(reader.read(0, 10)), "0123456789");
    // Offset 10 with length 0 ends exactly at the file's end and is allowed; 8 + 3 = 11 below is
    // one byte too far.
    EXPECT_TRUE(reader.read(10, 0).empty());
    EXPECT_EQ(test::runtimeErrorOf([&] { reader.read(8, 3); }),
              path + ": Block bei 8 (3 Byte) liegt hinter dem Dateiende");
    // An offset beyond the end with a length that would wrap around.
    EXPECT_EQ(test::runtimeErrorOf([&] { reader.read(0xFFFFFFFFFFFFFFF0ull, 0x20); }),
              path + ": Block bei 18446744073709551600 (32 Byte) liegt hinter dem Dateiende");
    EXPECT_EQ(test::runtimeErrorOf([&] { readFileRange(folder.file("NONE.BUN"), 0, 1); }),
              "Datei nicht lesbar: " + folder.file("NONE.BUN"));
}

}  // namespace
}  // namespace velk

/*
 * Tests the PNG writer from the checksums and the compressor up to the finished file. Pictures go
 * through encodePng and are read back with a separate reader, which shows that they are valid but
 * not how well they are packed. For that, filterRow is tested by its choice of filter, and
 * zlibCompress is compared byte for byte with referenceZlib, a slow second encoder written in this
 * file. A change to the matching rules of the compressor must therefore be made in both places,
 * even if the new stream still decodes.
 */
#include "common/png_writer.h"

#include "common/deflate.h"
#include "support/png_reader.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <vector>

namespace velk {
namespace {

using Bytes = std::vector<uint8_t>;

// The view does not own its bytes, so the string must outlive the call that reads them.
std::span<const uint8_t> span(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// A failed decode is recorded without ending the test; the caller's comparison then runs on
// whatever was decoded.
Bytes inflateAll(const std::string& stream, size_t expected) {
    Bytes out;
    EXPECT_TRUE(test::inflateExactly(stream, expected, out)) << "incomplete stream, or bytes after it";
    return out;
}

// The stream as the format's description builds it, written plainly: one bit
// at a time, codes found by walking the base tables, positions entered one by
// one. The encoder's faster paths must give exactly these bytes.
std::string referenceZlib(const Bytes& data) {
    // The index in these tables is the code: length code 257 + i starts at lengthBase[i], and the
    // extra bits say how far above the base the length lies.
    static const int lengthBase[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31,
                                     35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int lengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const int distBase[] = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513, 769,
                                   1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    std::string out = "\x78\x01";
    int bitCount = 0;
    // A new byte is begun at each eighth bit, and bytes fill from the lowest bit upwards.
    auto bit = [&](int b) {
        if (bitCount % 8 == 0) out.push_back(0);
        if (b) out.back() = char(uint8_t(out.back()) | (1 << (bitCount % 8)));
        ++bitCount;
    };
    // Deflate stores plain numbers with the lowest bit first but Huffman codes with the highest
    // bit first, hence two writers for the same kind of argument.
    auto value = [&](uint32_t v, int n) { for (int i = 0; i < n; ++i) bit((v >> i) & 1); };
    auto code = [&](uint32_t c, int n) { for (int i = n - 1; i >= 0; --i) bit((c >> i) & 1); };
    // The fixed code of deflate: its four ranges have 8, 9, 7 and 8 bits. Byte 65 becomes 0x71 in
    // 8 bits, byte 144 becomes 0x190 in 9, and the end mark 256 is seven zero bits.
    auto symbol = [&](int s) {
        if (s <= 143) code(0x30 + s, 8);
        else if (s <= 255) code(0x190 + s - 144, 9);
        else if (s <= 279) code(s - 256, 7);
        else code(0xC0 + s - 280, 8);
    };
    // One bit marks the last block, the next two choose the fixed codes. All data goes into this
    // one block, even when it is empty.
    value(1, 1);
    value(1, 2);
    const int64_t n = int64_t(data.size());
    // head holds the newest position for a hash and prev leads from a position to the one before
    // it with the same hash; -1 ends the chain.
    std::vector<int64_t> head(32768, -1), prev(32768, -1);
    // Three bytes are read, so it may be called just where at least three remain. The result stays
    // below 32768, the size of head.
    auto hash = [&](int64_t p) { return ((data[p] & 31) << 10) ^ (data[p + 1] << 5) ^ data[p + 2]; };
    auto insert = [&](int64_t p) {
        // The old head must be saved before it is replaced, or the chain would be cut. Slots of
        // prev are reused after 32768 positions, and the distance limit in the search stops before
        // a reused one is followed.
        prev[p % 32768] = head[hash(p)];
        head[hash(p)] = p;
    };
    int64_t pos = 0;
    while (pos < n) {
        int best = 0;
        int64_t bestDist = 0;
        if (n - pos >= 3) {
            const int most = int(std::min<int64_t>(258, n - pos));
            int64_t c = head[hash(pos)];
            for (int tries = 0; c >= 0 && pos - c <= 32767 && tries < 48; ++tries, c = prev[c % 32768]) {
                // The source may run on into the bytes being matched: in a long run of one value,
                // distance 1 gives a match of 258.
                int len = 0;
                while (len < most && data[c + len] == data[pos + len]) ++len;
                // The chain goes from near to far, so the strict comparison keeps the shortest
                // distance among equal lengths. An encoder that took the later one would still
                // decode but give other bytes.
                if (len > best) best = len, bestDist = pos - c;
                if (best == most) break;
            }
        }
        if (best >= 3) {
            // Walks down to the largest base that is not above the length. A length of 20 stops at
            // 19, index 12, and is written as symbol 269 followed by the value 1 in two extra
            // bits.
            int li = 28;
            while (lengthBase[li] > best) --li;
            if (best == 258) li = 28;
            symbol(257 + li);
            value(uint32_t(best - lengthBase[li]), lengthExtra[li]);
            int di = 29;
            while (distBase[di] > bestDist) --di;
            code(uint32_t(di), 5);
            // A distance of 100 has base 97 at index 13, so 13 / 2 - 1 = 5 extra bits carry the
            // value 3. The first four codes stand for a single distance and have none.
            value(uint32_t(bestDist - distBase[di]), di < 4 ? 0 : di / 2 - 1);
            // Positions inside the match are entered as well, so that later matches can start
            // there. The match is taken at once, without looking for a longer one at the next
            // position.
            for (int64_t end = pos + best; pos < end; ++pos)
                if (n - pos >= 3) insert(pos);
        } else {
            symbol(data[pos]);
            if (n - pos >= 3) insert(pos);
            ++pos;
        }
    }
    symbol(256);
    // The checksum covers the uncompressed data and goes out with its highest byte first.
    const uint32_t check = ::adler32(1, data.data(), uInt(data.size()));
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((check >> shift) & 0xFF));
    return out;
}

test::PngPicture decodePng(const std::string& png) {
    test::PngPicture picture = test::readPng(png);
    EXPECT_EQ(picture.error, "");
    return picture;
}

// The seed fixes the bytes, and the standard fixes what mt19937 yields, so a failure can be
// repeated on any machine.
Bytes noise(size_t n, unsigned seed) {
    std::mt19937 random(seed);
    Bytes b(n);
    for (auto& v : b) v = uint8_t(random());
    return b;
}

// Something like a dialog: a grey face, a white field, black text-like strokes.
Bytes dialogLike(uint32_t w, uint32_t h) {
    Bytes b(size_t{w} * h * 3);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t v = 240;
            if (x > 20 && x < w - 20 && y > 30 && y < 50) v = 255;
            if (y % 17 < 9 && (x * 7 + y) % 13 < 2 && x < w / 2) v = 0;
            // Blue is 10 lower than the other channels, which keeps the pixels from being plain
            // grey. Black is left out, since 0 - 10 would wrap to 246.
            for (int c = 0; c < 3; ++c) b[(size_t{y} * w + x) * 3 + c] = uint8_t(v - (c == 2 ? (v > 0 ? 10 : 0) : 0));
        }
    return b;
}

struct Picture {
    const char* name;
    uint32_t width, height;
    Bytes rgb;
};

TEST(PngWriter, PicturesDecodeByZlibToTheSamePixels) {
    Bytes repeats = noise(200 * 3 * 60, 7);
    // Rows 120.. repeat rows 0.. exactly: a distance of 72000 bytes is out of
    // reach, a block of 36000 bytes further is within the 32 KiB window.
    Bytes far(200 * 3 * 180);
    std::copy(repeats.begin(), repeats.end(), far.begin());
    std::copy(repeats.begin(), repeats.end(), far.begin() + 200 * 3 * 120);
    // This third piece fills bytes 42000 to 72000 and ends where the second copy begins. The
    // second copy therefore finds its first 50 rows 50 rows back, which is 30050 bytes with one
    // filter byte per row and within the window.
    std::copy(repeats.begin(), repeats.begin() + 200 * 3 * 50, far.begin() + 200 * 3 * 60 + 10 * 600);
    std::vector<Picture> pictures = {
        {"one pixel", 1, 1, {12, 200, 7}},
        {"uniform", 64, 48, Bytes(64 * 48 * 3, 0x80)},
        {"black", 33, 17, Bytes(33 * 17 * 3, 0)},
        {"noise", 97, 31, noise(97 * 31 * 3, 1)},
        {"long-distance repeats", 200, 180, far},
        {"dialog", 320, 240, dialogLike(320, 240)},
        {"one column", 1, 300, noise(300 * 3, 3)},
    };
    for (const Picture& picture : pictures) {
        SCOPED_TRACE(picture.name);
        std::optional<std::string> png = encodePng(picture.width, picture.height, picture.rgb);
        ASSERT_TRUE(png);
        test::PngPicture d = decodePng(*png);
        EXPECT_EQ(d.width, picture.width);
        EXPECT_EQ(d.height, picture.height);
        EXPECT_TRUE(d.rgb == picture.rgb);
    }
}

TEST(PngWriter, RepeatsAreFoundAcrossTheWindow) {
    // A noise block repeated 30000 bytes later costs little more than one copy.
    Bytes block = noise(3000, 9), data(36000);
    std::copy(block.begin(), block.end(), data.begin());
    std::copy(block.begin(), block.end(), data.begin() + 30000);
    std::string z = zlibCompress(data);
    EXPECT_TRUE(inflateAll(z, data.size()) == data);
    // Fixed codes take at most 9 bits for a byte, so one copy of the noise needs up to 3375 bytes.
    // The 400 on top cover the zeros between and the matches of the second copy, but not a second
    // set of literals.
    EXPECT_LT(z.size(), 3000 * 9 / 8 + 400);
}

TEST(PngWriter, UniformPictureFiltersLaterRowsUp) {
    // Equal colour channels: Sub makes the first row cheapest after its first
    // pixel; a grey of 0 costs nothing with None, which wins the tie.
    test::PngPicture grey = decodePng(*encodePng(16, 5, Bytes(16 * 5 * 3, 0x80)));
    EXPECT_EQ(grey.filters, (std::vector<int>{1, 2, 2, 2, 2}));
    test::PngPicture black = decodePng(*encodePng(16, 5, Bytes(16 * 5 * 3, 0)));
    EXPECT_EQ(black.filters, (std::vector<int>{0, 0, 0, 0, 0}));
}

TEST(PngWriter, FilterChoiceTakesTheCheapestTypeAndTheLowerOnATie) {
    struct Case {
        const char* name;
        Bytes row, above;
        int type;
    };
    // The ramp rises by 10 per pixel while the row above falls by 13, so the left neighbour
    // predicts best. The gradient starts at the 100 above it and then rises by 5: Paeth leaves 0
    // for the first pixel and 5 for the others, where Sub would leave 100 first.
    Bytes ramp, rampAbove, gradient, gradientAbove;
    for (int i = 0; i < 8; ++i) {
        for (int c = 0; c < 3; ++c) ramp.push_back(uint8_t(50 + 10 * i)), rampAbove.push_back(uint8_t(200 - 13 * i));
        for (int c = 0; c < 3; ++c)
            gradient.push_back(uint8_t(100 + 5 * i)), gradientAbove.push_back(100);
    }
    const std::vector<Case> cases = {
        {"zeros: None before the others", Bytes(24, 0), Bytes(24, 0), 0},
        {"ramp: Sub", ramp, rampAbove, 1},
        {"row equal to the one above: Up", noise(24, 4), {}, 2},
        {"first pixel as above, then a ramp: Paeth", gradient, gradientAbove, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty above in the table stands for the row itself, which Up reduces to zeros.
        Bytes above = c.above.empty() ? c.row : c.above;
        Bytes filtered(c.row.size());
        EXPECT_EQ(filterRow(c.row, above, filtered), c.type);
    }
}

TEST(PngWriter, RefusesABufferOfTheWrongSizeAndAnEmptyPicture) {
    // A 4 by 4 picture needs exactly 48 bytes, so these two sizes lie just below and just above
    // it.
    EXPECT_FALSE(encodePng(4, 4, Bytes(47)));
    EXPECT_FALSE(encodePng(4, 4, Bytes(49)));
    EXPECT_FALSE(encodePng(0, 4, Bytes()));
    // The width is one more than the largest that PNG allows, 2^31 - 1.
    EXPECT_FALSE(encodePng(0x80000000u, 1, Bytes()));
    test::TempFolder folder;
    EXPECT_FALSE(writePng(folder.file("bad.png"), 4, 4, Bytes(10)));
}

TEST(PngWriter, WritesTheFileAndReportsAFolderThatCannotBeWritten) {
    test::TempFolder folder;
    Bytes pixels = noise(5 * 4 * 3, 2);
    ASSERT_TRUE(writePng(folder.file("shot.png"), 5, 4, pixels));
    EXPECT_TRUE(decodePng(folder.read("shot.png")).rgb == pixels);
    EXPECT_FALSE(writePng(folder.file("missing/shot.png"), 5, 4, pixels));
}

TEST(Checksums, MatchZlibAndTheKnownValues) {
    const std::string check = "123456789";
    EXPECT_EQ(crc32(span(check)), 0xCBF43926u);
    EXPECT_EQ(adler32(span(std::string("Wikipedia"))), 0x11E60398u);
    EXPECT_EQ(crc32({}), 0u);
    EXPECT_EQ(adler32({}), 1u);
    // Long input crosses the Adler-32 block boundary; continuing gives the same.
    Bytes data = noise(100000, 5);
    EXPECT_EQ(adler32(data), ::adler32(1, data.data(), static_cast<uInt>(data.size())));
    EXPECT_EQ(crc32(data), ::crc32(0, data.data(), static_cast<uInt>(data.size())));
    std::span<const uint8_t> all(data);
    // The second argument is the checksum so far, which lets data be summed in pieces.
    EXPECT_EQ(crc32(all.subspan(777), crc32(all.first(777))), crc32(all));
    EXPECT_EQ(adler32(all.subspan(60000), adler32(all.first(60000))), adler32(all));
    // Bytes of 255 make the sums of Adler-32 grow fastest, so a reduction that comes too late
    // would overflow here first.
    Bytes ones(20000, 0xFF);
    EXPECT_EQ(adler32(ones), ::adler32(1, ones.data(), static_cast<uInt>(ones.size())));
}

TEST(Deflate, GivesExactlyTheStreamOfTheGreedyHashChainRules) {
    Bytes rows(2000 * 3 + 40000, 0);
    for (size_t i = 2000; i < rows.size(); i += 1954) rows[i] = 2;  // filtered rows: type bytes between zeros
    Bytes text = dialogLike(200, 60);
    Bytes mixed = noise(5000, 12);
    mixed.insert(mixed.end(), 3000, 7);
    mixed.insert(mixed.end(), mixed.begin(), mixed.begin() + 4000);
    // The inputs run from nothing, through three bytes, the shortest possible match, to 70000
    // bytes of noise, which pass through the 32768 slots of the tables more than twice.
    for (const Bytes& input : {Bytes{}, Bytes{5, 5, 5}, Bytes(1000, 9), rows, text, mixed, noise(70000, 13)})
        EXPECT_EQ(zlibCompress(input), referenceZlib(input)) << input.size();
}

TEST(Deflate, StreamsOfEveryMatchLengthAndDistanceDecode) {
    // Runs of each length 3..300 at growing distances exercise every length
    // and distance code with its extra bits.
    Bytes data;
    std::mt19937 random(11);
    for (int length = 3; length <= 300; ++length) {
        Bytes piece(length);
        for (auto& v : piece) v = uint8_t(random());
        data.insert(data.end(), piece.begin(), piece.end());
        // With this filler the second copy begins at eight times the length behind the first, from
        // 24 bytes for length 3 to 2400 for length 300. Pieces longer than 258 need more than one
        // match.
        for (int i = 0; i < length * 7; ++i) data.push_back(uint8_t(random()));
        data.insert(data.end(), piece.begin(), piece.end());
    }
    // The first three inputs are too short for a match. Unlike the comparison with referenceZlib,
    // this test accepts any stream that decodes to the input.
    for (const Bytes& input : {Bytes{}, Bytes{42}, Bytes{1, 2}, Bytes(70000, 'a'), data}) {
        std::string z = zlibCompress(input);
        EXPECT_TRUE(inflateAll(z, input.size()) == input) << input.size();
    }
}

}  // namespace
}  // namespace velk

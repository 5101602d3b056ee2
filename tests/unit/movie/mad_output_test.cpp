// The decoder's pictures pinned down: hashes of every plane of every picture
// of the demo game's movies and of generated streams full of coefficients,
// escapes, high quantisers, predicted blocks and bad codes, recorded with the
// plain decoder. Any change of a single pixel, of an error text or of which
// picture stays the reference changes a hash.
#include "engine/movie/mad_decoder.h"
#include "engine/movie/movie_file.h"

#include "movie/mad_reference.h"
#include "support/temp_folder.h"
#include "tools/gamegen/demo_movies.h"
#include "tools/gamegen/mad_encoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace velk {
namespace {

using gamegen::MadBitWriter;
using gamegen::madChunk;
using Bytes = std::vector<std::uint8_t>;

// FNV-1a, 64 bits.
struct Hash {
    std::uint64_t value = 0xCBF29CE484222325ull;
    void add(const std::uint8_t* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) value = (value ^ data[i]) * 0x100000001B3ull;
    }
    void add(const std::vector<std::uint8_t>& bytes) { add(bytes.data(), bytes.size()); }
    void add(const std::string& text) { add(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()); }
    void add(std::uint32_t v) {
        const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                       static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
        add(bytes, 4);
    }
};

// Decodes `chunk`, adds the picture or the error's text to `hash`, and
// returns it as text.
template <class Decoder>
std::string decodeInto(Decoder& decoder, const Bytes& chunk, Hash& hash) {
    try {
        const MadFrame& frame = decoder.decode(chunk.data(), chunk.size());
        hash.add(static_cast<std::uint32_t>(frame.width));
        hash.add(static_cast<std::uint32_t>(frame.height));
        std::string text = std::to_string(frame.width) + "x" + std::to_string(frame.height) + ":";
        for (const std::vector<std::uint8_t>* plane : {&frame.y, &frame.cb, &frame.cr}) {
            hash.add(*plane);
            text.append(plane->begin(), plane->end());
        }
        return text;
    } catch (const std::exception& e) {
        hash.add(std::string("error ") + e.what());
        return e.what();
    }
}

// The picture or the error text of one chunk.
template <class Decoder>
std::string outcome(Decoder& decoder, const Bytes& chunk) {
    Hash unused;
    return decodeInto(decoder, chunk, unused);
}

std::string hex(std::uint64_t value) {
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// A small generator of numbers, the same on every platform.
struct Random {
    std::uint32_t state;
    std::uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
    int between(int low, int high) { return low + below(high - low + 1); }
};

// An intra block with up to `density` coefficients: table codes of every
// run, escapes with levels up to +-511 (or every level the escape can carry,
// -512 and 0 included) and runs that end anywhere up to 63.
void randomBlock(MadBitWriter& bits, Random& random, int density, bool everyEscapeLevel) {
    bits.dc(random.between(-128, 127));
    int position = 0;
    const int count = random.below(density + 1);
    for (int i = 0; i < count; ++i) {
        const int run = random.below(4) == 0 ? random.below(32) : random.below(3);
        if (position + run + 1 > 63) break;
        position += run + 1;
        const int kind = random.below(8);
        int level = kind == 0 ? random.between(-511, 511) : kind == 1 ? random.between(-40, 40) : random.between(-3, 3);
        if (level == 0) level = 1;
        if (kind == 2)
            bits.escape(run, everyEscapeLevel ? random.between(-512, 511) : level);
        else
            bits.coefficient(run, level);
    }
    bits.endOfBlock();
}

// A picture of `type`: intra blocks everywhere for 'k'; for 'm' and 'e' a mix
// of all-predicted, all-intra and mapped macroblocks with vectors and
// offsets over the whole code range, some pointing outside the plane.
Bytes randomFrame(Random& random, char type, int width, int height, std::uint8_t quantiser, int density,
                  bool everyEscapeLevel) {
    MadBitWriter bits;
    for (int row = 0; row < height / 16; ++row)
        for (int column = 0; column < width / 16; ++column) {
            unsigned map = 0;
            if (type != 'k') {
                const int kind = random.below(3);
                map = kind == 0 ? 63 : kind == 1 ? 0 : static_cast<unsigned>(random.below(64));
                bits.interHeader(map, random.between(-16, 16), random.between(-16, 16));
            }
            for (int k = 0; k < 6; ++k) {
                if (map >> k & 1)
                    bits.motion(random.between(-16, 16));
                else
                    randomBlock(bits, random, density, everyEscapeLevel);
            }
        }
    return madChunk(type, 33, width, height, quantiser, bits.finish());
}

// A run of generated pictures from `seed`: key and predicted pictures of
// two sizes and many quantisers, one cut short, then noise after good
// headers (bad codes, overlong blocks, or pictures of whatever the bits say).
std::vector<Bytes> generatedStream(std::uint32_t seed, bool everyEscapeLevel = false) {
    Random random{seed};
    std::vector<Bytes> chunks;
    const std::uint8_t quantisers[] = {1, 2, 4, 9, 31, 64, 200, 255};
    for (int picture = 0; picture < 12; ++picture) {
        const char type = picture % 4 == 0 ? 'k' : picture % 4 == 3 ? 'e' : 'm';
        const int width = picture < 8 ? 96 : 160;
        const int height = picture < 8 ? 64 : 48;
        const std::uint8_t quantiser = quantisers[random.below(8)];
        const int density = picture % 2 == 0 ? 63 : 12;
        chunks.push_back(randomFrame(random, type, width, height, quantiser, density, everyEscapeLevel));
        if (picture == 6) chunks.back().resize(kMadHeaderSize + (chunks.back().size() - kMadHeaderSize) / 3);
    }
    for (int trial = 0; trial < 24; ++trial) {
        Bytes chunk = madChunk("kme"[trial % 3], 33, 48, 32, static_cast<std::uint8_t>(random.next()), {});
        const int length = random.between(0, 600);
        for (int i = 0; i < length; ++i) chunk.push_back(static_cast<std::uint8_t>(random.next() >> 7));
        chunks.push_back(std::move(chunk));
    }
    return chunks;
}

std::uint64_t generatedStreamHash(std::uint32_t seed) {
    Hash hash;
    MadDecoder decoder;
    const std::vector<Bytes> chunks = generatedStream(seed);
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        hash.add(static_cast<std::uint32_t>(i < 12 ? i : 100 + (i - 12)));
        decodeInto(decoder, chunks[i], hash);
    }
    return hash.value;
}

TEST(MadOutput, GeneratedStreamsDecodeAsRecorded) {
    const struct {
        std::uint32_t seed;
        const char* hash;
    } cases[] = {
        {1, "543deae773b5d4a5"},
        {77, "b898037d865a7300"},
        {20261214, "5b101f8a970a3d8d"},
    };
    for (const auto& c : cases) EXPECT_EQ(hex(generatedStreamHash(c.seed)), c.hash) << "seed " << c.seed;
}

TEST(MadOutput, DemoMoviesDecodeAsRecorded) {
    test::TempFolder folder;
    gamegen::writeDemoMovies(folder.path());
    const struct {
        const char* name;
        const char* fileHash;     // the movie as the generator writes it
        const char* pictureHash;  // every picture decoded in order
    } cases[] = {
        {"logo_eng", "f5610c43e8a7f143", "92d2e89a5adc8002"},
        {"thx_logo", "c47a9bfa26c49879", "192c54affb4400b8"},
        {"e3_title", "ac222bdcae1fa8d0", "86a050609028a204"},
        {"test_flat", "7ddba00bb7857d86", "c138e4274c23c49f"},
        {"test_size", "82746238692306d1", "1c2a3c0db3c7549f"},
        {"test_broken", "57db59609f8578f7", "57bee0b17109c303"},
    };
    for (const auto& c : cases) {
        std::ifstream in(folder.file(std::string("Movies/") + c.name + ".mad"), std::ios::binary);
        ASSERT_TRUE(in) << c.name;
        Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        Hash file;
        file.add(bytes);
        Hash pictures;
        Movie movie;
        try {
            movie = indexMovie(bytes);
        } catch (const std::exception& e) {
            pictures.add(std::string("index error ") + e.what());
        }
        MadDecoder decoder;
        test::ReferenceMadDecoder reference;
        for (std::size_t i = 0; i < movie.frames.size(); ++i) {
            const auto first = movie.bytes.begin() + movie.frames[i].offset;
            const Bytes chunk(first, first + movie.frames[i].size);
            const std::string picture = decodeInto(decoder, chunk, pictures);
            ASSERT_TRUE(picture == outcome(reference, chunk)) << c.name << " picture " << i;
        }
        pictures.add(static_cast<std::uint32_t>(movie.frames.size()));
        // Hashes of pictures only hold for the movie they were recorded from:
        // when the generator writes another one, its pictures are checked
        // against the plain decoder alone until they are recorded again.
        if (hex(file.value) != c.fileHash) {
            std::cout << c.name << ": the generator writes another movie (" << hex(file.value)
                      << "), picture hash " << hex(pictures.value) << "\n";
            continue;
        }
        EXPECT_EQ(hex(pictures.value), c.pictureHash) << c.name << " (" << movie.frames.size() << " pictures)";
    }
}

// Every picture and every error of many generated streams, the same from the
// decoder as from the format written plainly.
TEST(MadOutput, GeneratedStreamsDecodeAsThePlainDecoderDoes) {
    for (std::uint32_t seed = 1000; seed < 1040; ++seed) {
        MadDecoder decoder;
        test::ReferenceMadDecoder reference;
        const std::vector<Bytes> chunks = generatedStream(seed, true);
        for (std::size_t i = 0; i < chunks.size(); ++i)
            ASSERT_TRUE(outcome(decoder, chunks[i]) == outcome(reference, chunks[i]))
                << "seed " << seed << " chunk " << i;
    }
}

}  // namespace
}  // namespace velk

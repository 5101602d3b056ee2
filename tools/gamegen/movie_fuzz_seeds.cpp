// velk-movie-fuzz-seeds <corpus folder>: small MAD frame runs and movie files
// for the fuzzers, written into <corpus folder>/mad-decoder/ and
// <corpus folder>/movie-index/.
#include "tools/gamegen/demo_movies.h"
#include "tools/gamegen/seed_tool.h"

#include <cmath>
#include <filesystem>

namespace {

using namespace velk::gamegen;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Only red depends on shift, so it slides sideways between frames while the green rows and blue
// diagonals stay put: red at x with shift 2 equals red at x + 2 with shift 0. The masks wrap each
// ramp within its byte.
YuvPicture pattern(int width, int height, int shift) {
    std::vector<std::uint32_t> rgb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rgb.push_back(static_cast<std::uint32_t>(((x + shift) * 9 & 0xFF) << 16 | (y * 7 & 0xFF) << 8 |
                                                     ((x + y) % 5 == 0 ? 200 : 40)));
    return yuvFromRgb(width, height, rgb);
}

// A key frame, a predicted one, one that is not kept and a size change.
Bytes pictures(bool withSound) {
    MadEncoderSettings settings;
    settings.quantiser = 2;
    MovieBuilder movie(settings);
    movie.key(pattern(32, 32, 0));
    movie.predicted(pattern(32, 32, 2));
    movie.predicted(pattern(32, 32, 4), 'e');
    // The size changes on a key frame because that is coded without a reference picture.
    movie.key(pattern(16, 16, 0));
    if (withSound) {
        MovieSoundTrack track;
        // The peak of 3000 fits 16 bits, and one wave lasts about 31 samples.
        for (int i = 0; i < 600; ++i) track.samples.push_back(static_cast<std::int16_t>(3000 * std::sin(i * 0.2)));
        movie.sound(track);
    }
    return movie.finish();
}

// Six blocks make the one macroblock of a 16 x 16 picture, with DC values from -60 to 40 in steps
// of 20.
Bytes escapes() {
    MadBitWriter bits;
    for (int k = 0; k < 6; ++k) {
        bits.dc(k * 20 - 60);
        // -512 is the lowest level the escape form takes. The runs 0, 3 and 40 put the three
        // values at positions 1, 5 and 46, inside the block's 64.
        bits.escape(0, -512);
        bits.coefficient(3, 2);
        bits.coefficient(40, 1);
        bits.endOfBlock();
    }
    return madChunk('k', 33, 16, 16, 200, bits.finish());
}

void writeSeeds(const fs::path& root) {
    const fs::path decoder = root / "mad-decoder", index = root / "movie-index";
    saveSeed(decoder, "pictures.bin", pictures(false));
    saveSeed(decoder, "flat.bin", flatMovie(16, 16, 90, 100, 150, 3, 33));
    saveSeed(decoder, "escapes.bin", escapes());
    saveSeed(index, "pictures-and-sound.mad", pictures(true));
    saveSeed(index, "flat.mad", flatMovie(16, 32, 90, 100, 150, 2, 100));
    // Here the sound header's bytes simply go in front of a finished flat movie, with no sound
    // track given to the movie itself.
    Bytes stereo = movieSoundHeader(11025, 2);
    const Bytes flat = flatMovie(16, 16, 60, 128, 128, 1, 40);
    stereo.insert(stereo.end(), flat.begin(), flat.end());
    saveSeed(index, "sound-header-only.mad", stereo);
}

}  // namespace

int main(int argc, char** argv) { return runSeedTool(argc, argv, "velk-movie-fuzz-seeds", writeSeeds); }

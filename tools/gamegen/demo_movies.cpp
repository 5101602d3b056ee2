/*
 * Encodes pictures and sound into movie files and draws the demo's movies in code. A MovieBuilder
 * collects encoded picture chunks with their start times, and finish() weaves the sound blocks
 * between them. The animated movies go through animate(), which hands a fresh Canvas to a drawing
 * function for each picture, converts it to YUV and passes it to the builder. A key picture has to
 * come before the first predicted one, because prediction works from the last decoded reference.
 * writeDemoMovies saves the results and also assembles the small test movies.
 */
#include "tools/gamegen/demo_movies.h"

#include "engine/movie/mad_decoder.h"
#include "tools/gamegen/game_folder.h"
#include "tools/gamegen/pixel_font.h"
#include "tools/gamegen/procedural_textures.h"
#include "tools/gamegen/sample_bank_writer.h"
#include "tools/gamegen/stream_bank_writer.h"
#include "tools/gamegen/xa_encoder.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

namespace velk::gamegen {

// The builder's own copy of the player's side: the decoder that reads back each picture chunk and
// the last picture later ones may be predicted from.
struct MovieBuilder::State {
    MadDecoder decoder;
    YuvPicture reference;
};

MovieBuilder::MovieBuilder(MadEncoderSettings settings) : settings_(settings), state_(std::make_unique<State>()) {}
// Defined here because unique_ptr needs the complete State to destroy it, and the header only
// declares that type.
MovieBuilder::~MovieBuilder() = default;

void MovieBuilder::key(const YuvPicture& picture) {
    // raw() stamps the chunk with the current time, so time_ may move on only afterwards: at 100
    // ms a picture the first chunk starts at 0 and the second at 0.1.
    raw(encodeKeyFrame(picture, settings_));
    const std::vector<std::uint8_t>& chunk = chunks_.back();
    const MadFrame& frame = state_->decoder.decode(chunk.data(), chunk.size());
    // The reference is the decoded picture, not the one passed in. Predicting from the original
    // would let the coding loss of each picture add up in the player.
    state_->reference = {frame.width, frame.height, frame.y, frame.cb, frame.cr};
    time_ += settings_.frameDuration / 1000.0;
}

void MovieBuilder::predicted(const YuvPicture& picture, char type) {
    // Needs an earlier key(), since until then the reference holds no decoded picture. The picture
    // should have the reference's size; a change of size goes through key().
    raw(encodePredictedFrame(picture, state_->reference, settings_, type));
    const std::vector<std::uint8_t>& chunk = chunks_.back();
    const MadFrame& frame = state_->decoder.decode(chunk.data(), chunk.size());
    // An 'e' picture is decoded but not kept, so the picture after it is still predicted from the
    // reference before it.
    if (type != 'e') state_->reference = {frame.width, frame.height, frame.y, frame.cb, frame.cr};
    time_ += settings_.frameDuration / 1000.0;
}

void MovieBuilder::raw(const std::vector<std::uint8_t>& chunk) {
    // Neither decodes the chunk nor advances time_, so a chunk added from outside shares its start
    // time with the picture that follows.
    chunks_.push_back(chunk);
    chunkTimes_.push_back(time_);
}

std::vector<std::uint8_t> movieSoundHeader(std::uint32_t rate, int channels, std::uint8_t codec) {
    PtFields fields;
    fields.sampleRate = rate;
    fields.channels = static_cast<std::uint8_t>(channels);
    fields.codec = codec;
    return streamChunk("SCHl", ptHeaderBytes(fields));
}

std::vector<std::uint8_t> MovieBuilder::finish() const {
    std::vector<std::uint8_t> out;
    const auto append = [&](const std::vector<std::uint8_t>& chunk) { out.insert(out.end(), chunk.begin(), chunk.end()); };
    // At least one channel, so that the division below cannot be by zero. Samples that do not fill
    // a whole frame at the end of the track are left out.
    const std::size_t channels = static_cast<std::size_t>(std::max(sound_.channels, 1));
    const std::uint32_t frames = static_cast<std::uint32_t>(sound_.samples.size() / channels);
    // One encoder state per channel, kept outside the lambda because each block continues from
    // where the previous one ended. Being local, the states start afresh on each call of finish(),
    // which leaves the builder unchanged.
    std::vector<XaEncoderState> states(channels);
    std::uint32_t soundDone = 0;
    // Sound blocks of a quarter second go in ahead of the pictures they play under.
    const auto soundUpTo = [&](double seconds) {
        // Rounded down to a multiple of 28 frames: 22050 / 4 is 5512, which gives 5488. The
        // minimum of 28 stops a very low rate from giving a block of 0, with which the loop below
        // would not end.
        const std::uint32_t block = std::max<std::uint32_t>(28, sound_.rate / 4 / 28 * 28);
        // Whole blocks are written until the target is reached or passed. With a target of 0.5 s
        // at 22050, or 11025 frames, two blocks give 10976, so a third follows and 16464 frames
        // are out.
        while (soundDone < frames && soundDone < seconds * sound_.rate) {
            const std::uint32_t n = std::min(block, frames - soundDone);
            std::vector<std::vector<std::uint8_t>> data(channels);
            for (std::size_t c = 0; c < channels; ++c) {
                std::vector<std::int16_t> channel(n);
                // Picks one channel out of the interleaved samples, as each channel is encoded by
                // itself.
                for (std::uint32_t i = 0; i < n; ++i) channel[i] = sound_.samples[(soundDone + i) * channels + c];
                data[c] = encodeXa(channel, states[c]);
            }
            append(scdlChunk(n, data));
            soundDone += n;
        }
    };
    // The header precedes the sound blocks. Without samples no sound chunk is written at all.
    if (frames > 0) append(movieSoundHeader(sound_.rate, sound_.channels));
    for (std::size_t i = 0; i < chunks_.size(); ++i) {
        // Sound runs half a second ahead of the picture about to be written, so the player has it
        // in hand before it is due.
        if (frames > 0) soundUpTo(chunkTimes_[i] + 0.5);
        append(chunks_[i]);
    }
    // A time far beyond the track flushes what is left; the check against `frames` ends the loop.
    // This covers a track that outlasts the pictures.
    if (frames > 0) soundUpTo(1e9);
    return out;
}

std::vector<std::uint8_t> flatMovie(int width, int height, std::uint8_t y, std::uint8_t cb, std::uint8_t cr, int count,
                                    std::uint16_t frameDuration) {
    MadEncoderSettings settings;
    settings.frameDuration = frameDuration;
    MovieBuilder movie(settings);
    const YuvPicture picture = flatPicture(width, height, y, cb, cr);
    // A count of 0 gives an empty result.
    for (int i = 0; i < count; ++i) {
        if (i == 0)
            movie.key(picture);
        else
            movie.predicted(picture);
    }
    return movie.finish();
}

namespace {

constexpr int kWidth = 320, kHeight = 240;

struct Canvas {
    int width = kWidth, height = kHeight;
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(static_cast<std::size_t>(kWidth * kHeight), 0);

    // Pixels outside the canvas are dropped here, so rect, disc and text may be given shapes that
    // hang over an edge or lie wholly outside.
    void set(int x, int y, std::uint32_t rgb) {
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<std::size_t>(y * width + x)] = rgb;
    }
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    void rect(int x0, int y0, int w, int h, std::uint32_t rgb) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) set(x, y, rgb);
    }
    void disc(int cx, int cy, int r, std::uint32_t rgb) {
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) set(x, y, rgb);
    }
    YuvPicture yuv() const { return yuvFromRgb(width, height, pixels); }
};

std::uint32_t rgb(double r, double g, double b) {
    // Clamping lets callers go past 1 for highlights. scaled(0xE04030, 1.4) would take red to 314,
    // which stops at 255, while green becomes 90 and blue 67: 0xFF5A43.
    const auto c = [](double v) { return static_cast<std::uint32_t>(std::clamp(std::lround(v * 255), 0L, 255L)); };
    return c(r) << 16 | c(g) << 8 | c(b);
}

std::uint32_t scaled(std::uint32_t colour, double f) {
    return rgb((colour >> 16 & 0xFF) / 255.0 * f, (colour >> 8 & 0xFF) / 255.0 * f, (colour & 0xFF) / 255.0 * f);
}

const PixelGlyph* glyphOf(char c) {
    for (const PixelGlyph& glyph : pixelFont())
        if (glyph.code == static_cast<char16_t>(c)) return &glyph;
    // No glyph for this character; text() then leaves its cell blank and still moves on by one
    // cell.
    return nullptr;
}

// Text in the pixel font, each font pixel a square of `scale`; `colour`
// gives the colour of a lit pixel at (x, y).
template <class Colour>
void text(Canvas& canvas, std::string_view line, int x0, int y0, int scale, Colour colour) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        const PixelGlyph* glyph = glyphOf(line[i]);
        if (!glyph) continue;
        // Each cell is one font column wider than the glyph, which makes the gap between letters.
        const int gx = x0 + static_cast<int>(i) * (kPixelGlyphColumns + 1) * scale;
        for (int row = 0; row < kPixelGlyphRows; ++row)
            for (int column = 0; column < kPixelGlyphColumns; ++column)
                if (glyph->lit(column, row))
                    for (int y = 0; y < scale; ++y)
                        for (int x = 0; x < scale; ++x) {
                            // The colour function receives canvas coordinates, not glyph ones, so
                            // a gradient or shine can run across the whole word.
                            const int px = gx + column * scale + x, py = y0 + row * scale + y;
                            canvas.set(px, py, colour(px, py));
                        }
    }
}

int textWidth(std::string_view line, int scale) {
    // The gap after the last letter is taken off again so that centred text sits in the middle. An
    // empty line would give -scale.
    return static_cast<int>(line.size()) * (kPixelGlyphColumns + 1) * scale - scale;
}

// A square picture of a texture pattern, as 0xRRGGBB.
struct Tile {
    int size;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const {
        // Wraps in both directions. The second remainder is needed because % keeps the sign in
        // C++: with size 64, x = -1 gives -1, then 63.
        return pixels[static_cast<std::size_t>(((y % size + size) % size) * size + (x % size + size) % size)];
    }
};

Tile tileOf(Pattern pattern, int size) {
    const std::vector<std::uint8_t> bgra = patternPixels(pattern, static_cast<std::uint32_t>(size),
                                                         static_cast<std::uint32_t>(size), 1);
    Tile tile{size, std::vector<std::uint32_t>(static_cast<std::size_t>(size * size))};
    // Reorders blue, green, red, alpha bytes into 0xRRGGBB and drops alpha.
    for (std::size_t i = 0; i < tile.pixels.size(); ++i)
        tile.pixels[i] = static_cast<std::uint32_t>(bgra[4 * i + 2]) << 16 |
                         static_cast<std::uint32_t>(bgra[4 * i + 1]) << 8 | bgra[4 * i];
    return tile;
}

// Key frames every second, predicted pictures between them, every third of
// them one that is not kept as the reference.
template <class Draw>
std::vector<std::uint8_t> animate(int count, Draw draw, const MovieSoundTrack* track = nullptr) {
    MadEncoderSettings settings;
    settings.quantiser = 3;
    settings.searchRange = 4;
    MovieBuilder movie(settings);
    // The builder copies the track, so the pointer has to stay valid only up to this call.
    if (track) movie.sound(*track);
    for (int i = 0; i < count; ++i) {
        // Each picture starts black; what `draw` leaves unpainted stays so.
        Canvas canvas;
        draw(canvas, i);
        if (i % 30 == 0)
            movie.key(canvas.yuv());
        else
            movie.predicted(canvas.yuv(), i % 3 == 2 ? 'e' : 'm');
    }
    return movie.finish();
}

// The title in warm colours fading in over a dark gradient, a shine passing
// over it and a line growing under it.
std::vector<std::uint8_t> logoMovie() {
    constexpr std::string_view kTitle = "KALDORA";
    constexpr int kScale = 6;
    const int x0 = (kWidth - textWidth(kTitle, kScale)) / 2, y0 = 70;
    return animate(60, [&](Canvas& c, int i) {
        const double fade = std::min(1.0, i / 15.0);
        for (int y = 0; y < kHeight; ++y) c.rect(0, y, kWidth, 1, scaled(rgb(0.05, 0.07, 0.16 + 0.2 * y / kHeight), fade));
        // The shine's centre moves 8 pixels a picture and reaches the title's left edge at picture
        // 15, when the fade is complete. Its light falls to nothing 24 pixels to either side.
        const double shine = (i - 15) * 8.0;
        text(c, kTitle, x0, y0, kScale, [&](int x, int y) {
            const double t = static_cast<double>(y - y0) / (7 * kScale);
            const double glow = std::max(0.0, 1 - std::abs(x - x0 - shine) / 24.0);
            return scaled(rgb(1.0, 0.55 + 0.4 * t + 0.45 * glow, 0.1 + 0.8 * glow), fade);
        });
        // Half the line's length, growing by 5 pixels a picture on each side from picture 15 and
        // stopping at the title's width.
        const int half = std::clamp((i - 15) * 5, 0, textWidth(kTitle, kScale) / 2);
        c.rect(kWidth / 2 - half, y0 + 9 * kScale + 4, 2 * half, 2, scaled(0xE0E8FF, fade));
        if (i >= 40) text(c, "VELK", (kWidth - textWidth("VELK", 2)) / 2, y0 + 9 * kScale + 14, 2, [](int, int) {
            return 0xB0C0E0u;
        });
    });
}

// Coloured discs and boxes crossing a soft gradient at different speeds.
std::vector<std::uint8_t> shapesMovie() {
    struct Shape {
        int x, y, vx, vy, size;
        std::uint32_t colour;
        bool round;
    };
    const Shape shapes[] = {
        {20, 40, 4, 2, 22, 0xE04030, true},   {300, 60, -4, 0, 18, 0x30B0E0, false},
        {160, 200, 2, -2, 26, 0xF0C020, true}, {60, 180, 6, -2, 14, 0x40D060, false},
        {250, 120, -2, 2, 30, 0xA050E0, true},
    };
    Canvas background;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            background.set(x, y, rgb(0.15 + 0.25 * x / kWidth, 0.12 + 0.1 * y / kHeight, 0.3 - 0.15 * x / kWidth));
    return animate(60, [&](Canvas& c, int i) {
        // The gradient is the same in every picture, so it is computed once and copied.
        c = background;
        for (const Shape& s : shapes) {
            // Bounce inside the picture.
            const auto bounce = [](int p, int v, int i, int low, int high) {
                // A triangle wave: q runs over one period there and back, and its second half is
                // mirrored. The first disc starts at 20, under its lower limit of 22, so with span
                // 276 and period 552 the offset -2 wraps to 550 and mirrors to 2, giving x = 24.
                const int span = high - low, period = 2 * span;
                int q = ((p - low + v * i) % period + period) % period;
                return low + (q > span ? period - q : q);
            };
            const int x = bounce(s.x, s.vx, i, s.size, kWidth - s.size);
            const int y = bounce(s.y, s.vy, i, s.size, kHeight - s.size);
            if (s.round) {
                c.disc(x, y, s.size, s.colour);
                c.disc(x - s.size / 3, y - s.size / 3, s.size / 4, scaled(s.colour, 1.4));
            } else {
                c.rect(x - s.size, y - s.size, 2 * s.size, 2 * s.size, s.colour);
                c.rect(x - s.size + 4, y - s.size + 4, 2 * s.size - 8, 2 * s.size - 8, scaled(s.colour, 0.7));
            }
        }
    });
}

// A quiet engine hum under the city, so the sound track has something to carry.
MovieSoundTrack cityHum(double seconds) {
    MovieSoundTrack track;
    track.rate = 22050;
    const auto frames = static_cast<std::size_t>(seconds * track.rate);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / track.rate;
        const double v = 0.25 * std::sin(2 * std::numbers::pi * 82 * t) + 0.12 * std::sin(2 * std::numbers::pi * 164 * t) +
                         0.05 * std::sin(2 * std::numbers::pi * 330 * t + std::sin(t * 3));
        // The three amplitudes sum to 0.42, so the peak of about 5040 stays well inside 16 bits.
        // The last factor fades the hum in over a quarter of a second, which avoids a click at the
        // start.
        track.samples.push_back(static_cast<std::int16_t>(std::lround(v * 12000 * std::min(1.0, t * 4))));
    }
    return track;
}

// A street of the city passing by: the demo's sky, brick, glass and concrete
// on the houses, the road in front, cars driving, and the title at the end.
std::vector<std::uint8_t> cityMovie() {
    const Tile sky = tileOf(Pattern::sky, 128), brick = tileOf(Pattern::brick, 64), glass = tileOf(Pattern::glass, 64),
               concrete = tileOf(Pattern::concrete, 64), asphalt = tileOf(Pattern::asphalt, 64);
    struct House {
        int x, width, top;
        const Tile* facade;
    };
    std::vector<House> houses;
    const Tile* facades[] = {&brick, &glass, &concrete, &glass, &brick};
    // Houses reach past x = 620. The view moves 148 pixels by the last picture and so needs them
    // up to 468.
    for (int x = -40, k = 0; x < kWidth + 300; ++k) {
        const int width = 56 + (k * 37) % 48;
        houses.push_back({x, width, 40 + (k * 53) % 90, facades[k % 5]});
        x += width + 6;
    }
    struct Car {
        int x, lane, speed;
        std::uint32_t colour;
    };
    const Car cars[] = {{-60, 0, 6, 0x2050D0}, {200, 1, -2, 0xD03030}, {40, 0, 4, 0xE0E0E0}, {330, 1, -4, 0xF0B020}};
    const MovieSoundTrack hum = cityHum(2.5);
    return animate(75, [&](Canvas& c, int i) {
        const int pan = 2 * i;
        // The sky moves at half the speed of the houses, which makes it look far away.
        for (int y = 0; y < 180; ++y)
            for (int x = 0; x < kWidth; ++x) c.set(x, y, sky.at(x + pan / 2, y));
        for (const House& h : houses) {
            const int left = h.x - pan;
            for (int y = h.top; y < 180; ++y)
                for (int x = std::max(left, 0); x < std::min(left + h.width, kWidth); ++x)
                    c.set(x, y, h.facade->at(x + pan, y));
            c.rect(left, h.top, h.width, 3, 0x303030);
        }
        for (int y = 180; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) c.set(x, y, asphalt.at(x + pan, y));
        c.rect(0, 180, kWidth, 3, 0xB0B0A8);
        // Starts at or left of the edge, between -38 and 0, so a dash leaves the picture
        // gradually. At picture 5 the pan is 10 and the first dash begins at -10.
        for (int x = -pan % 40; x < kWidth; x += 40) c.rect(x, 208, 20, 2, 0xE8E8E0);
        for (const Car& car : cars) {
            // The view itself moves 2 pixels a picture, so a car of speed 6 gains 4 on screen and
            // one of -2 loses 4. The far lane's wheels end at row 205 and the near lane's roofs
            // begin at 206, so the lanes do not overlap.
            const int x = car.x + (car.speed - 2) * i, y = car.lane == 0 ? 214 : 188;
            c.rect(x, y, 44, 12, car.colour);
            c.rect(x + 10, y - 8, 22, 8, scaled(car.colour, 0.8));
            c.rect(x + 13, y - 6, 16, 5, 0x9CC8E8);
            c.disc(x + 9, y + 12, 5, 0x181818);
            c.disc(x + 35, y + 12, 5, 0x181818);
        }
        if (i >= 45) {
            // The title appears at once in dark grey and warms to its full colour by picture 60.
            const double fade = std::min(1.0, (i - 45) / 15.0);
            text(c, "KALDORA", (kWidth - textWidth("KALDORA", 4)) / 2, 20, 4, [&](int x, int y) {
                return rgb(0.2 + 0.8 * fade, 0.2 + 0.6 * fade + 0.002 * (y % 20), 0.2 + 0.1 * fade + 0.001 * x);
            });
        }
    }, &hum);
}

void save(const std::filesystem::path& root, std::string_view name, const std::vector<std::uint8_t>& bytes) {
    writeGameFile(root, std::string("Movies\\") + std::string(name) + ".mad",
                  {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

}  // namespace

void writeDemoMovies(const std::filesystem::path& root) {
    save(root, "logo_eng", logoMovie());
    save(root, "thx_logo", shapesMovie());
    save(root, "e3_title", cityMovie());

    // One colour, 64 x 48, ten pictures of 0.1 s.
    save(root, "test_flat", flatMovie(64, 48, kFlatMovieY, kFlatMovieCb, kFlatMovieCr, 10, 100));

    // A second key frame of another size: grey at 64 x 48, then the flat
    // colour at 128 x 96.
    {
        MadEncoderSettings settings;
        settings.frameDuration = 100;
        MovieBuilder movie(settings);
        movie.key(flatPicture(64, 48, 128, 128, 128));
        movie.predicted(flatPicture(64, 48, 128, 128, 128));
        // The new size needs a key picture, which also replaces the reference, so the seven
        // predicted ones after it match in size. With the two grey pictures that makes ten.
        movie.key(flatPicture(128, 96, kFlatMovieY, kFlatMovieCb, kFlatMovieCr));
        for (int i = 0; i < 7; ++i) movie.predicted(flatPicture(128, 96, kFlatMovieY, kFlatMovieCb, kFlatMovieCr));
        save(root, "test_size", movie.finish());
    }

    // A good first picture, then one whose first block holds no valid code.
    {
        std::vector<std::uint8_t> bytes = flatMovie(64, 48, 128, 128, 128, 1, 100);
        MadBitWriter bits;
        bits.dc(0);
        bits.put(0, 16);
        const std::vector<std::uint8_t> broken = madChunk('k', 100, 64, 48, 4, bits.finish());
        // Added to the finished bytes, outside the builder, so its decoder does not have to read
        // them. The file holds one good picture and three broken ones.
        for (int i = 0; i < 3; ++i) bytes.insert(bytes.end(), broken.begin(), broken.end());
        save(root, "test_broken", bytes);
    }
}

}  // namespace velk::gamegen

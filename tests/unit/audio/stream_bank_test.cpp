/*
 * Builds stream banks in memory, writes them to a temporary file and reads them back through the
 * scanner, the decoder and the looping source. Opening a bank does not judge its contents: the
 * scan runs when a stream is asked for and goes only as far as that stream, so damage shows up at
 * the first request that reaches it. A StreamDecoder then takes the bank's bytes and one stream's
 * description, refuses what it cannot decode and hands out interleaved frames. StreamSource puts
 * looping on top of that. The hand-made chunks near the end reach error paths that a well-formed
 * bank never enters.
 */
#include "engine/audio/pcm_source.h"
#include "engine/audio/stream_bank.h"
#include "support/error_text.h"
#include "support/temp_folder.h"
#include "tools/gamegen/stream_bank_writer.h"
#include "tools/gamegen/xa_encoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace velk::audio {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Interleaved sines, where channel c runs at c + 1 times the base step. The channels therefore
// differ, and a decoder that swaps them is caught. The peak of 8000 stays well inside 16 bits.
std::vector<std::int16_t> tone(int frames, int channels, double step) {
    std::vector<std::int16_t> out;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out.push_back(static_cast<std::int16_t>(8000.0 * std::sin(i * step * (c + 1))));
    return out;
}

class StreamFile {
public:
    explicit StreamFile(const Bytes& bytes) {
        folder_.write("bank.ast", std::string(bytes.begin(), bytes.end()));
        // `bank` is declared before `folder_` and so is initialised first. It has to be filled
        // here in the body, once the folder exists and the file is written.
        bank = openStreamBank(path());
    }
    std::string path() const { return folder_.file("bank.ast"); }
    std::shared_ptr<StreamBank> bank;

private:
    test::TempFolder folder_;
};

// read() counts frames, while the buffer counts single values, hence the factor of channels() in
// the size and in the copy. A return of 0 frames ends the loop.
std::vector<std::int16_t> readAll(StreamDecoder& decoder, std::uint32_t chunk = 500) {
    std::vector<std::int16_t> out;
    std::vector<std::int16_t> buffer(std::size_t{chunk} * decoder.channels());
    while (const std::uint32_t got = decoder.read(buffer.data(), chunk))
        out.insert(out.end(), buffer.begin(), buffer.begin() + std::ptrdiff_t{got} * decoder.channels());
    return out;
}

TEST(StreamBank, FindsStreamsAndDecodesThemBlockByBlock) {
    const gamegen::StreamSound mono{22050, 1, tone(3000, 1, 0.03)};
    const gamegen::StreamSound stereo{11025, 2, tone(2500, 2, 0.02)};
    StreamFile file(gamegen::writeStreamBank({mono, stereo, mono}));
    const StreamInfo second = file.bank->stream(1);
    EXPECT_EQ(second.header.channels, 2);
    EXPECT_EQ(second.header.sampleRate, 11025u);
    EXPECT_EQ(second.header.sampleCount, 2500);
    // Three streams are in the file; asking for index 1 finds streams 0 and 1 and leaves the third
    // unread.
    EXPECT_EQ(file.bank->streamsFound(), 2u);  // scanned only as far as asked

    StreamDecoder decoder(file.bank->bytes(), second);
    // 333 is not a multiple of the 28 values in a coded block, so the chunk size does not line up
    // with the blocks. The later pass with 1000 must give the same samples.
    const auto decoded = readAll(decoder, 333);
    ASSERT_EQ(decoded.size(), stereo.samples.size());
    // The decoder matches the encoder's own view of the signal: channel by
    // channel, with the state carried across blocks.
    for (int c = 0; c < 2; ++c) {
        std::vector<std::int16_t> channel;
        for (std::size_t i = c; i < stereo.samples.size(); i += 2) channel.push_back(stereo.samples[i]);
        // Compression loses detail, so a difference of up to 200 is accepted, 2.5 % of the 8000
        // peak.
        for (std::size_t i = 0; i < channel.size(); ++i) EXPECT_NEAR(decoded[i * 2 + c], channel[i], 200) << i;
    }
    EXPECT_EQ(decoder.framesDelivered(), 2500u);
    // Rewinding has to reset the filter history as well as the position, or the second pass would
    // start from the end of the first and differ.
    decoder.rewind();
    EXPECT_EQ(readAll(decoder, 1000), decoded);
}

TEST(StreamBank, AskingBeyondTheLastStream) {
    const gamegen::StreamSound s{22050, 1, tone(100, 1, 0.1)};
    StreamFile file(gamegen::writeStreamBank({s, s, s}));
    try {
        file.bank->stream(5);
        FAIL() << "no error";
    } catch (const std::out_of_range& error) {
        // The message names the number of streams found (3) and the index asked for (5). An index
        // out of range is std::out_of_range, while damaged data is reported as a runtime error.
        EXPECT_EQ(std::string(error.what()), "Strombank " + file.path() + " hat nur 3 Ströme, verlangt 5");
    }
    // The failed request leaves the bank usable, and the streams already found can still be
    // fetched.
    EXPECT_EQ(file.bank->stream(2).header.sampleCount, 100);
}

TEST(StreamBank, TrailingZerosEndTheScan) {
    Bytes bytes = gamegen::writeStreamBank({{22050, 1, tone(100, 1, 0.1)}});
    // 37 zero bytes are enough to be taken for another chunk. They must count as the end of the
    // bank, so stream 1 is simply out of range and not a damaged header.
    bytes.resize(bytes.size() + 37, 0);
    StreamFile file(bytes);
    EXPECT_EQ(file.bank->stream(0).start, 0u);
    EXPECT_THROW(file.bank->stream(1), std::out_of_range);
}

TEST(StreamBank, LaterDamageDoesNotStopEarlierStreams) {
    Bytes bytes = gamegen::writeStreamBank({{22050, 1, tone(100, 1, 0.1)}});
    bytes.insert(bytes.end(), {'J', 'U', 'N', 'K', 1, 2, 3, 4});
    StreamFile file(bytes);
    EXPECT_NO_THROW(file.bank->stream(0));
    // The junk is 8 bytes long, so the reported offset is the file size minus 8, where the scan
    // expected the next header.
    EXPECT_EQ(test::runtimeErrorOf([&] { file.bank->stream(1); }),
              "Strombank: kein SCHl, " + file.path() + " bei " + std::to_string(bytes.size() - 8));
}

// A lone SCHl chunk with no data and no end marker; the tests add the chunks they need behind it.
Bytes header(std::uint8_t codec = 10, std::uint8_t channels = 1) {
    gamegen::PtFields f;
    f.codec = codec;
    f.channels = channels;
    f.sampleCount = 28;
    return gamegen::streamChunk("SCHl", gamegen::ptHeaderBytes(f));
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(StreamBank, ScanErrors) {
    const Bytes end = gamegen::streamChunk("SCEl", {});
    struct Case {
        const char* name;
        Bytes bytes;
        std::string message;  // after "Strombank: ", with PATH for the path
    };
    Bytes shortHeader = header();
    // Byte 4 is the first byte of the size field, right behind the four-letter tag. Changing it
    // breaks the size and leaves the tag readable, so the size check is the one that answers.
    shortHeader[4] = 11;
    Bytes badChunk = end;
    badChunk[4] = 7;
    // The offset tells which chunk is blamed. A wrong size or an unknown tag is reported at the
    // chunk itself, just behind the header, but a missing SCEl is reported at the start of its
    // stream, 0.
    const Case cases[] = {
        {"notSchl", join({gamegen::streamChunk("SCHX", {}), end}), "kein SCHl, PATH bei 0"},
        {"tooShort", Bytes{'S', 'C', 'H'}, "kein SCHl, PATH bei 0"},
        {"schlSize", join({shortHeader, end}), "SCHl-Größe falsch, PATH bei 0"},
        {"noEnd", header(), "Strom ohne SCEl, PATH bei 0"},
        {"chunkSize", join({header(), badChunk}), "Chunkgröße falsch, PATH bei " + std::to_string(header().size())},
        {"unknown", join({header(), gamegen::streamChunk("SCXl", {}), end}),
         "unbekannter Chunk, PATH bei " + std::to_string(header().size())},
    };
    for (const Case& c : cases) {
        StreamFile file(c.bytes);
        std::string expected = "Strombank: " + c.message;
        // The temporary path differs from run to run, so it is filled in only once the file
        // exists.
        expected.replace(expected.find("PATH"), 4, file.path());
        EXPECT_EQ(test::runtimeErrorOf([&] { file.bank->stream(0); }), expected) << c.name;
    }
}

// Both streams pass the scan, and the refusal comes from the decoder's constructor. No data chunk
// is needed to trigger it.
TEST(StreamBank, DecoderRefusesOtherCodecsAndTooManyChannels) {
    const Bytes end = gamegen::streamChunk("SCEl", {});
    StreamFile pcm(join({header(8), end}));
    EXPECT_EQ(test::runtimeErrorOf([&] { StreamDecoder d(pcm.bank->bytes(), pcm.bank->stream(0)); }),
              "Strom bei 0: Codec 8 wird nicht unterstützt (nur 10, OLMEK-XA)");
    StreamFile wide(join({header(10, 9), end}));
    EXPECT_EQ(test::runtimeErrorOf([&] { StreamDecoder d(wide.bank->bytes(), wide.bank->stream(0)); }),
              "Strom bei 0: 9 Kanäle");
}

// One channel, one compressed block: a 31-byte chunk holds at most
// 28 × (31 / 15 + 1) = 84 values per channel.
Bytes blockClaiming(std::uint32_t count) {
    // The chunk carries one block, which is 28 values, whatever count it claims.
    Bytes block(15, 0);
    block[0] = 0x00;
    return gamegen::scdlChunk(count, {block});
}

TEST(StreamBank, BlockSampleCountIsCheckedAgainstItsSize) {
    const Bytes end = gamegen::streamChunk("SCEl", {});
    ASSERT_EQ(blockClaiming(84).size(), 31u);
    std::vector<std::int16_t> out(200);
    {
        // 84 values claimed: more blocks than the chunk holds are read, so
        // the view's bound ends it, not the count check.
        StreamFile file(join({header(), blockClaiming(28), end}));
        StreamDecoder decoder(file.bank->bytes(), file.bank->stream(0));
        EXPECT_EQ(decoder.read(out.data(), 200), 28u);
        EXPECT_EQ(decoder.read(out.data(), 200), 0u);
    }
    // 31 / 15 is 2 in whole numbers, so the check allows 28 × 3 = 84 and this count passes it.
    // Decoding then runs out of bytes after the one real block. One value more, 85, is refused by
    // the check itself.
    StreamFile ok(join({header(), blockClaiming(84), end}));
    StreamDecoder fine(ok.bank->bytes(), ok.bank->stream(0));
    EXPECT_EQ(test::errorOf([&] { fine.read(out.data(), 200); }), "ByteView::read außerhalb des Bereichs");
    StreamFile bad(join({header(), blockClaiming(85), end}));
    StreamDecoder refused(bad.bank->bytes(), bad.bank->stream(0));
    EXPECT_EQ(test::runtimeErrorOf([&] { refused.read(out.data(), 200); }), "SCDl: Probenzahl passt nicht zur Blockgröße");
    // Bit 31 of the count is ignored; a count of 0 is skipped.
    StreamFile flagged(join({header(), blockClaiming(0x80000000u), blockClaiming(0x8000000Au), end}));
    StreamDecoder skip(flagged.bank->bytes(), flagged.bank->stream(0));
    // 0x80000000 without its top bit is 0 and is passed over; 0x8000000A is 10. The result is 10
    // although the header says 28.
    EXPECT_EQ(skip.read(out.data(), 200), 10u);
}

TEST(StreamSource, LoopsByRewindingAndOwnsItsDescription) {
    const gamegen::StreamSound s{22050, 1, tone(60, 1, 0.2)};
    StreamFile file(gamegen::writeStreamBank({s}));
    StreamSource looping(file.bank, 0, true);
    StreamSource once(file.bank, 0, false);
    // The buffers hold just the 60 frames of the stream although 100 are requested. A looping
    // source ends the call at the end of the stream and starts over in the next one, so no more
    // than 60 arrive at a time.
    std::vector<std::int16_t> first(60), again(60);
    EXPECT_EQ(looping.readFrames(first.data(), 100), 60u);
    EXPECT_EQ(looping.readFrames(again.data(), 100), 60u);
    EXPECT_EQ(first, again);
    EXPECT_EQ(once.readFrames(first.data(), 100), 60u);
    EXPECT_EQ(once.readFrames(first.data(), 100), 0u);
    EXPECT_EQ(looping.sampleRate(), 22050u);
    EXPECT_EQ(looping.channels(), 1);
    EXPECT_THROW(StreamSource(file.bank, 1, false), std::out_of_range);
    EXPECT_THROW(StreamSource(nullptr, 0, false), std::invalid_argument);
}

}  // namespace
}  // namespace velk::audio

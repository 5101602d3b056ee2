/*
 * Builds ABKC banks in memory with the gamegen writer and reads them back through SampleBank.
 * Errors are made in two ways: by changing a slot's header before writing, or by patching bytes of
 * the finished bank. They also surface at two points. Constructing the bank checks the file tag,
 * the size field, the BNKl chunk and a slot's data start, while decode() checks codec, channels,
 * sample count and loop. Tests of the second kind therefore build the bank outside the expectation
 * and wrap only decode().
 */
#include "engine/audio/sample_bank.h"
#include "support/error_text.h"
#include "support/temp_folder.h"
#include "tools/gamegen/sample_bank_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace velk::audio {
namespace {

using gamegen::BankSlot;
using Bytes = std::vector<std::uint8_t>;

// bank() passes the bytes in directly, so no file of this name is needed; the path shows up in the
// error texts.
const std::string kPath = "Sound\\TEST.abk";

SampleBank bank(const Bytes& bytes) { return SampleBank(kPath, bytes); }

// Starts at -5000 and changes with each sample, so shifted samples or swapped channels can't
// compare equal. With 200 samples the last value is 199 * 37 - 5000 = 2363, well inside 16 bits.
std::vector<std::int16_t> ramp(int count, int step = 37) {
    std::vector<std::int16_t> out(count);
    for (int i = 0; i < count; ++i) out[i] = static_cast<std::int16_t>(i * step - 5000);
    return out;
}

TEST(SampleBank, LoadsFromAFileAndDecodesPcmAndXa) {
    test::TempFolder folder;
    const auto stereo = ramp(200);
    // A gentle slope from 0 to 5980. XA is lossy, so these samples are compared within 64, while
    // the PCM slot must come back exactly.
    std::vector<std::int16_t> mono(300);
    for (int i = 0; i < 300; ++i) mono[i] = static_cast<std::int16_t>(i * 20);
    const Bytes bytes = gamegen::writeSampleBank({gamegen::pcmSlot(44100, 2, stereo), gamegen::xaSlot(22050, mono)});
    folder.write("bank.abk", std::string(bytes.begin(), bytes.end()));
    const SampleBank loaded = loadSampleBank(folder.file("bank.abk"));
    ASSERT_EQ(loaded.entries().size(), 2u);

    const PcmSound pcm = loaded.decode(*loaded.find(0));
    EXPECT_EQ(pcm.sampleRate, 44100);
    EXPECT_EQ(pcm.channels, 2);
    EXPECT_EQ(pcm.samples, stereo);
    // 200 interleaved samples in two channels are 100 frames.
    EXPECT_EQ(pcm.frameCount(), 100u);
    EXPECT_FALSE(pcm.hasLoop);

    const PcmSound xa = loaded.decode(*loaded.find(1));
    EXPECT_EQ(xa.sampleRate, 22050);
    ASSERT_EQ(xa.samples.size(), mono.size());
    for (std::size_t i = 0; i < mono.size(); ++i) EXPECT_NEAR(xa.samples[i], mono[i], 64) << i;
    EXPECT_EQ(loaded.find(2), nullptr);
}

TEST(SampleBank, EmptySlotsKeepTheirNumbers) {
    // The only sound is the first entry but keeps slot number 1. find() goes by the slot number,
    // not by the position in entries().
    const SampleBank b = bank(gamegen::writeSampleBank({std::nullopt, gamegen::pcmSlot(8000, 1, ramp(4)), std::nullopt}));
    ASSERT_EQ(b.entries().size(), 1u);
    EXPECT_EQ(b.entries()[0].slot, 1u);
    EXPECT_NE(b.find(1), nullptr);
    EXPECT_EQ(b.find(0), nullptr);
}

TEST(SampleBank, BankWithoutSoundsIsValid) {
    EXPECT_TRUE(bank(gamegen::writeSampleBank({})).entries().empty());
}

TEST(SampleBank, SlotWithoutSamplesDecodesEmpty) {
    for (BankSlot slot : {gamegen::pcmSlot(8000, 2, {}), gamegen::xaSlot(8000, {})}) {
        // The second slot puts sample data into the bank, so the empty result comes from the first
        // slot's own count of 0.
        const SampleBank b = bank(gamegen::writeSampleBank({slot, gamegen::pcmSlot(8000, 1, ramp(2))}));
        EXPECT_TRUE(b.decode(b.entries()[0]).samples.empty());
    }
}

TEST(SampleBank, LoopPoints) {
    const auto sound = ramp(100);
    // Returns the error text of decode(). The expectations inside run only when decoding succeeds;
    // for a refused loop the text is the whole result.
    const auto loopAt = [&](int start, int end) {
        const SampleBank b = bank(gamegen::writeSampleBank({gamegen::withLoop(gamegen::pcmSlot(8000, 1, sound), start, end)}));
        return test::runtimeErrorOf([&] {
            const PcmSound s = b.decode(b.entries()[0]);
            EXPECT_TRUE(s.hasLoop);
            EXPECT_EQ(s.loopStart, start);
            EXPECT_EQ(s.loopEnd, end);
        });
    };
    const std::string refused = "Schleife außerhalb der Probe in " + kPath + ", Platz 0";
    // Both loop points are inclusive: of 100 samples the last is 99, so an end of 99 passes and
    // 100 is refused. Start and end may be equal, but the end may not lie before the start.
    EXPECT_EQ(loopAt(10, 99), "(no runtime error)");
    EXPECT_EQ(loopAt(50, 50), "(no runtime error)");
    EXPECT_EQ(loopAt(10, 100), refused);
    EXPECT_EQ(loopAt(60, 59), refused);
    EXPECT_EQ(loopAt(-1, 10), refused);
}

// Works on its own copy, so the caller's good bank can be patched again for the next case.
Bytes withSizeField(Bytes bytes, std::uint32_t size) {
    std::memcpy(bytes.data() + 0x14, &size, 4);
    return bytes;
}

TEST(SampleBank, FileErrors) {
    const Bytes good = gamegen::writeSampleBank({gamegen::pcmSlot(8000, 1, ramp(4))});
    // Too short to reach the BNKl tag at 0x28, and without the file tag as well.
    EXPECT_EQ(test::runtimeErrorOf([] { bank(Bytes(39, 0)); }), "Keine ABKC-Datei: " + kPath);
    Bytes wrongTag = good;
    wrongTag[0] = 'X';
    EXPECT_EQ(test::runtimeErrorOf([&] { bank(wrongTag); }), "Keine ABKC-Datei: " + kPath);
    const auto size = static_cast<std::uint32_t>(good.size());
    // The size must match exactly; one byte off in either direction is refused.
    for (std::uint32_t wrong : {size - 1, size + 1})
        EXPECT_EQ(test::runtimeErrorOf([&] { bank(withSizeField(good, wrong)); }),
                  "ABKC: Dateigröße im Kopf (+0x14) passt nicht: " + kPath);
    Bytes noBnkl = good;
    noBnkl[0x28] = 'X';
    EXPECT_EQ(test::runtimeErrorOf([&] { bank(noBnkl); }), "ABKC: kein BNKl bei +0x20: " + kPath);
    Bytes bnklOutside = good;
    // An offset far past the end of the file. Cutting out that range fails in ByteView, so the
    // text is a range error without the path.
    const std::uint32_t huge = 0xFFFFFF00u;
    std::memcpy(bnklOutside.data() + 0x24, &huge, 4);
    EXPECT_EQ(test::errorOf([&] { bank(bnklOutside); }), "ByteView::sub außerhalb des Bereichs");
}

TEST(SampleBank, DataStartMustBeInsideTheChunk) {
    BankSlot slot = gamegen::pcmSlot(8000, 1, ramp(4));
    slot.header.dataStart = 100000;
    // The number in the message counts the empty slot before it, hence 1.
    EXPECT_EQ(test::runtimeErrorOf([&] { bank(gamegen::writeSampleBank({std::nullopt, slot})); }),
              "BNKl Platz 1: Datenbeginn (Tag 0x88) fehlt oder liegt außerhalb: " + kPath);
    // A negative start is refused with the same text and not taken for a large unsigned offset.
    slot.header.dataStart = -4;
    EXPECT_EQ(test::runtimeErrorOf([&] { bank(gamegen::writeSampleBank({slot})); }),
              "BNKl Platz 0: Datenbeginn (Tag 0x88) fehlt oder liegt außerhalb: " + kPath);
}

TEST(SampleBank, CodecErrors) {
    BankSlot stereoXa = gamegen::xaSlot(8000, ramp(56));
    stereoXa.header.channels = 2;
    // 56 samples are 28 frames in two channels, so the count fits the data and only the channel
    // number is at fault.
    stereoXa.header.sampleCount = 28;
    const SampleBank a = bank(gamegen::writeSampleBank({stereoXa}));
    EXPECT_EQ(test::runtimeErrorOf([&] { a.decode(a.entries()[0]); }), "OLMEK-XA mit 2 Kanälen in " + kPath);
    BankSlot other = gamegen::pcmSlot(8000, 1, ramp(4));
    other.header.codec = 4;
    // An unknown codec doesn't keep the bank from loading; only decoding that slot fails.
    const SampleBank b = bank(gamegen::writeSampleBank({other}));
    EXPECT_EQ(test::runtimeErrorOf([&] { b.decode(b.entries()[0]); }), "Codec 4 in Bank " + kPath + " nicht unterstützt");
}

// Counts that the data cannot hold end in an error before anything of
// their size is allocated (the sanitizer build would report a huge request).
TEST(SampleBank, CountsBeyondTheDataAreRefusedBeforeAllocating) {
    BankSlot pcm = gamegen::pcmSlot(8000, 2, ramp(8));
    // At two channels of 16 bits this count asks for 2147483647 * 4 = 8589934588 bytes, more than
    // 32 bits can hold, so a wrapped size must not pass the range check.
    pcm.header.sampleCount = 0x7FFFFFFF;
    const SampleBank a = bank(gamegen::writeSampleBank({pcm}));
    EXPECT_EQ(test::errorOf([&] { a.decode(a.entries()[0]); }), "ByteView::sub außerhalb des Bereichs");

    BankSlot xa = gamegen::xaSlot(8000, ramp(56));
    xa.header.sampleCount = 0x7FFFFFFF;
    const SampleBank b = bank(gamegen::writeSampleBank({xa}));
    EXPECT_EQ(test::runtimeErrorOf([&] { b.decode(b.entries()[0]); }),
              "OLMEK-XA-Daten zu kurz für 2147483647 Proben in " + kPath + ", Platz 0");

    // The same stereo slot with a negative count, which has its own message and must not turn into
    // a huge unsigned size.
    pcm.header.sampleCount = -3;
    const SampleBank c = bank(gamegen::writeSampleBank({pcm}));
    EXPECT_EQ(test::runtimeErrorOf([&] { c.decode(c.entries()[0]); }), "Negative Probenzahl in " + kPath + ", Platz 0");
}

}  // namespace
}  // namespace velk::audio

/*
 * Feeds voices with PCM frames either copied from a decoded sound or pulled from a stream decoder.
 * Both sources keep their own position between calls and share ownership of the data behind them.
 * Looping happens inside the read, so the caller just keeps asking for frames.
 */
#include "engine/audio/pcm_source.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace velk::audio {

SampleSource::SampleSource(std::shared_ptr<const PcmSound> sound, bool loop) : sound_(std::move(sound)), loop_(loop) {
    if (!sound_ || sound_->channels < 1) throw std::invalid_argument("SampleSource: leere Probe");
    const unsigned frames = sound_->frameCount();
    loopEnd_ = frames;
    if (sound_->hasLoop) {
        // Loop points from outside the bank readers are kept inside the sound too.
        const long long start = std::max(0, sound_->loopStart);
        // The inclusive end becomes exclusive, 99 turning into 100, in 64 bits so that the largest
        // int cannot overflow.
        const long long end = std::max(0LL, static_cast<long long>(sound_->loopEnd) + 1);
        loopStart_ = static_cast<unsigned>(std::min<long long>(start, frames));
        loopEnd_ = static_cast<unsigned>(std::min<long long>(end, frames));
    }
}

unsigned SampleSource::readFrames(std::int16_t* out, unsigned frames) {
    const unsigned c = static_cast<unsigned>(sound_->channels);
    unsigned done = 0;
    while (done < frames) {
        const unsigned end = loop_ ? loopEnd_ : sound_->frameCount();
        if (position_ >= end) {
            if (!loop_) break;
            position_ = loopStart_;
            // An empty range, such as 50 to 50, would copy zero frames forever; ending here
            // returns what is done so far.
            if (loopStart_ >= loopEnd_) break;
        }
        const unsigned take = std::min(end - position_, frames - done);
        std::memcpy(out + std::size_t{done} * c, sound_->samples.data() + std::size_t{position_} * c,
                    std::size_t{take} * c * sizeof(std::int16_t));
        done += take;
        position_ += take;
    }
    return done;
}

namespace {

StreamDecoder openDecoder(const std::shared_ptr<StreamBank>& bank, std::uint32_t stream) {
    if (!bank) throw std::invalid_argument("StreamSource ohne Strombank");
    return StreamDecoder(bank->bytes(), bank->stream(stream));
}

}  // namespace

// `bank_` is declared before `decoder_` and so is already set when `openDecoder` reads it.
StreamSource::StreamSource(std::shared_ptr<StreamBank> bank, std::uint32_t stream, bool loop)
    : bank_(std::move(bank)), decoder_(openDecoder(bank_, stream)), loop_(loop) {}

unsigned StreamSource::readFrames(std::int16_t* out, unsigned frames) {
    unsigned got = decoder_.read(out, frames);
    // The rewind waits for an empty read, so a looping stream may return a short block at its end.
    // A stream without samples is not rewound.
    if (got == 0 && loop_ && decoder_.info().header.sampleCount > 0) {
        decoder_.rewind();
        got = decoder_.read(out, frames);
    }
    return got;
}

}  // namespace velk::audio

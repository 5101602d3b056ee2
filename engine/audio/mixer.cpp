/*
 * Sums the playing voices into 16-bit stereo on a thread of its own. The thread wakes at
 * intervals, lets the feeder work out how much of the ring to refill, and mixes that many frames
 * through a callback. Other threads add or stop voices under lock_ and change gains through
 * atomics; the mixing thread reports back through a message queue with its own lock. A fatal
 * output error stops the device and ends the thread, but the mixer object stays usable.
 */
#include "engine/audio/mixer.h"

#include "common/log.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <system_error>

namespace velk::audio {
namespace {

// Saturates instead of wrapping, so an overloaded sum of 40000 becomes 32767 and not a large
// negative value.
std::int16_t clipped(float x) {
    if (x > 32767.0f) return 32767;
    if (x < -32768.0f) return -32768;
    return static_cast<std::int16_t>(x);
}

// Runs in the initializer list, before anything else is set up; the buffer length logged by the
// constructor divides by the rate.
unsigned checkedRate(unsigned rate) {
    if (rate == 0) throw std::invalid_argument("Mixer: Rate 0");
    return rate;
}

void checkGroup(int group) {
    if (group < 0 || group >= kVolumeGroups)
        throw std::invalid_argument("Stimme: Lautstärkegruppe " + std::to_string(group));
}

}  // namespace

Mixer::Mixer(unsigned rate, std::unique_ptr<AudioOutput> output) : rate_(checkedRate(rate)), output_(std::move(output)) {
    for (auto& gain : groupGain_) gain.store(1.0f, std::memory_order_relaxed);
    // Without an output there is no feeder and no thread, and the destructor allows for both being
    // absent.
    if (!output_) return;
    const std::uint32_t leadBytes = (rate_ * kLeadMilliseconds / 1000) * 4;
    feeder_ = std::make_unique<OutputFeeder>(*output_, leadBytes);
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        // The output may already be looping, and the destructor will not run after this throw, so
        // it is stopped here. The exception type is one the audio system catches.
        output_->stop();
        throw std::runtime_error("Ton: Faden nicht startbar");
    }
    logLine("Ton: DirectSound %u Hz 16 Bit Stereo, Puffer %u ms, Vorlauf %u ms", rate_,
            static_cast<unsigned>(std::uint64_t{output_->bufferBytes()} * 1000 / (std::uint64_t{rate_} * 4)),
            kLeadMilliseconds);
}

Mixer::~Mixer() {
    if (thread_.joinable()) {
        {
            // Setting the flag under wakeLock_ keeps the wake-up from being lost between the
            // thread's check of stopping_ and its going to sleep.
            std::lock_guard guard(wakeLock_);
            stopping_ = true;
        }
        wake_.notify_all();
        // The thread uses the output and the feeder, so it must be finished before either goes.
        // The feeder refers to the output and is therefore destroyed first.
        thread_.join();
    }
    if (output_) output_->stop();
    feeder_.reset();
    output_.reset();
    std::lock_guard guard(lock_);
    voices_.clear();
}

void Mixer::run() {
    output_->threadStarted();
    try {
        std::unique_lock wait(wakeLock_);
        // wait_for returns the predicate's value: false after a plain timeout, which runs one
        // step, and true once stopping_ is set, which ends the loop.
        while (!wake_.wait_for(wait, std::chrono::milliseconds(kWakeMilliseconds), [this] { return stopping_; })) {
            // Mixing runs without wakeLock_, so the destructor can set stopping_ meanwhile.
            wait.unlock();
            const std::uint32_t frames = feeder_->step([this](std::int16_t* out, std::uint32_t n) { mix(out, n); });
            framesWritten_.fetch_add(frames, std::memory_order_relaxed);
            wait.lock();
        }
    } catch (const std::exception& error) {
        // Every lock is released by now; the device must not loop the ring's
        // last contents for the rest of the run.
        output_->stop();
        post(std::string("Ton: Mischfaden beendet: ") + error.what());
    }
    threadEnded_.store(true, std::memory_order_release);
}

void Mixer::post(std::string text) {
    std::lock_guard guard(messageLock_);
    messages_.push_back(std::move(text));
}

std::vector<std::string> Mixer::takeMessages() {
    std::lock_guard guard(messageLock_);
    std::vector<std::string> taken;
    // Swapping empties the queue in one short step under the lock, so each message is handed out
    // once.
    taken.swap(messages_);
    return taken;
}

std::shared_ptr<Voice> Mixer::addVoice(std::unique_ptr<PcmSource> source, float volume, int group, float pitch) {
    checkGroup(group);
    auto voice = std::make_shared<Voice>(std::move(source), group);
    // Volume and pitch are set before the voice enters the list, so the mixing thread cannot play
    // it with default values.
    voice->setVolume(volume);
    voice->setPitch(pitch);
    std::lock_guard guard(lock_);
    voices_.push_back(voice);
    return voice;
}

void Mixer::stopAll() {
    std::lock_guard guard(lock_);
    // Stopped voices remain in the list; mix() erases them once they report finished, so
    // voiceCount() may still include them for a while.
    for (const auto& voice : voices_) voice->stop();
}

std::size_t Mixer::voiceCount() const {
    std::lock_guard guard(lock_);
    return voices_.size();
}

void Mixer::setMasterGain(float gain) {
    // A gain that is not finite is ignored and the previous one stays in force.
    if (std::isfinite(gain)) masterGain_.store(gain, std::memory_order_relaxed);
}

void Mixer::setGroupGain(int group, float gain) {
    checkGroup(group);
    if (std::isfinite(gain)) groupGain_[group].store(gain, std::memory_order_relaxed);
}

float Mixer::groupGain(int group) const {
    checkGroup(group);
    return groupGain_[group].load(std::memory_order_relaxed);
}

void Mixer::mix(std::int16_t* out, std::uint32_t frames) {
    std::lock_guard guard(lock_);
    accumulator_.assign(std::size_t{frames} * 2, 0.0f);
    float gains[kVolumeGroups];
    // Gains are read once per block, so a change made during mixing takes effect from the next
    // block.
    for (int g = 0; g < kVolumeGroups; ++g) gains[g] = groupGain_[g].load(std::memory_order_relaxed);
    const float master = masterGain_.load(std::memory_order_relaxed);
    for (const auto& voice : voices_) voice->mix(accumulator_.data(), frames, gains[voice->group()], rate_, voiceErrors_);
    // Erasing comes after mixing, so a voice that ends within this block still delivers its last
    // samples.
    std::erase_if(voices_, [](const std::shared_ptr<Voice>& voice) { return voice->finished(); });
    // The master gain acts on the sum before clipping: two voices at 20000 each clip at master
    // 1.0, but give 20000 at 0.5.
    for (std::size_t i = 0; i < accumulator_.size(); ++i) out[i] = clipped(accumulator_[i] * master);
    // post() takes messageLock_ while lock_ is held. takeMessages() takes only messageLock_, and
    // that order must be kept to avoid a deadlock.
    for (const std::string& error : voiceErrors_) post("Ton: Stimme beendet: " + error);
    voiceErrors_.clear();
}

}  // namespace velk::audio

#include "engine/audio/audio_system.h"

#include "common/log.h"

#include <algorithm>
#include <exception>

namespace velk::audio {

AudioSystem::AudioSystem() = default;

AudioSystem::AudioSystem(std::string gameFolder, bool silent, const OutputOpener& openOutput)
    : gameFolder_(std::move(gameFolder)) {
    if (silent) {
        logLine("Ton: abgeschaltet (-mute)");
        return;
    }
    try {
        if (!openOutput) throw std::runtime_error("keine Tonausgabe");
        mixer_ = std::make_unique<Mixer>(kOutputRate, openOutput(kOutputRate));
    } catch (const std::exception& error) {
        logLine("Ton aus: %s", error.what());
        mixer_.reset();
        return;
    }
    applyVolumes();
}

AudioSystem::~AudioSystem() {
    if (mixer_) mixer_->stopAll();
    mixer_.reset();
}

void AudioSystem::frame() {
    if (!mixer_) return;
    for (const std::string& message : mixer_->takeMessages()) logLine("%s", message.c_str());
}

void AudioSystem::setVolumes(const GameOptions& options) {
    // The options file and the groups name the volumes in different orders.
    const auto& v = options.volumes;
    volumes_[0] = static_cast<float>(v[0]) / 10.0f;  // volume_master
    volumes_[1] = static_cast<float>(v[2]) / 10.0f;  // volume_music
    volumes_[2] = static_cast<float>(v[3]) / 10.0f;  // volume_sfx
    volumes_[3] = static_cast<float>(v[4]) / 10.0f;  // volume_car
    volumes_[4] = static_cast<float>(v[1]) / 10.0f;  // volume_speech
    volumes_[5] = static_cast<float>(v[5]) / 10.0f;  // volume_tire
    for (std::size_t i = 1; i < volumes_.size(); ++i) volumes_[i] = std::clamp(volumes_[i], 0.0f, 1.0f);
    applyVolumes();
}

void AudioSystem::applyVolumes() {
    if (!mixer_) return;
    mixer_->setMasterGain(volumes_[0]);
    for (int group = 0; group < kVolumeGroups; ++group) {
        volumes_[group + 1] = std::clamp(volumes_[group + 1], 0.0f, 1.0f);
        mixer_->setGroupGain(group, volumes_[group + 1]);
    }
}

}  // namespace velk::audio

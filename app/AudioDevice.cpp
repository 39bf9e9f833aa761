#include "app/AudioDevice.h"

AudioDevice::AudioDevice(const engine::Engine& run, Opener open) : null_(run) {
#ifdef __EMSCRIPTEN__
    // The page has no threads to spare, and Web Audio opens at once (and plays after the first tap).
    opened_ = open();
    done_.store(true, std::memory_order_release);
#else
    thread_ = std::thread([this, open = std::move(open)] {
        opened_ = open();
        done_.store(true, std::memory_order_release);
    });
#endif
}

AudioDevice::~AudioDevice() {
    // A device still opening is waited for: its thread writes into this object.
    if (thread_.joinable()) thread_.join();
    voices_.clear();
}

bool AudioDevice::Poll() {
    if (settled_) return true;
    if (!done_.load(std::memory_order_acquire)) return false;
    if (thread_.joinable()) thread_.join();
    settled_ = true;
    device_ = std::move(opened_);
    if (!device_) return true;
    // One-shots keep their silent time on the null backend; loops would never end there.
    for (auto& [id, voice] : voices_) {
        if (!voice.loop) continue;
        bool carryOn = voice.on->IsPlaying(voice.inner);
        voice.on->Stop(voice.inner);
        voice.on = device_.get();
        voice.inner = carryOn ? device_->Play(voice.clip, voice.volume, true) : 0;
    }
    Forget();
    return true;
}

void AudioDevice::Forget() {
    std::erase_if(voices_, [](const auto& entry) {
        const Voice& v = entry.second;
        return v.inner == 0 || !v.on->IsPlaying(v.inner);
    });
}

engine::VoiceId AudioDevice::Play(const engine::AudioClipPtr& clip, float volume, bool loop) {
    if (!clip) return 0;
    // Ended voices are dropped here, so the table stays as small as what plays.
    Forget();
    engine::AudioBackend& backend = Current();
    engine::VoiceId inner = backend.Play(clip, volume, loop);
    if (inner == 0) return 0;
    voices_[++next_] = Voice{&backend, inner, clip, volume, loop};
    return next_;
}

void AudioDevice::Stop(engine::VoiceId voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    if (it->second.inner) it->second.on->Stop(it->second.inner);
    voices_.erase(it);
}

void AudioDevice::SetVolume(engine::VoiceId voice, float volume) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    it->second.volume = volume;
    if (it->second.inner) it->second.on->SetVolume(it->second.inner, volume);
}

bool AudioDevice::IsPlaying(engine::VoiceId voice) const {
    auto it = voices_.find(voice);
    return it != voices_.end() && it->second.inner != 0 && it->second.on->IsPlaying(it->second.inner);
}

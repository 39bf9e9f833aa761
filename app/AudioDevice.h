// AudioDevice: the run's audio backend while the sound device opens on a thread of its own.
//
// Opening a device can take a tenth of a second (longer with no sound card, where every driver is
// tried in turn), so the first frame must not wait for it. Until the device is there, voices play
// on the null backend, which keeps their time. Poll(), on the main thread once a frame, takes the
// device over when it has opened: looping voices that still play (music, ambience) start again on
// it, one-shots already under way finish silently. Voice ids stay the same across the handover.
// When no device opens, the null backend simply stays (the opener has logged why).
// Not here: the SDL_mixer backend itself (engine/audio/sdl).
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "engine/audio/Audio.h"

class AudioDevice : public engine::AudioBackend {
public:
    using Opener = std::function<std::unique_ptr<engine::AudioBackend>()>;
    // Starts open() on its own thread at once.
    AudioDevice(const engine::Engine& run, Opener open);
    ~AudioDevice() override;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Main thread: takes the device over once it has opened. True once the opening has ended,
    // with a device or without.
    bool Poll();
    // The device, once taken over; nullptr before that or when none opened.
    engine::AudioBackend* device() const { return device_.get(); }

    engine::VoiceId Play(const engine::AudioClipPtr& clip, float volume, bool loop) override;
    void Stop(engine::VoiceId voice) override;
    void SetVolume(engine::VoiceId voice, float volume) override;
    bool IsPlaying(engine::VoiceId voice) const override;
    const char* name() const override { return device_ ? device_->name() : "null (device opening)"; }

private:
    struct Voice {
        engine::AudioBackend* on;
        engine::VoiceId inner;
        engine::AudioClipPtr clip;
        float volume;
        bool loop;
    };
    engine::AudioBackend& Current() { return device_ ? *device_ : null_; }
    void Forget(); // drops voices that ended

    engine::NullAudioBackend null_;
    std::unique_ptr<engine::AudioBackend> device_;
    std::unique_ptr<engine::AudioBackend> opened_; // written by the thread before done_
    std::atomic<bool> done_{false};
    bool settled_ = false;
    std::thread thread_;
    std::map<engine::VoiceId, Voice> voices_;
    engine::VoiceId next_ = 0;
};

// Audio: the backend interface, the null backend, and the AudioSource component that plays clips.
//
// A backend plays voices (a clip at a volume, once or looping) and reports whether each still
// plays. The null backend plays nothing but keeps time: a voice "plays" for its clip's length
// in real seconds of the run, so code that waits for a sound to end behaves as it would with
// sound. A run without a backend service gets the null one. The SDL_mixer backend lives in
// engine/audio/sdl (only the desktop program links it). 3D voices are played at their volume
// without panning: the game only places its one-shot effects and wants them audible anywhere.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {

class Engine;

using VoiceId = uint64_t;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual VoiceId Play(const AudioClipPtr& clip, float volume, bool loop) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    virtual bool IsPlaying(VoiceId voice) const = 0;
    virtual const char* name() const = 0;
};

class NullAudioBackend : public AudioBackend {
public:
    explicit NullAudioBackend(const Engine& run) : run_(run) {}
    VoiceId Play(const AudioClipPtr& clip, float volume, bool loop) override;
    void Stop(VoiceId voice) override { voices_.erase(voice); }
    void SetVolume(VoiceId voice, float volume) override;
    bool IsPlaying(VoiceId voice) const override;
    const char* name() const override { return "null"; }
    size_t VoiceCount() const; // voices still playing
    float VolumeOf(VoiceId voice) const;

private:
    struct Voice {
        double start;
        float length;
        float volume;
        bool loop;
    };
    double Now() const;
    const Engine& run_;
    std::map<VoiceId, Voice> voices_;
    VoiceId next_ = 0;
};

// The run's backend, providing the null one when the host installed none.
AudioBackend& AudioOf(Engine& run);

// A player on a node: one clip, one voice at a time, plus one-shots that overlap.
class AudioSource : public Component {
public:
    AudioSource() : Component(false) {}
    AudioClipPtr clip;
    float volume = 1;
    bool loop = false;
    bool playOnAwake = false;
    float spatialBlend = 0; // 0 = 2D, 1 = 3D

    void Play();
    void Stop();
    void PlayOneShot(const AudioClipPtr& oneShot, float volumeScale = 1);
    bool isPlaying() const;
    void SetVolume(float v);

protected:
    void Awake() override;
    void OnDisable() override { Stop(); }
    void OnDestroy() override { Stop(); }

private:
    VoiceId voice_ = 0;
    std::vector<VoiceId> oneShots_;
};

} // namespace engine

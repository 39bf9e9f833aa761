// SdlAudioBackend: voices on SDL2_mixer channels (desktop and phones).
//
// Open() returns none after one warning line when there is no audio device (a CI machine, a
// desktop without sound); the run then keeps the null backend and stays silent. Clips are
// converted to the device format once, on first play. Voices beyond the channel count take the
// oldest channel that is not looping.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/Audio.h"

namespace engine {

class SdlAudioBackend : public AudioBackend {
public:
    static std::unique_ptr<SdlAudioBackend> Open(int channels = 32);
    ~SdlAudioBackend() override;
    VoiceId Play(const AudioClipPtr& clip, float volume, bool loop) override;
    void Stop(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    bool IsPlaying(VoiceId voice) const override;
    const char* name() const override { return "SDL_mixer"; }

private:
    SdlAudioBackend() = default;
    int ChannelOf(VoiceId voice) const;
    std::vector<VoiceId> channelVoice_;
    std::vector<bool> channelLoops_;
    VoiceId next_ = 0;
};

} // namespace engine

/*
 * Plays clips on SDL_mixer channels and tracks which voice each channel carries. Play stamps the
 * chosen channel with a fresh id and the other voice calls search for that id, so a voice whose
 * channel was taken over is simply no longer found. Both channel vectors are indexed by mixer
 * channel number.
 */
#include "engine/audio/sdl/SdlAudioBackend.h"

#include <algorithm>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/core/Log.h"

namespace engine {

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(int channels) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("no audio device (") + SDL_GetError() + "); the game runs silent");
        return nullptr;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        Log::Warning(std::string("no audio device (") + Mix_GetError() + "); the game runs silent");
        // Balances the successful init above, as no backend exists yet whose destructor would do
        // it.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    auto backend = std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend());
    // The mixer reports how many channels it really allocated, and the vectors must match that
    // count.
    int n = Mix_AllocateChannels(channels);
    backend->channelVoice_.assign(static_cast<size_t>(n), 0);
    backend->channelLoops_.assign(static_cast<size_t>(n), false);
    return backend;
}

SdlAudioBackend::~SdlAudioBackend() {
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

static Mix_Chunk* ChunkOf(const AudioClipPtr& clip) {
    if (!clip->backendData) {
        std::vector<uint8_t> wav = EncodeWav(*clip);
        // The 1 makes the mixer close the memory stream; the chunk holds its own converted
        // samples, so wav may go out of scope.
        Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
        if (!chunk) {
            Log::Error("sound \"" + clip->name + "\" cannot be played: " + Mix_GetError());
            return nullptr;
        }
        clip->backendData =
            std::shared_ptr<void>(chunk, [](void* c) { Mix_FreeChunk(static_cast<Mix_Chunk*>(c)); });
    }
    return static_cast<Mix_Chunk*>(clip->backendData.get());
}

VoiceId SdlAudioBackend::Play(const AudioClipPtr& clip, float volume, bool loop) {
    if (!clip) return 0;
    Mix_Chunk* chunk = ChunkOf(clip);
    if (!chunk) return 0;
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) {
        // Every channel busy: take the first one that is not a loop (the music keeps playing).
        for (size_t c = 0; c < channelLoops_.size() && channel < 0; ++c)
            if (!channelLoops_[c]) channel = Mix_PlayChannel(static_cast<int>(c), chunk, loop ? -1 : 0);
        if (channel < 0) return 0;
    }
    Mix_Volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    // Overwriting the id ends the previous voice's claim: its owner can then neither stop nor
    // change the new sound.
    channelVoice_[static_cast<size_t>(channel)] = ++next_;
    channelLoops_[static_cast<size_t>(channel)] = loop;
    return next_;
}

int SdlAudioBackend::ChannelOf(VoiceId voice) const {
    // Stopped and unused channels hold 0, so voice 0 must be excluded or it would match one.
    for (size_t c = 0; c < channelVoice_.size(); ++c)
        if (voice && channelVoice_[c] == voice) return static_cast<int>(c);
    return -1;
}

void SdlAudioBackend::Stop(VoiceId voice) {
    int c = ChannelOf(voice);
    if (c < 0) return;
    Mix_HaltChannel(c);
    channelVoice_[static_cast<size_t>(c)] = 0;
}

void SdlAudioBackend::SetVolume(VoiceId voice, float volume) {
    int c = ChannelOf(voice);
    if (c >= 0) Mix_Volume(c, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

bool SdlAudioBackend::IsPlaying(VoiceId voice) const {
    int c = ChannelOf(voice);
    // The id stays on a channel after its sound ends, so the mixer has to be asked as well.
    return c >= 0 && Mix_Playing(c) != 0;
}

} // namespace engine

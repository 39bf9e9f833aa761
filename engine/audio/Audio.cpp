/*
 * Simulates playing voices against the run's real-time clock when no sound backend is installed,
 * and lets a scene component drive whichever backend the run has. AudioSource looks the backend up
 * through AudioOf on use instead of holding a pointer, and keeps only voice ids: one for its main
 * clip and a list for overlapping one-shots.
 */
#include "engine/audio/Audio.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace engine {

double NullAudioBackend::Now() const {
    return const_cast<Engine&>(run_).time().realtimeSinceStartup;
}

VoiceId NullAudioBackend::Play(const AudioClipPtr& clip, float volume, bool loop) {
    if (!clip) return 0;
    // Ids start at 1 because the counter is raised first, which leaves 0 free to mean no voice.
    voices_[++next_] = {Now(), clip->length(), volume, loop};
    return next_;
}

void NullAudioBackend::SetVolume(VoiceId voice, float volume) {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.volume = volume;
}

bool NullAudioBackend::IsPlaying(VoiceId voice) const {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return false;
    // A 2-second clip started at 10.0 plays until the clock reaches 12.0; a loop lasts until it is
    // stopped.
    return it->second.loop || Now() - it->second.start < it->second.length;
}

size_t NullAudioBackend::VoiceCount() const {
    size_t n = 0;
    for (const auto& [id, v] : voices_)
        n += IsPlaying(id) ? 1 : 0;
    return n;
}

float NullAudioBackend::VolumeOf(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? 0.0f : it->second.volume;
}

AudioBackend& AudioOf(Engine& run) {
    if (AudioBackend* b = run.Find<AudioBackend>()) return *b;
    return run.Provide<AudioBackend>(std::make_unique<NullAudioBackend>(run));
}

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

void AudioSource::Play() {
    // Also silences the one-shots, and runs before the checks so that a source without a clip or
    // scene still falls silent.
    Stop();
    if (!clip || !scene()) return;
    voice_ = AudioOf(Engine::Current()).Play(clip, volume, loop);
}

void AudioSource::Stop() {
    Engine* run = Engine::TryCurrent();
    if (!run) return;
    AudioBackend& audio = AudioOf(*run);
    if (voice_) audio.Stop(voice_);
    for (VoiceId v : oneShots_)
        audio.Stop(v);
    voice_ = 0;
    oneShots_.clear();
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
    if (!oneShot) return;
    AudioBackend& audio = AudioOf(Engine::Current());
    // Finished one-shots are dropped here, so the list does not grow with each effect played.
    std::erase_if(oneShots_, [&](VoiceId v) { return !audio.IsPlaying(v); });
    oneShots_.push_back(audio.Play(oneShot, volume * volumeScale, false));
}

bool AudioSource::isPlaying() const {
    Engine* run = Engine::TryCurrent();
    if (!run) return false;
    AudioBackend& audio = AudioOf(*run);
    if (voice_ && audio.IsPlaying(voice_)) return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(), [&](VoiceId v) { return audio.IsPlaying(v); });
}

void AudioSource::SetVolume(float v) {
    volume = v;
    if (voice_) AudioOf(Engine::Current()).SetVolume(voice_, v);
}

} // namespace engine

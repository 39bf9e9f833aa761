// SoundManager: the background music and the short effects of the whole app.
//
// Two channels: one looping music player on the child "[_BGM]", and a growing pool of effect
// players under "[_SOUND]". "UI_SoundOff" (1 = effects muted) and "UI_BGM" (1 = music off) in the
// preferences switch them; muting effects never cuts a sound already playing, and music off keeps
// the track so that turning it on starts it again from the top. The same effect starts at most
// once per frame. Clips are the files under "Sounds/", loaded at start and by name on demand.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/ComponentSingleton.h"
#include "engine/audio/Audio.h"
#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "hub/HubSlot.h"
#include "sound/SoundSource.h"

enum class PlayMode { Immediate = 0, FrameStep = 1, LateFrameStep = 2 };

struct SoundPlayInfo {
    std::string soundName;
    engine::AudioClipPtr clip;
    bool is3D = false;
    engine::Vec3 position;
    float volume = 1;
    PlayMode playMode = PlayMode::Immediate;
};

class SoundManager : public ComponentSingleton<SoundManager> {
public:
    std::map<std::string, engine::AudioClipPtr, std::less<>> m_AudioClipsDic;
    engine::AudioSource* m_BGM = nullptr;
    engine::Node* m_SoundRoot = nullptr;
    SoundSource m_SoundSource;
    std::vector<SoundPlayInfo> m_SoundPlayList;
    PlayMode m_PlayMode = PlayMode::Immediate;
    bool m_IsBGMOn = true;
    bool m_IsSoundOn = true;
    bool soundOff = false;
    HubSlot<bool> onBGMEnableChanged;
    HubSlot<bool> onSoundEnableChanged;

    // settings
    bool ISBGMON() const { return m_IsBGMOn; }
    void SetISBGMON(bool on) { m_IsBGMOn = on; }
    void CloseSound();
    void OpenSound();
    void DisableBGM();
    void EnableBGM();
    void DisableSound();
    void EnableSound();

    // music
    bool PlayBGM(std::string_view name, float volume = 1);
    bool PlayBGM(const engine::AudioClipPtr& clip, float volume = 1);
    void StopBGM(bool clearCurrentClip = false);
    void SetBGMVolume(float volume);
    bool IsBGMPlaying() const;
    bool IsBGMPlayingWith(std::string_view name) const;
    bool IsBGMPlayingWith(const engine::AudioClipPtr& clip) const;
    bool PlayBGMFadeIn(std::string_view name, float fadeInTime, float volume = 1,
                       std::function<void()> onFinish = {});
    bool PlayBGMFadeIn(const engine::AudioClipPtr& clip, float fadeInTime, float volume = 1,
                       std::function<void()> onFinish = {});
    void StopBGMFadeOut(float fadeOutTime, std::function<void()> onFinish = {});
    void CrossFadeBGM(std::string_view name, float fadeOutTime, float fadeInTime, float volume = 1);
    void CrossFadeBGM(const engine::AudioClipPtr& clip, float fadeOutTime, float fadeInTime,
                      float volume = 1);

    // effects
    bool PlaySound2D(std::string_view name, float volume = 1);
    bool PlaySound2D(const engine::AudioClipPtr& clip, float volume = 1);
    bool PlaySound3D(std::string_view name, engine::Vec3 position, float volume = 1);
    bool PlaySound3D(const engine::AudioClipPtr& clip, engine::Vec3 position, float volume = 1);
    void StopSound(std::string_view name);
    void StopSound(const engine::AudioClipPtr& clip);
    void StopAllSound();
    bool IsSoundPlaying(std::string_view name) const;

    engine::AudioClipPtr GetAudioClip(std::string_view name);

protected:
    void OnInit() override;
    void Update() override;
    void LateUpdate() override;

private:
    bool Request(const engine::AudioClipPtr& clip, bool is3D, engine::Vec3 position, float volume);
    void PlayRequest(const SoundPlayInfo& info);
    void FlushRequests();
    void LoadSounds();
    void StopFade();
    engine::Routine FadeIn(engine::AudioClipPtr clip, float time, float volume,
                           std::function<void()> onFinish);
    engine::Routine FadeOut(float time, std::function<void()> onFinish);
    engine::Routine CrossFade(engine::AudioClipPtr clip, float tOut, float tIn, float volume);
    engine::RoutineHandle fade_;
};

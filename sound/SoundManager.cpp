/*
 * Turns sound names into decoded clips and plays them as music or effects. Clips are cached by
 * name, so a file is decoded on first use or at start and then shared. Music calls all work on the
 * single m_BGM player, and fades run as one routine held in fade_. Effects pass through Request(),
 * which drops repeats, and PlayRequest(), which borrows a pool player; m_PlayMode decides whether
 * that happens at once, in Update() or in LateUpdate(). OnInit() must run first, since it creates
 * the players and restores the saved switches.
 */
#include "sound/SoundManager.h"

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/res/Resources.h"
#include "sound/SoundDefine.h"

namespace {

constexpr const char* kSoundOffKey = "UI_SoundOff";
constexpr const char* kMusicOffKey = "UI_BGM";

engine::Prefs* PrefsOfRun() {
    return engine::Engine::Current().Find<engine::Prefs>();
}

// A missing key and a missing Prefs service both give 0, which OnInit() reads as "not switched
// off", so sound and music start on.
int StoredInt(const char* key) {
    engine::Prefs* p = PrefsOfRun();
    return p ? p->GetInt(key, 0) : 0;
}

void Store(const char* key, int value) {
    if (engine::Prefs* p = PrefsOfRun()) p->SetInt(key, value);
}

// Reuses a child that already exists, so a node prepared with these children does not get
// duplicates.
engine::Node* ChildNamed(engine::Node* parent, const char* name) {
    if (engine::Node* n = parent->Find(name)) return n;
    return parent->scene()->CreateNode(name, parent);
}

} // namespace

void SoundManager::OnInit() {
    engine::Node* bgmNode = ChildNamed(node(), "[_BGM]");
    m_BGM = bgmNode->GetComponent<engine::AudioSource>();
    if (!m_BGM) m_BGM = bgmNode->AddComponent<engine::AudioSource>();
    m_BGM->playOnAwake = false;
    m_BGM->spatialBlend = 0;
    m_SoundRoot = ChildNamed(node(), "[_SOUND]");
    // Three players are made up front; the 0 means no upper limit, so the pool grows when more
    // effects overlap.
    m_SoundSource.Init(m_SoundRoot, 3, 0);
    LoadSounds();
    node()->SetDontDestroyOnLoad(true);
    soundOff = StoredInt(kSoundOffKey) == 1;
    // Both keys store 1 for off, but this member means on, hence the comparison with 0 where
    // soundOff compares with 1.
    m_IsBGMOn = StoredInt(kMusicOffKey) == 0;
}

void SoundManager::LoadSounds() {
    auto* res = engine::Engine::Current().Find<engine::Resources>();
    if (!res) return;
    for (std::string_view folder : SoundDefine::soundsPaths) {
        std::string dir(folder);
        // The folder is listed without its slash: "Sounds/" becomes "Sounds".
        if (!dir.empty() && dir.back() == '/') dir.pop_back();
        if (!std::filesystem::is_directory(res->root() / dir))
            continue; // a build without sounds stays silent
        for (const std::string& path : res->List(dir)) {
            // Keeps what follows the last slash, so "Sounds/note" gives "note". With no slash,
            // npos + 1 wraps to 0 and the whole path is kept.
            std::string name = path.substr(path.rfind('/') + 1);
            // The first clip with a name wins; a later one is reported and skipped before its
            // bytes are read.
            if (m_AudioClipsDic.count(name)) {
                engine::Log::Warning(fmt::format(
                    "SoundManager.LoadSounds() : clip is Exist in m_AudioClipsDic, clip.name = {0}", name));
                continue;
            }
            auto bytes = res->LoadBytes(path);
            if (!bytes) continue;
            std::string error;
            // A file that fails to decode is logged and left out, and the loop goes on with the
            // rest.
            if (auto clip = engine::DecodeWav(*bytes, name, &error))
                m_AudioClipsDic[name] = clip;
            else
                engine::Log::Error("sound \"" + path + "\" is not a playable WAV file: " + error);
        }
    }
}

// Looks in the cache first, then tries the first sound folder and caches a successful decode.
// Failures are not cached, so a later call tries again. The result may be null, which the play
// methods accept by returning false.
engine::AudioClipPtr SoundManager::GetAudioClip(std::string_view name) {
    if (name.empty()) return nullptr;
    if (auto it = m_AudioClipsDic.find(name); it != m_AudioClipsDic.end()) {
        if (it->second) return it->second;
        // A null entry is removed so that the name can be loaded afresh below.
        m_AudioClipsDic.erase(it);
    }
    auto* res = engine::Engine::Current().Find<engine::Resources>();
    if (!res) return nullptr;
    std::string path = std::string(SoundDefine::soundsPaths[0]) + std::string(name);
    if (!res->ResolvePath(path)) return nullptr; // an unknown name plays nothing, quietly
    auto bytes = res->LoadBytes(path);
    if (!bytes) return nullptr;
    auto clip = engine::DecodeWav(*bytes, std::string(name));
    if (clip) m_AudioClipsDic[std::string(name)] = clip;
    return clip;
}

// --- settings ---

void SoundManager::CloseSound() {
    Store(kSoundOffKey, 1);
    soundOff = true;
}

void SoundManager::OpenSound() {
    Store(kSoundOffKey, 0);
    soundOff = false;
}

void SoundManager::DisableBGM() {
    Store(kMusicOffKey, 1);
    // Stop() leaves the clip on the player, which is what lets EnableBGM() play it again.
    if (m_BGM) m_BGM->Stop();
    onBGMEnableChanged.Raise(false);
}

void SoundManager::EnableBGM() {
    Store(kMusicOffKey, 0);
    if (m_BGM && m_BGM->clip) m_BGM->Play();
    onBGMEnableChanged.Raise(true);
}

void SoundManager::DisableSound() {
    // Repeated calls return early, so listeners hear only real changes.
    if (!m_IsSoundOn) return;
    m_IsSoundOn = false;
    StopAllSound();
    onSoundEnableChanged.Raise(false);
}

void SoundManager::EnableSound() {
    if (m_IsSoundOn) return;
    m_IsSoundOn = true;
    onSoundEnableChanged.Raise(true);
}

// --- music ---

bool SoundManager::PlayBGM(std::string_view name, float volume) {
    return PlayBGM(GetAudioClip(name), volume);
}

// Puts the clip on the player even when music is off, so true means the track was accepted, not
// that it can be heard.
bool SoundManager::PlayBGM(const engine::AudioClipPtr& clip, float volume) {
    if (!clip || !m_BGM) return false;
    m_BGM->Stop();
    m_BGM->clip = clip;
    m_BGM->volume = volume;
    m_BGM->loop = true;
    m_BGM->spatialBlend = 0;
    if (m_IsBGMOn) m_BGM->Play();
    return true;
}

void SoundManager::StopBGM(bool clearCurrentClip) {
    if (!m_BGM) return;
    m_BGM->Stop();
    if (clearCurrentClip) m_BGM->clip = nullptr;
}

void SoundManager::SetBGMVolume(float volume) {
    if (m_BGM) m_BGM->SetVolume(volume);
}

bool SoundManager::IsBGMPlaying() const {
    return m_BGM && m_BGM->isPlaying();
}

bool SoundManager::IsBGMPlayingWith(std::string_view name) const {
    // The order matters: IsBGMPlaying() proves m_BGM is not null before it is used.
    return IsBGMPlaying() && m_BGM->clip && m_BGM->clip->name == name;
}

bool SoundManager::IsBGMPlayingWith(const engine::AudioClipPtr& clip) const {
    return IsBGMPlaying() && clip && m_BGM->clip == clip;
}

// One handle covers every kind of fade. The old routine must stop before a new one starts, or both
// would write the music volume each frame.
void SoundManager::StopFade() {
    if (fade_) StopRoutine(fade_);
    fade_ = {};
}

bool SoundManager::PlayBGMFadeIn(std::string_view name, float t, float volume,
                                 std::function<void()> onFinish) {
    return PlayBGMFadeIn(GetAudioClip(name), t, volume, std::move(onFinish));
}

bool SoundManager::PlayBGMFadeIn(const engine::AudioClipPtr& clip, float t, float volume,
                                 std::function<void()> onFinish) {
    // Checked before StopFade(), so a request with no clip leaves a running fade alone.
    if (!clip || !m_BGM) return false;
    StopFade();
    fade_ = StartRoutine(FadeIn(clip, t, volume, std::move(onFinish)));
    return true;
}

// The clip is taken by value because the routine outlives the call that started it; a reference
// could dangle after the first wait.
engine::Routine SoundManager::FadeIn(engine::AudioClipPtr clip, float t, float volume,
                                     std::function<void()> onFinish) {
    m_BGM->Stop();
    m_BGM->clip = clip;
    m_BGM->volume = 0;
    m_BGM->loop = true;
    m_BGM->spatialBlend = 0;
    if (m_IsBGMOn) m_BGM->Play();
    // p runs from 0 to 1 over t seconds. With t = 0.5 the speed is 2, so a frame of 0.1 s adds
    // 0.2; at volume 0.8 the first step sets 0.16. The floor of 0.0001 avoids dividing by zero
    // when t is 0.
    float speed = 1.0f / std::max(0.0001f, t), p = 0;
    while (p < 1) {
        co_await engine::NextFrame{};
        p = std::min(1.0f, p + speed * engine::Engine::Current().time().deltaTime);
        m_BGM->SetVolume(engine::Lerp(0, volume, p));
    }
    if (onFinish) onFinish();
}

void SoundManager::StopBGMFadeOut(float t, std::function<void()> onFinish) {
    if (!m_BGM) return;
    StopFade();
    // With nothing playing there is nothing to fade, so onFinish runs inside this call instead of
    // on a later frame.
    if (!m_BGM->isPlaying()) {
        if (onFinish) onFinish();
        return;
    }
    fade_ = StartRoutine(FadeOut(t, std::move(onFinish)));
}

engine::Routine SoundManager::FadeOut(float t, std::function<void()> onFinish) {
    // Starts from the current volume, so a fade-out that interrupts a fade-in does not jump: from
    // 0.8, p = 0.25 gives 0.6.
    float from = m_BGM->volume, speed = 1.0f / std::max(0.0001f, t), p = 0;
    while (p < 1) {
        co_await engine::NextFrame{};
        p = std::min(1.0f, p + speed * engine::Engine::Current().time().deltaTime);
        m_BGM->SetVolume(engine::Lerp(from, 0, p));
    }
    m_BGM->Stop();
    if (onFinish) onFinish();
}

void SoundManager::CrossFadeBGM(std::string_view name, float tOut, float tIn, float volume) {
    CrossFadeBGM(GetAudioClip(name), tOut, tIn, volume);
}

void SoundManager::CrossFadeBGM(const engine::AudioClipPtr& clip, float tOut, float tIn, float volume) {
    // A clip that is already playing is left as it is, so asking again does not restart the track.
    if (!clip || !m_BGM || IsBGMPlayingWith(clip)) return;
    StopFade();
    fade_ = StartRoutine(CrossFade(clip, tOut, tIn, volume));
}

engine::Routine SoundManager::CrossFade(engine::AudioClipPtr clip, float tOut, float tIn, float volume) {
    // Waits for the old track to reach silence before the new one starts, because both use the
    // same player. The total time is therefore tOut + tIn, or just tIn when nothing was playing.
    if (m_BGM->isPlaying()) co_await FadeOut(tOut, nullptr);
    co_await FadeIn(clip, tIn, volume, nullptr);
}

// --- effects ---

bool SoundManager::PlaySound2D(std::string_view name, float volume) {
    if (soundOff) return false;
    return Request(GetAudioClip(name), false, {}, volume);
}

bool SoundManager::PlaySound2D(const engine::AudioClipPtr& clip, float volume) {
    if (soundOff) return false;
    return Request(clip, false, {}, volume);
}

bool SoundManager::PlaySound3D(std::string_view name, engine::Vec3 position, float volume) {
    return Request(GetAudioClip(name), true, position, volume);
}

bool SoundManager::PlaySound3D(const engine::AudioClipPtr& clip, engine::Vec3 position, float volume) {
    return Request(clip, true, position, volume);
}

// Returns true for a repeat as well, since that sound is already due this frame. The repeat's own
// position and volume are dropped: two "button" requests at volumes 1 and 0.5 give one sound at 1.
bool SoundManager::Request(const engine::AudioClipPtr& clip, bool is3D, engine::Vec3 position, float volume) {
    if (!clip) return false;
    for (const SoundPlayInfo& queued : m_SoundPlayList)
        if (queued.clip == clip || queued.soundName == clip->name) return true;
    m_SoundPlayList.push_back({clip->name, clip, is3D, position, volume, m_PlayMode});
    // The entry stays in the list after playing; it is the record that blocks repeats until
    // LateUpdate() clears it.
    if (m_PlayMode == PlayMode::Immediate) PlayRequest(m_SoundPlayList.back());
    return true;
}

void SoundManager::PlayRequest(const SoundPlayInfo& info) {
    if (!m_IsSoundOn) return;
    AudioSourceInfo* player = m_SoundSource.Take();
    if (!player) return;
    // The pool's own note of the clip, which StopSound() and IsSoundPlaying() use for matching.
    player->clip = info.clip;
    player->source->clip = info.clip;
    player->source->volume = info.volume;
    player->source->loop = false;
    if (info.is3D) {
        player->go->SetPosition(info.position);
        player->source->spatialBlend = 1;
        player->source->Play();
    } else {
        player->source->spatialBlend = 0;
        player->source->PlayOneShot(info.clip, info.volume);
    }
}

void SoundManager::FlushRequests() {
    // Takes the whole list before playing, so the loop does not depend on m_SoundPlayList while
    // players start.
    auto requests = std::move(m_SoundPlayList);
    m_SoundPlayList.clear();
    for (const SoundPlayInfo& r : requests)
        PlayRequest(r);
}

void SoundManager::Update() {
    // Runs before the flush so that players which have finished are free for this frame's
    // requests.
    m_SoundSource.Reclaim();
    if (m_PlayMode == PlayMode::FrameStep) FlushRequests();
}

void SoundManager::LateUpdate() {
    if (m_PlayMode == PlayMode::LateFrameStep)
        FlushRequests();
    else if (m_PlayMode == PlayMode::Immediate)
        m_SoundPlayList.clear();
}

void SoundManager::StopSound(std::string_view name) {
    m_SoundSource.StopClipAll(name);
}
void SoundManager::StopSound(const engine::AudioClipPtr& clip) {
    m_SoundSource.StopClipAll(clip);
}
void SoundManager::StopAllSound() {
    m_SoundSource.StopAll();
}

bool SoundManager::IsSoundPlaying(std::string_view name) const {
    return std::any_of(
        m_SoundSource.m_AudioSourceUsingList.begin(), m_SoundSource.m_AudioSourceUsingList.end(),
        [&](const AudioSourceInfo* i) { return i->clip && i->clip->name == name && i->source->isPlaying(); });
}

/*
 * A pool of effect players that are reused instead of created for each sound. all_ owns every
 * player, while the idle and using lists hold plain pointers to them. Take() moves a player from
 * idle to using, and Return(), Reclaim() or a stop call resets it and moves it back. Init() has to
 * come first because new players are created under its root.
 */
#include "sound/SoundSource.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Scene.h"

void SoundSource::Init(engine::Node* root, int preCreate, int maxCount) {
    m_Root = root;
    m_MaxCount = maxCount;
    for (int i = 0; i < preCreate; ++i)
        if (AudioSourceInfo* info = Create()) m_AudioSourceIdleList.push_back(info);
}

// Returns null at the limit; a limit of 0 or less means none. The new player is in neither list,
// so the caller must add it to one.
AudioSourceInfo* SoundSource::Create() {
    size_t total = m_AudioSourceIdleList.size() + m_AudioSourceUsingList.size();
    if (m_MaxCount > 0 && total >= static_cast<size_t>(m_MaxCount)) return nullptr;
    auto info = std::make_unique<AudioSourceInfo>();
    // The number comes from all_.size(), so the names run sound_0, sound_1 and so on without
    // repeats.
    info->go = m_Root->scene()->CreateNode(fmt::format("sound_{0}", all_.size()), m_Root);
    info->source = info->go->AddComponent<engine::AudioSource>();
    info->source->playOnAwake = false;
    info->source->loop = false;
    Reset(info.get());
    all_.push_back(std::move(info));
    return all_.back().get();
}

void SoundSource::Reset(AudioSourceInfo* info) {
    info->clip = nullptr;
    info->source->clip = nullptr;
    info->source->loop = false;
    info->go->SetActive(false);
    info->go->SetLocalPosition({});
}

// Hands out the player that has been idle longest, creating one only when none is idle.
AudioSourceInfo* SoundSource::Take() {
    if (m_AudioSourceIdleList.empty()) {
        AudioSourceInfo* fresh = Create();
        if (!fresh) return nullptr;
        m_AudioSourceIdleList.push_back(fresh);
    }
    AudioSourceInfo* info = m_AudioSourceIdleList.front();
    m_AudioSourceIdleList.erase(m_AudioSourceIdleList.begin());
    m_AudioSourceUsingList.push_back(info);
    info->go->SetActive(true);
    return info;
}

// Expects a player that is still in use: it is added to the idle list whether or not the erase
// found it.
void SoundSource::Return(AudioSourceInfo* info) {
    if (!info) return;
    if (info->source->isPlaying()) info->source->Stop();
    Reset(info);
    std::erase(m_AudioSourceUsingList, info);
    m_AudioSourceIdleList.push_back(info);
}

void SoundSource::Reclaim() {
    // Walks backwards so that erasing index i only shifts entries already visited.
    for (size_t i = m_AudioSourceUsingList.size(); i-- > 0;) {
        AudioSourceInfo* info = m_AudioSourceUsingList[i];
        if (info->source->isPlaying()) continue;
        Reset(info);
        m_AudioSourceUsingList.erase(m_AudioSourceUsingList.begin() + static_cast<std::ptrdiff_t>(i));
        m_AudioSourceIdleList.push_back(info);
    }
}

template <class Match>
void SoundSource::StopMatching(Match match) {
    for (size_t i = m_AudioSourceUsingList.size(); i-- > 0;) {
        AudioSourceInfo* info = m_AudioSourceUsingList[i];
        if (!match(info)) continue;
        info->source->Stop();
        Reset(info);
        m_AudioSourceUsingList.erase(m_AudioSourceUsingList.begin() + static_cast<std::ptrdiff_t>(i));
        m_AudioSourceIdleList.push_back(info);
    }
}

void SoundSource::StopClipAll(const engine::AudioClipPtr& clip) {
    // A null clip matches nothing, so it stops no player.
    StopMatching([&](AudioSourceInfo* i) { return clip && i->clip == clip; });
}

void SoundSource::StopClipAll(std::string_view name) {
    StopMatching([&](AudioSourceInfo* i) { return i->clip && i->clip->name == name; });
}

void SoundSource::StopAll() {
    StopMatching([](AudioSourceInfo*) { return true; });
    m_AudioSourceUsingList.clear();
}

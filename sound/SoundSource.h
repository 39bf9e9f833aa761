// SoundSource: the pool of effect players under one root node, growing on demand.
//
// A player is a node "sound_{n}" with an AudioSource; taking one activates its node, returning it
// stops it, forgets its clip and deactivates the node. Reclaim() returns every busy player whose
// sound has finished. A limit of 0 or less means no limit; at the limit a request gets none.
#pragma once

#include <string_view>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Node.h"

struct AudioSourceInfo {
    engine::AudioClipPtr clip;
    engine::AudioSource* source = nullptr;
    engine::Node* go = nullptr;
};

class SoundSource {
public:
    void Init(engine::Node* root, int preCreate, int maxCount);
    AudioSourceInfo* Take();
    void Return(AudioSourceInfo* info);
    void Reclaim();
    void StopClipAll(const engine::AudioClipPtr& clip);
    void StopClipAll(std::string_view name);
    void StopAll();

    std::vector<AudioSourceInfo*> m_AudioSourceIdleList;
    std::vector<AudioSourceInfo*> m_AudioSourceUsingList;
    engine::Node* m_Root = nullptr;
    int m_MaxCount = 0;

private:
    AudioSourceInfo* Create();
    static void Reset(AudioSourceInfo* info);
    template <class Match>
    void StopMatching(Match match);
    std::vector<std::unique_ptr<AudioSourceInfo>> all_;
};

// Frame time of a run. The host advances it once per frame; game code only reads it.
#pragma once

#include <cstdint>

namespace engine {

struct Time {
    float deltaTime = 0;         // game seconds of this frame (0 while paused)
    float unscaledDeltaTime = 0; // real seconds of this frame
    float smoothDeltaTime = 0;   // deltaTime smoothed over recent frames
    double time = 0;             // game seconds since start, at the beginning of this frame
    double realtimeSinceStartup = 0;
    float timeScale = 1;
    int64_t frameCount = 0;

    void Advance(float realDelta) {
        unscaledDeltaTime = realDelta;
        deltaTime = realDelta * timeScale;
        smoothDeltaTime = frameCount == 0 ? deltaTime : smoothDeltaTime * 0.8f + deltaTime * 0.2f;
        time += deltaTime;
        realtimeSinceStartup += realDelta;
        ++frameCount;
    }
};

} // namespace engine

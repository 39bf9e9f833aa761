// ScriptedInput: taps, drags, pinches, wheel turns and key presses played into a run's Input,
// one frame at a time, for tests and scripted plays.
//
// Each call appends to a timeline after what is already scripted; every frame of the run then
// feeds that frame's events before input is read, so the game sees them exactly as it would see
// a player's. Positions are screen pixels (origin bottom-left). Taps and drags use a finger
// (which also drives mouse button 0) or, when asked, the mouse; a pinch always uses fingers 0 and
// 1 on a horizontal line through its centre. A script belongs to one run and should not outlive
// it. Not here: recording real input.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Input.h"

namespace engine {

class Engine;

class ScriptedInput {
public:
    enum class Pointer { Touch, Mouse };

    explicit ScriptedInput(Engine& run, Pointer pointer = Pointer::Touch);
    ~ScriptedInput();
    ScriptedInput(const ScriptedInput&) = delete;
    ScriptedInput& operator=(const ScriptedInput&) = delete;

    // Down in one frame, up holdFrames later.
    ScriptedInput& Tap(Vec2 point, int holdFrames = 1);
    // Down at the first point, then framesPerSegment moves along each segment, then up.
    ScriptedInput& Drag(const std::vector<Vec2>& path, int framesPerSegment);
    // Two fingers down startDistance apart, spread (or closed) to endDistance over `frames`, up.
    ScriptedInput& Pinch(Vec2 center, float startDistance, float endDistance, int frames);
    ScriptedInput& Wheel(Vec2 delta);
    ScriptedInput& Key(KeyCode key, int holdFrames = 1);
    ScriptedInput& Wait(int frames);

    bool done() const { return frames_.empty(); }
    size_t framesLeft() const { return frames_.size(); }
    // Runs frames of the run until everything scripted has been fed; returns the frames run.
    int Play(float deltaTime = 1.0f / 60.0f);

private:
    using Feed = std::function<void(Input&)>;
    // The frame `offset` frames after the end of the timeline so far (0: its first new frame).
    std::vector<Feed>& At(size_t base, size_t offset);
    void Down(std::vector<Feed>& frame, int finger, Vec2 p);
    void Move(std::vector<Feed>& frame, int finger, Vec2 p);
    void Up(std::vector<Feed>& frame, int finger, Vec2 p);

    Engine& run_;
    Input& input_;
    Pointer pointer_;
    uint64_t source_ = 0;
    std::deque<std::vector<Feed>> frames_;
};

} // namespace engine

/*
 * Plays gestures as if a device had made them. A gesture call appends frames to a list, each frame
 * holding the calls it will make on Input, and the source registered in the constructor takes one
 * frame off the front whenever Input::BeginFrame runs. Gestures return the script itself, so
 * chained calls play one after another.
 */
#include "engine/input/ScriptedInput.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace engine {

ScriptedInput::ScriptedInput(Engine& run, Pointer pointer)
    : run_(run), input_(Input::Of(run)), pointer_(pointer) {
    source_ = input_.AddSource([this](Input& in) {
        if (frames_.empty()) return;
        std::vector<Feed> frame = std::move(frames_.front());
        // The frame leaves the list before its feeds run, so a feed that lengthens the script
        // doesn't touch the frame being walked.
        frames_.pop_front();
        for (Feed& f : frame)
            f(in);
    });
}

ScriptedInput::~ScriptedInput() {
    // The run may already be gone (a script kept past its run): then there is nothing to unhook.
    if (Engine::TryCurrent() != &run_) return;
    // The address check makes sure the id goes back to the Input that issued it.
    if (Input* in = run_.Find<Input>(); in == &input_) in->RemoveSource(source_);
}

// Adds empty frames until base + offset exists: base 3 with offset 2 needs a list of 6.
std::vector<ScriptedInput::Feed>& ScriptedInput::At(size_t base, size_t offset) {
    while (frames_.size() <= base + offset)
        frames_.emplace_back();
    return frames_[base + offset];
}

// A finger number of 0 or more is a touch even in mouse mode; -1 becomes finger 0 when touches are
// scripted.
void ScriptedInput::Down(std::vector<Feed>& frame, int finger, Vec2 p) {
    if (pointer_ == Pointer::Mouse && finger < 0)
        frame.push_back([p](Input& in) { in.OnPointerDown(0, p); });
    else
        frame.push_back([finger, p](Input& in) { in.OnTouch(std::max(finger, 0), TouchEvent::Down, p); });
}

void ScriptedInput::Move(std::vector<Feed>& frame, int finger, Vec2 p) {
    if (pointer_ == Pointer::Mouse && finger < 0)
        frame.push_back([p](Input& in) { in.OnPointerMove(p); });
    else
        frame.push_back([finger, p](Input& in) { in.OnTouch(std::max(finger, 0), TouchEvent::Move, p); });
}

void ScriptedInput::Up(std::vector<Feed>& frame, int finger, Vec2 p) {
    if (pointer_ == Pointer::Mouse && finger < 0)
        frame.push_back([p](Input& in) { in.OnPointerUp(0, p); });
    else
        frame.push_back([finger, p](Input& in) { in.OnTouch(std::max(finger, 0), TouchEvent::Up, p); });
}

// Finger -1 is "the pointer": finger 0 when scripting touches, the mouse otherwise.
ScriptedInput& ScriptedInput::Tap(Vec2 point, int holdFrames) {
    size_t base = frames_.size();
    // A hold of at least 1 puts the lift in a later frame than the press.
    holdFrames = std::max(holdFrames, 1);
    Down(At(base, 0), -1, point);
    Up(At(base, size_t(holdFrames)), -1, point);
    return *this;
}

ScriptedInput& ScriptedInput::Drag(const std::vector<Vec2>& path, int framesPerSegment) {
    if (path.empty()) return *this;
    size_t base = frames_.size();
    framesPerSegment = std::max(framesPerSegment, 1);
    Down(At(base, 0), -1, path[0]);
    // Three points with 2 frames per segment give the press in frame 0, moves in 1 to 4 and the
    // lift in 5; a single point gives just press and lift.
    size_t frame = 1;
    for (size_t s = 0; s + 1 < path.size(); ++s)
        for (int i = 1; i <= framesPerSegment; ++i)
            Move(At(base, frame++), -1, Vec2::Lerp(path[s], path[s + 1], float(i) / float(framesPerSegment)));
    Up(At(base, frame), -1, path.back());
    return *this;
}

ScriptedInput& ScriptedInput::Pinch(Vec2 center, float startDistance, float endDistance, int frames) {
    size_t base = frames_.size();
    frames = std::max(frames, 1);
    auto place = [&](std::vector<Feed>& frame, float distance, auto how) {
        Vec2 half{distance * 0.5f, 0};
        (this->*how)(frame, 0, center - half);
        (this->*how)(frame, 1, center + half);
    };
    // From 100 to 200 in 4 frames, the distances are 125, 150, 175 and 200, and both fingers lift
    // in frame 5.
    place(At(base, 0), startDistance, &ScriptedInput::Down);
    for (int i = 1; i <= frames; ++i)
        place(At(base, size_t(i)), Lerp(startDistance, endDistance, float(i) / float(frames)),
              &ScriptedInput::Move);
    place(At(base, size_t(frames) + 1), endDistance, &ScriptedInput::Up);
    return *this;
}

ScriptedInput& ScriptedInput::Wheel(Vec2 delta) {
    At(frames_.size(), 0).push_back([delta](Input& in) { in.OnWheel(delta); });
    return *this;
}

ScriptedInput& ScriptedInput::Key(KeyCode key, int holdFrames) {
    size_t base = frames_.size();
    At(base, 0).push_back([key](Input& in) { in.OnKey(key, true); });
    At(base, size_t(std::max(holdFrames, 1))).push_back([key](Input& in) { in.OnKey(key, false); });
    return *this;
}

ScriptedInput& ScriptedInput::Wait(int frames) {
    for (int i = 0; i < frames; ++i)
        frames_.emplace_back();
    return *this;
}

// Returns how many frames were run; each takes at most one scripted frame through the source.
int ScriptedInput::Play(float deltaTime) {
    int n = 0;
    while (!done()) {
        run_.Frame(deltaTime);
        ++n;
    }
    return n;
}

} // namespace engine

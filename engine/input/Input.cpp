/*
 * Collects raw device events in a queue and turns them, once a frame, into the state that the
 * getters read. The On* calls append to the queue; BeginFrame runs the sources, clears the
 * one-frame flags through StartFrame, and offers the events to ApplyPointer, ApplyTouch or
 * ApplyKey. These return false when an event can't count in this frame, for instance because the
 * same key has already changed, and it then stays queued for the next one. Touches and the mouse
 * meet in PressButton and ReleaseButton, because the primary finger also works button 0.
 */
#include "engine/input/Input.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// Marks a run whose input phase already calls Input::BeginFrame.
struct InputHook {
    uint64_t id = 0;
};

bool Ended(const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
}
} // namespace

Input& Input::Of(Engine& run) {
    Input* input = run.Find<Input>();
    if (!input) input = &run.Provide(std::make_unique<Input>());
    // The marker keeps a later call from adding a second hook, whose BeginFrame would clear Down
    // and Up within the same frame.
    if (!run.Find<InputHook>()) {
        uint64_t id = run.AddFrameHook(FramePhase::Input, [&run] {
            if (Input* in = run.Find<Input>()) in->BeginFrame();
        });
        run.Provide(std::make_unique<InputHook>(InputHook{id}));
    }
    return *input;
}

void Input::OnPointerDown(int button, Vec2 position) {
    if (button == 0 && mouseDrivesTouch) {
        mouseFingerDown_ = true;
        OnTouch(kMouseFingerId, TouchEvent::Down, position);
        return;
    }
    queue_.push_back({Kind::PointerDown, button, TouchEvent::Down, true, position});
}
void Input::OnPointerMove(Vec2 position) {
    if (mouseFingerDown_) OnTouch(kMouseFingerId, TouchEvent::Move, position);
    queue_.push_back({Kind::PointerMove, 0, TouchEvent::Move, false, position});
}
void Input::OnPointerUp(int button, Vec2 position) {
    // Tests the remembered press, not mouseDrivesTouch, so a finger that is down still lifts if
    // the setting is switched off during the press.
    if (button == 0 && mouseFingerDown_) {
        mouseFingerDown_ = false;
        OnTouch(kMouseFingerId, TouchEvent::Up, position);
        return;
    }
    queue_.push_back({Kind::PointerUp, button, TouchEvent::Up, false, position});
}
void Input::OnTouch(int fingerId, TouchEvent event, Vec2 position) {
    queue_.push_back({Kind::Touch, fingerId, event, false, position});
}
void Input::OnWheel(Vec2 delta) {
    queue_.push_back({Kind::Wheel, 0, TouchEvent::Move, false, delta});
}
void Input::OnKey(KeyCode key, bool down) {
    // Index gives 0 for a key out of range, so such keys are dropped and BeginFrame can use the
    // code as an array index.
    if (key == KeyCode::None || Index(key) == 0) return;
    queue_.push_back({Kind::Key, int(key), TouchEvent::Move, down, {}});
}

uint64_t Input::AddSource(std::function<void(Input&)> source) {
    sources_.push_back({++nextSource_, std::move(source)});
    return nextSource_;
}

// Only empties the entry, so the indices that BeginFrame walks don't shift; it erases empty
// entries after the walk.
void Input::RemoveSource(uint64_t id) {
    for (Source& s : sources_)
        if (s.id == id) s.fn = nullptr;
}

Touch Input::GetTouch(int index) const {
    if (index < 0 || index >= touchCount()) {
        Log::Error(fmt::format("GetTouch: index {} out of range, touchCount is {}", index, touchCount()));
        return {};
    }
    return touches_[size_t(index)];
}

Touch* Input::FindTouch(int fingerId) {
    for (Touch& t : touches_)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

void Input::StartFrame() {
    buttonDown_ = buttonUp_ = buttonChanged_ = 0;
    scroll_ = {};
    for (KeyState& k : keys_)
        k.down = k.up = false;
    keyChanged_.fill(false);
    changedFingers_.clear();
    // Touches that ended last frame go before the phases are reset; the other way round they would
    // come back as Stationary.
    std::erase_if(touches_, Ended);
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    // Switching multi-touch off keeps only the first finger down.
    while (!multiTouchEnabled && touches_.size() > 1) {
        ignoredFingers_.push_back(touches_.back().fingerId);
        touches_.pop_back();
    }
}

void Input::BeginFrame() {
    // Sources run before the queue is read, so what they feed can count in this frame.
    for (size_t i = 0; i < sources_.size(); ++i)
        if (sources_[i].fn) sources_[i].fn(*this);
    std::erase_if(sources_, [](const Source& s) { return !s.fn; });

    StartFrame();
    // An event that would change a button, finger or key a second time this frame waits for the
    // next frame, and so does everything after it from the same device, to keep their order.
    std::vector<Event> later;
    // All button and move events of the mouse share one flag, so a move queued behind a waiting
    // click waits too and the click keeps its place in the path. Each finger and each key waits on
    // its own.
    bool pointerWaits = false;
    std::vector<int> fingersWait;
    std::array<bool, size_t(KeyCode::Count)> keysWait{};
    // A key pressed, released and pressed again between two frames takes three frames: the first
    // press applies now, the other two events wait, and the next frame applies only the release.
    for (const Event& e : queue_) {
        switch (e.kind) {
        case Kind::PointerDown:
        case Kind::PointerMove:
        case Kind::PointerUp:
            if (pointerWaits || !ApplyPointer(e)) {
                pointerWaits = true;
                later.push_back(e);
            }
            break;
        case Kind::Touch: {
            bool waits = std::find(fingersWait.begin(), fingersWait.end(), e.code) != fingersWait.end();
            if (waits || !ApplyTouch(e)) {
                if (!waits) fingersWait.push_back(e.code);
                later.push_back(e);
            }
            break;
        }
        case Kind::Key:
            if (keysWait[size_t(e.code)] || !ApplyKey(e)) {
                keysWait[size_t(e.code)] = true;
                later.push_back(e);
            }
            break;
        case Kind::Wheel:
            scroll_ += e.value;
            break;
        }
    }
    // Waiting events now head the queue, ahead of anything that arrives before the next frame.
    queue_ = std::move(later);
}

void Input::PressButton(int button, Vec2 position) {
    uint8_t bit = uint8_t(1u << button);
    buttonHeld_ |= bit;
    buttonDown_ |= bit;
    buttonChanged_ |= bit;
    mousePosition_ = position;
}

void Input::ReleaseButton(int button, Vec2 position) {
    uint8_t bit = uint8_t(1u << button);
    buttonHeld_ &= uint8_t(~bit);
    buttonUp_ |= bit;
    buttonChanged_ |= bit;
    mousePosition_ = position;
}

bool Input::ApplyPointer(const Event& e) {
    if (e.kind == Kind::PointerMove) {
        mousePosition_ = e.value;
        return true;
    }
    if (e.code < 0 || e.code >= kMouseButtons) return true; // buttons we do not report
    bool held = Bit(buttonHeld_, e.code);
    bool down = e.kind == Kind::PointerDown;
    if (held == down) { // a repeated press or a release without a press
        mousePosition_ = e.value;
        return true;
    }
    if (Bit(buttonChanged_, e.code)) return false;
    if (down)
        PressButton(e.code, e.value);
    else
        ReleaseButton(e.code, e.value);
    return true;
}

bool Input::ApplyTouch(const Event& e) {
    const int f = e.code;
    // A finger ignored on landing stays ignored until it lifts, even if multi-touch is switched on
    // meanwhile.
    if (auto ig = std::find(ignoredFingers_.begin(), ignoredFingers_.end(), f); ig != ignoredFingers_.end()) {
        if (e.touch == TouchEvent::Up || e.touch == TouchEvent::Cancel) ignoredFingers_.erase(ig);
        return true;
    }
    bool changed = std::find(changedFingers_.begin(), changedFingers_.end(), f) != changedFingers_.end();
    Touch* t = FindTouch(f);
    switch (e.touch) {
    case TouchEvent::Down: {
        if (t) return !Ended(*t); // lands again after lifting this frame: next frame
        bool anyDown =
            std::any_of(touches_.begin(), touches_.end(), [](const Touch& o) { return !Ended(o); });
        if (!multiTouchEnabled) {
            if (anyDown) {
                ignoredFingers_.push_back(f);
                return true;
            }
            if (!touches_.empty()) return false; // one lifted this frame: keep to one touch a frame
        }
        bool primary = primaryFinger_ < 0;
        // A new first finger presses button 0, which may have been released in this very frame.
        // When finger 0 lifts and finger 1 lands between two frames, the button goes up now and
        // finger 1 waits for the next frame.
        if (primary && Bit(buttonChanged_, 0)) return false;
        touches_.push_back({f, TouchPhase::Began, e.value, {}});
        changedFingers_.push_back(f);
        if (primary) {
            primaryFinger_ = f;
            PressButton(0, e.value);
        }
        return true;
    }
    case TouchEvent::Move:
        if (!t || Ended(*t)) return true;
        // Deltas add up over the frame: moves from x = 10 to 14 and then to 20 give 10.
        t->deltaPosition += e.value - t->position;
        t->position = e.value;
        // A touch that moves in the frame it lands keeps Began, so its start isn't hidden.
        if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
        if (f == primaryFinger_) mousePosition_ = e.value;
        return true;
    case TouchEvent::Up:
    case TouchEvent::Cancel:
        if (!t || Ended(*t)) return true;
        if (changed) return false; // began this frame: lift next frame
        t->deltaPosition += e.value - t->position;
        t->position = e.value;
        t->phase = e.touch == TouchEvent::Up ? TouchPhase::Ended : TouchPhase::Canceled;
        changedFingers_.push_back(f);
        if (f == primaryFinger_) {
            // Other fingers still down don't take over button 0; the next finger to land becomes
            // primary.
            primaryFinger_ = -1;
            ReleaseButton(0, e.value);
        }
        return true;
    }
    return true;
}

bool Input::ApplyKey(const Event& e) {
    KeyState& k = keys_[size_t(e.code)];
    if (k.held == e.down) return true; // key repeat, or a release we never saw pressed
    if (keyChanged_[size_t(e.code)]) return false;
    keyChanged_[size_t(e.code)] = true;
    k.held = e.down;
    (e.down ? k.down : k.up) = true;
    return true;
}

} // namespace engine

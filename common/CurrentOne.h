// CurrentOne<T>: the first T made and not yet destroyed. The base of the narrow interfaces that a
// lower folder declares and the controller implements (CameraGame, SceneryGame, GatewayGame), so
// that the lower folder finds the run's one without including the controller. Main thread only.
#pragma once

template <class T>
class CurrentOne {
public:
    // None when no T lives (a camera rig or a scenery on its own).
    static T* Current() { return static_cast<T*>(current_); }

protected:
    CurrentOne() {
        if (!current_) current_ = this;
    }
    ~CurrentOne() {
        if (current_ == this) current_ = nullptr;
    }
    CurrentOne(const CurrentOne&) = delete;
    CurrentOne& operator=(const CurrentOne&) = delete;

private:
    static inline CurrentOne* current_ = nullptr;
};

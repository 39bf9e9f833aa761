// Routines: C++20 coroutines that wait across frames, owned by a component.
//
//   Routine Blink() {
//       co_await WaitForSeconds{0.05f};   // game seconds
//       co_await NextFrame{};
//       co_await Fade();                  // another Routine, run to its end
//   }
//   handle = component->StartRoutine(Blink());
//
// A routine runs at once up to its first wait when started. Waits resume in the routine pass of a
// later frame (WaitForEndOfFrame: in the end-of-frame pass). A routine never resumes after it is
// stopped, after its component is destroyed or after its node is deactivated. Not here: waiting
// for a routine started elsewhere (use WaitUntil), return values, exceptions across frames (a
// routine that throws is logged and ends).
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

namespace engine {

struct WaitForSeconds {
    float seconds;
};
struct WaitForSecondsRealtime {
    float seconds;
};
struct NextFrame {};
struct WaitFrames {
    int frames;
};
// gcc 12 destroys the temporaries of a co_await expression twice. So WaitUntil itself is trivially
// destructible (the routine that awaits it takes over the predicate), and an inline predicate may
// capture only pointers and numbers; a predicate that owns something is passed as a named local.
struct WaitUntil {
    template <class F>
    explicit WaitUntil(F&& f) : predicate(new std::function<bool()>(std::forward<F>(f))) {
        static_assert(std::is_lvalue_reference_v<F> ||
                          std::is_trivially_destructible_v<std::remove_cvref_t<F>>,
                      "an inline WaitUntil predicate may capture only pointers and numbers (gcc 12 destroys "
                      "co_await temporaries twice); pass a named predicate instead");
    }
    std::function<bool()>* predicate; // owned by the awaiting routine from co_await on
};
struct WaitForEndOfFrame {};

struct RoutineState;

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    enum class WaitKind : uint8_t { None, Seconds, Realtime, Frames, Until, EndOfFrame, Child };

    struct promise_type {
        WaitKind kind = WaitKind::None;
        double until = 0;  // Seconds / Realtime: resume when the clock reaches this
        int64_t frame = 0; // the frame of the wait (no resume in that frame) / Frames target
        std::function<bool()> predicate;
        RoutineState* root = nullptr;
        promise_type* parent = nullptr;
        std::coroutine_handle<> parentHandle;
        bool done = false;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        std::suspend_always await_transform(WaitForSeconds w);
        std::suspend_always await_transform(WaitForSecondsRealtime w);
        std::suspend_always await_transform(NextFrame);
        std::suspend_always await_transform(WaitFrames w);
        std::suspend_always await_transform(const WaitUntil& w);
        std::suspend_always await_transform(WaitForEndOfFrame);

        struct ChildAwaiter {
            Handle child;
            bool await_ready() noexcept { return !child || child.done(); }
            std::coroutine_handle<> await_suspend(Handle caller) noexcept;
            void await_resume() noexcept {}
            ~ChildAwaiter() {
                if (child) child.destroy();
            }
        };
        ChildAwaiter await_transform(Routine&& child) { return ChildAwaiter{child.Release()}; }
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;

    bool Valid() const { return static_cast<bool>(handle_); }
    Handle Release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(Handle h) : handle_(h) {}
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

} // namespace engine

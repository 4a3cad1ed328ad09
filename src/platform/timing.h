// Game time, the time scale and timed sequences.
//
// Timed sequences are C++20 coroutines returning `Task`, started by a component with
// `StartCoroutine(Seq())`. Starting one runs it at once up to its first wait. Waits count game time
// (real frame time x time scale); a wait resumes after the updates of the first frame at which enough
// game time has passed, so at time scale 0 it never resumes. Hiding or destroying the owner's object
// ends its sequences; nothing else cancels one.
//
//     Task Component::Co_Blink() {
//         co_await WaitForSeconds{0.1f};
//         panel->SetActive(false);
//     }
#pragma once

#include <cstdint>
#include <exception>
#include <utility>

#include "platform/portability.h"

namespace hm {

namespace Time {
// Game-time length of the running frame: real frame time x time scale (0 while the game is frozen).
float deltaTime();
// Real length of the running frame, whatever the time scale.
float unscaledDeltaTime();
float timeScale();
void setTimeScale(float scale);
// Game time since the engine started, in seconds (advances with the time scale).
double time();
// Real time since the engine started, in seconds (headless: the sum of the fixed steps).
double realtimeSinceStartup();
// Frames run since the engine started; the first frame is 1.
std::int64_t frameCount();
}  // namespace Time

// Awaitable: resume once this many seconds of game time have passed.
struct WaitForSeconds {
    float seconds = 0.0f;
};

// Awaitable: resume after the updates of the next frame, whatever the time scale.
struct WaitForNextFrame {};

class Task;

namespace detail {
// Implemented by the engine's scheduler.
void ScheduleAfterGameSeconds(std::coroutine_handle<> h, float seconds);
void ScheduleNextFrame(std::coroutine_handle<> h);
void OnTaskFinished(std::coroutine_handle<> h);
}  // namespace detail

// The return type of a timed sequence. A Task is started through Component::StartCoroutine, which hands
// ownership of the coroutine frame to the engine's scheduler.
class Task {
public:
    struct promise_type {
        Task get_return_object() { return Task{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            void await_suspend(std::coroutine_handle<promise_type> h) noexcept { detail::OnTaskFinished(h); }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }

        auto await_transform(WaitForSeconds w) {
            struct Awaiter {
                float seconds;
                bool await_ready() const noexcept { return false; }
                void await_suspend(std::coroutine_handle<> h) const { detail::ScheduleAfterGameSeconds(h, seconds); }
                void await_resume() const noexcept {}
            };
            return Awaiter{w.seconds};
        }
        auto await_transform(WaitForNextFrame) {
            struct Awaiter {
                bool await_ready() const noexcept { return false; }
                void await_suspend(std::coroutine_handle<> h) const { detail::ScheduleNextFrame(h); }
                void await_resume() const noexcept {}
            };
            return Awaiter{};
        }
    };

    Task() = default;
    Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() {
        if (h_) h_.destroy();
    }

    // Gives up ownership of the coroutine frame (used by the scheduler).
    std::coroutine_handle<promise_type> Release() { return std::exchange(h_, {}); }

private:
    explicit Task(std::coroutine_handle<promise_type> h) : h_(h) {}
    std::coroutine_handle<promise_type> h_;
};

}  // namespace hm

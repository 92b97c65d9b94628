// Frame tasks: C++20 coroutines that resume on the next frame, at the end of a frame, after some
// seconds, or when a sub-task they await finishes. A task belongs to a GameObject and dies with it.
#pragma once
#include <cstdint>
#include <exception>
#include <utility>

#include "engine/Coro.h"

namespace eng {

class Task;
struct TaskRecord;

// Handle to a started task; reads as not running once the task has finished or was stopped.
struct TaskHandle {
    uint32_t index = 0;
    uint32_t gen = 0;
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
};

namespace detail {
// The record of the task currently being resumed, so awaiters know whom they suspend.
TaskRecord* CurrentTaskRecord();
void SuspendNextFrame(coro::coroutine_handle<> h);
void SuspendEndOfFrame(coro::coroutine_handle<> h);
void SuspendSeconds(coro::coroutine_handle<> h, double seconds);
void SuspendUntilDone(coro::coroutine_handle<> h, TaskHandle other);
}  // namespace detail

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(coro::coroutine_handle<> h) const { detail::SuspendNextFrame(h); }
    void await_resume() const noexcept {}
};
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(coro::coroutine_handle<> h) const { detail::SuspendEndOfFrame(h); }
    void await_resume() const noexcept {}
};
// Resumes on the first frame whose time since the wait began is at least `seconds`,
// never in the frame the wait began (so 0 means the next frame).
struct Seconds {
    double seconds;
    explicit Seconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(coro::coroutine_handle<> h) const { detail::SuspendSeconds(h, seconds); }
    void await_resume() const noexcept {}
};
// Waits for a task started elsewhere to finish (or be stopped).
struct WaitFor {
    TaskHandle other;
    bool await_ready() const noexcept { return !other.IsRunning(); }
    void await_suspend(coro::coroutine_handle<> h) const { detail::SuspendUntilDone(h, other); }
    void await_resume() const noexcept {}
};

class [[nodiscard]] Task {
public:
    struct promise_type {
        coro::coroutine_handle<> continuation;
        Task get_return_object() { return Task(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() const noexcept { return false; }
            coro::coroutine_handle<> await_suspend(coro::coroutine_handle<promise_type> h) noexcept {
                auto c = h.promise().continuation;
                return c ? c : coro::noop_coroutine();
            }
            void await_resume() const noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };

    Task() = default;
    explicit Task(coro::coroutine_handle<promise_type> h) : h_(h) {}
    Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    ~Task() {
        if (h_) h_.destroy();
    }

    // Awaiting a Task runs it inline as a sub-task; the awaiting task resumes in the same frame it ends.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    coro::coroutine_handle<> await_suspend(coro::coroutine_handle<> parent) noexcept {
        h_.promise().continuation = parent;
        return h_;
    }
    void await_resume() const noexcept {}

    coro::coroutine_handle<promise_type> Release() { return std::exchange(h_, {}); }
    bool Valid() const { return static_cast<bool>(h_); }

private:
    coro::coroutine_handle<promise_type> h_;
};

}  // namespace eng

#pragma once
// Timed sequences: C++20 coroutines owned by a component.
//
//   Sequence PlayerVisibility() {
//       co_await WaitSeconds(2.0f);   // game seconds: stands still at time scale 0
//       ...
//   }
//   StartSequence(PlayerVisibility());
//
// A sequence runs at once up to its first wait. It ends with its component
// (at once when the component or its object is destroyed), and stops when the
// component's object is deactivated. An exception that leaves it ends it and is
// logged with its object and component.
#include "platform/coroutine.h"
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace ym {

class AsyncOperation;

namespace detail {

// What a waiting sequence asks of the scheduler that runs it.
class SequenceHost {
public:
    virtual void ResumeAfter(uint32_t task, double seconds) = 0;
    virtual void ResumeNextFrame(uint32_t task) = 0;
    virtual void ResumeAtEndOfFrame(uint32_t task) = 0;
    virtual void ResumeWhen(uint32_t task, std::function<bool()> ready) = 0;

protected:
    ~SequenceHost() = default;
};

}  // namespace detail

class Sequence {
public:
    struct promise_type {
        detail::SequenceHost* host = nullptr;
        uint32_t task = 0;
        std::exception_ptr error;  // what ended it, for the scheduler to report

        // Frames come from the scheduler's pool.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;

        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Sequence& operator=(Sequence&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Sequence() {
        if (handle_) handle_.destroy();
    }

    // The scheduler takes the coroutine over.
    Handle Release() { return std::exchange(handle_, {}); }
    explicit operator bool() const { return static_cast<bool>(handle_); }

private:
    Handle handle_;
};

namespace detail {
template <class Derived>
struct SequenceAwait {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Waits this many seconds of game (scaled) time.
struct WaitSeconds : detail::SequenceAwait<WaitSeconds> {
    explicit WaitSeconds(float s) : seconds(s) {}
    float seconds;
    void await_suspend(Sequence::Handle h) const { h.promise().host->ResumeAfter(h.promise().task, seconds); }
};

// Resumes in the next frame, after Update, whatever the time scale and
// whichever phase of this frame asked (Start, Update, a button handler, ...).
struct NextFrame : detail::SequenceAwait<NextFrame> {
    void await_suspend(Sequence::Handle h) const { h.promise().host->ResumeNextFrame(h.promise().task); }
};

// Resumes at the end of this frame, after rendering.
struct EndOfFrame : detail::SequenceAwait<EndOfFrame> {
    void await_suspend(Sequence::Handle h) const { h.promise().host->ResumeAtEndOfFrame(h.promise().task); }
};

// Resumes in the first frame (after Update) in which the condition holds.
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(Sequence::Handle h) const { h.promise().host->ResumeWhen(h.promise().task, condition); }
    void await_resume() const noexcept {}
};

// Resumes once a background operation is done.
struct WaitForOperation {
    explicit WaitForOperation(std::shared_ptr<AsyncOperation> o) : op(std::move(o)) {}
    std::shared_ptr<AsyncOperation> op;
    bool await_ready() const;
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

}  // namespace ym

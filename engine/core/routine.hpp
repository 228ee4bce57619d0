#pragma once
// Routines: C++20 coroutines the world resumes between frames.
//
//   Routine Fade(Panel* p) {
//     co_await wait_seconds(1.0f);   // first frame whose engine time reaches now + 1 s
//     co_await next_frame();
//     co_await end_of_frame();       // after this frame is drawn
//     co_await wait_until([&] { return op->is_done(); });
//     co_await wait_for(op);         // an AsyncOperation (scene load, web request)
//   }
//
// A routine belongs to a component and stops (its frame destroyed, no further code runs)
// when the component's object is deactivated or destroyed, or when stopped by id.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

namespace hw::engine {

class AsyncOperation;

using RoutineId = std::uint64_t;

enum class WaitKind : std::uint8_t { None, Seconds, NextFrame, EndOfFrame, Until };

struct WaitSeconds {
  float seconds;
};
struct NextFrame {};
struct EndOfFrame {};
struct WaitUntil {
  std::function<bool()> predicate;
};

inline WaitSeconds wait_seconds(float s) { return {s}; }
inline NextFrame next_frame() { return {}; }
inline EndOfFrame end_of_frame() { return {}; }
// Pitfall: GCC 12 destroys the temporaries of a co_await operand a second time when the
// routine ends. Everything on the way in is therefore taken by value and moved on, so what
// our awaitables leave to be destroyed twice is an empty, moved-from object. A predicate's
// own captures are the caller's temporaries: they must not own anything (capture pointers
// to what the routine's frame holds, not shared_ptr or string copies).
template <class F>
WaitUntil wait_until(F predicate) {
  return {std::function<bool()>(std::move(predicate))};
}
WaitUntil wait_for(std::shared_ptr<AsyncOperation> op);

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  // What the routine waits for, written by the awaiters and read by the scheduler.
  struct Wait {
    WaitKind kind = WaitKind::None;
    double due_time = 0;            // Seconds: engine time to reach
    std::uint64_t since_frame = 0;  // the frame it suspended in
    std::function<bool()> predicate;
  };

  struct promise_type {
    Wait wait;
    // Set by the scheduler before the first resume: reads the clock for wait_seconds.
    std::function<double()> now;
    std::function<std::uint64_t()> frame;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }

    struct Awaiter {
      // Move-only, and emptied when it suspends (see the note on wait_until).
      Awaiter(promise_type* promise, Wait w) : p(promise), wait(std::move(w)) {}
      Awaiter(Awaiter&& o) noexcept : p(o.p), wait(std::move(o.wait)) {}
      Awaiter(const Awaiter&) = delete;
      Awaiter& operator=(const Awaiter&) = delete;
      promise_type* p;
      Wait wait;
      bool await_ready() const noexcept { return false; }
      void await_suspend(Handle) noexcept { p->wait = std::move(wait); }
      void await_resume() const noexcept {}
    };
    Awaiter await_transform(WaitSeconds w) {
      return {this, {WaitKind::Seconds, (now ? now() : 0.0) + w.seconds, frame ? frame() : 0, {}}};
    }
    Awaiter await_transform(NextFrame) { return {this, {WaitKind::NextFrame, 0, frame ? frame() : 0, {}}}; }
    Awaiter await_transform(EndOfFrame) { return {this, {WaitKind::EndOfFrame, 0, frame ? frame() : 0, {}}}; }
    Awaiter await_transform(WaitUntil&& w) {
      return {this, {WaitKind::Until, 0, frame ? frame() : 0, std::move(w.predicate)}};
    }
  };

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = o.h_;
      o.h_ = {};
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }

  bool valid() const { return static_cast<bool>(h_); }
  Handle release() {
    auto h = h_;
    h_ = {};
    return h;
  }

 private:
  Handle h_;
};

}  // namespace hw::engine

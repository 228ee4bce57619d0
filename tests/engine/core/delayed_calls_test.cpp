// The delayed-call queue against a plain list that finds the next call by scanning: the
// same random schedules, cancels and flushes must run the same calls in the same order.
// Due times come in quarter steps so that many calls tie; a small renumbering limit
// renumbers the sequence numbers many times on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "support/phone.hpp"

using namespace hw::engine;

namespace {

struct Fired {
  int target;
  int method;
  bool operator==(const Fired&) const = default;
};

struct Target : Component {};

// What the queue promises, written the slow way.
struct Model {
  struct Call {
    double due;
    std::uint64_t seq;
    int target, method;
    float repeat;
    bool cancelled = false;
  };
  std::vector<Call> calls;
  std::uint64_t next_seq = 0;

  void schedule(int t, int m, double due, float repeat) { calls.push_back({due, next_seq++, t, m, repeat}); }
  void cancel(int t, int m) {  // m < 0: all of t's calls
    for (auto& c : calls)
      if (c.target == t && (m < 0 || c.method == m)) c.cancelled = true;
  }
  bool pending(int t, int m) const {
    return std::any_of(calls.begin(), calls.end(),
                       [&](const Call& c) { return !c.cancelled && c.target == t && (m < 0 || c.method == m); });
  }
  std::size_t size() const {
    return std::count_if(calls.begin(), calls.end(), [](const Call& c) { return !c.cancelled; });
  }
};

class QueueVsModel {
 public:
  static constexpr int kTargets = 3;
  static constexpr int kMethods = 3;  // method 2 schedules method 0 on its target from inside
  const std::string names[kMethods] = {"A", "B", "Chain"};

  QueueVsModel(std::uint32_t renumber_at, unsigned seed) : queue_(renumber_at), rng_(seed) {
    for (int t = 0; t < kTargets; ++t) targets_.push_back(&phone_->create_object("t").add_component<Target>());
    for (int m = 0; m < kMethods; ++m)
      fns_.push_back([this, m](Component& c, const CallArgs&) {
        int t = index_of(c);
        fired_.push_back({t, m});
        if (m == 2) queue_.schedule(c, &fns_[0], &names[0], now_, 0.0f);
        return true;
      });
  }

  void run(int steps) {
    for (int step = 0; step < steps; ++step) {
      int op = pick(10);
      int t = pick(kTargets), m = pick(kMethods);
      if (op < 6) {
        double due = now_ + 0.25 * pick(4);
        float repeat = pick(3) == 0 ? 0.25f * static_cast<float>(1 + pick(2)) : 0.0f;
        queue_.schedule(*targets_[t], &fns_[m], &names[m], due, repeat);
        model_.schedule(t, m, due, repeat);
      } else if (op < 7) {
        bool all = pick(2) == 0;
        queue_.cancel(*targets_[t], all ? std::string_view{} : names[m]);
        model_.cancel(t, all ? -1 : m);
      } else {
        now_ += 0.25;
        flush();
      }
      ASSERT_EQ(fired_, model_log_) << "step " << step;
      ASSERT_EQ(queue_.pending(*targets_[t], names[m]), model_.pending(t, m)) << "step " << step;
      ASSERT_EQ(queue_.pending(*targets_[t], {}), model_.pending(t, -1)) << "step " << step;
      ASSERT_EQ(queue_.size(), model_.size()) << "step " << step;
    }
  }

 private:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  int index_of(const Component& c) const {
    return static_cast<int>(std::find(targets_.begin(), targets_.end(), &c) - targets_.begin());
  }

  void flush() {
    queue_.flush(now_);
    // The model's flush: the earliest (due, seq) call that is due and older than the flush.
    const std::uint64_t limit = model_.next_seq;
    for (;;) {
      auto best = model_.calls.end();
      for (auto it = model_.calls.begin(); it != model_.calls.end(); ++it)
        if (!it->cancelled &&
            (best == model_.calls.end() || it->due < best->due || (it->due == best->due && it->seq < best->seq)))
          best = it;
      if (best == model_.calls.end() || best->due > now_ || best->seq >= limit) break;
      Model::Call c = *best;
      model_.calls.erase(best);
      model_log_.push_back({c.target, c.method});
      if (c.method == 2) model_.schedule(c.target, 0, now_, 0.0f);
      if (c.repeat > 0) model_.schedule(c.target, c.method, c.due + c.repeat, c.repeat);
    }
  }

  hw::test::Phone phone_;
  DelayedCalls queue_;
  std::mt19937 rng_;
  std::vector<Component*> targets_;
  std::vector<MethodFn> fns_;
  std::vector<Fired> fired_, model_log_;
  Model model_;
  double now_ = 0;
};

}  // namespace

TEST(DelayedCallQueue, RunsWhatAPlainListRunsInTheSameOrder) {
  struct Case {
    std::uint32_t renumber_at;
    unsigned seed;
  } cases[] = {{DelayedCalls::kRenumberAt, 1}, {DelayedCalls::kRenumberAt, 2}, {5, 3}, {40, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE("renumber at " + std::to_string(c.renumber_at) + ", seed " + std::to_string(c.seed));
    QueueVsModel q(c.renumber_at, c.seed);
    q.run(1000);
  }
}

TEST(DelayedCallQueue, ANotANumberDelayMeansTheNextFrameAndLeavesTheOrderAlone) {
  struct Clock : Component {
    std::vector<std::string> order;
    void First() { order.push_back("First"); }
    void Second() { order.push_back("Second"); }
    static void declare_methods(MethodTable& t) {
      t.add("First", &Clock::First);
      t.add("Second", &Clock::Second);
    }
  };
  hw::test::Phone phone({.frame_time_s = 0.1f});
  auto& c = phone->create_object("c").add_component<Clock>();
  c.invoke("Second", 0.15f);
  c.invoke("First", std::numeric_limits<float>::quiet_NaN());
  phone.frame();
  EXPECT_EQ(c.order, (std::vector<std::string>{"First"}));
  phone.frame();
  EXPECT_EQ(c.order, (std::vector<std::string>{"First", "Second"}));
}

TEST(DelayedCallQueue, ACallThatFlushesTheQueueItselfKeepsItsOwnSlot) {
  struct Nested : Component {
    int ticks = 0, flushes = 0;
    void Tick() { ++ticks; }
    void FlushNow() {
      ++flushes;
      world().delayed_calls().flush(world().time().time() + 1.0);
    }
    static void declare_methods(MethodTable& t) {
      t.add("Tick", &Nested::Tick);
      t.add("FlushNow", &Nested::FlushNow);
    }
  };
  hw::test::Phone phone({.frame_time_s = 0.1f});
  auto& c = phone->create_object("c").add_component<Nested>();
  c.invoke_repeating("FlushNow", 0.0f, 10.0f);
  c.invoke("Tick", 0.5f);
  phone.frame();  // the inner flush runs the tick and empties the heap under the running call
  EXPECT_EQ(c.ticks, 1);
  EXPECT_EQ(c.flushes, 1);
  EXPECT_TRUE(c.is_invoking("FlushNow")) << "the outer call's repeat survives the inner flush";
}

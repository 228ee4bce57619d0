/*
 * Checks when coroutines resume, what ends them and what they release. Runner's routines note the
 * frame number or bump a counter around each wait, and the tests step the world and compare. A
 * routine belongs to the component that started it: it runs at once to its first wait and stops
 * for good when its object is deactivated or destroyed. Several tests finish by checking that the
 * world holds no routine any more.
 */
#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "support/phone.hpp"

using namespace hw::engine;

namespace {
struct Runner : Component {
  std::vector<std::string> events;
  Routine waits() {
    events.push_back("start@" + std::to_string(world().time().frame_count()));
    co_await wait_seconds(0.5f);
    events.push_back("half@" + std::to_string(world().time().frame_count()));
    co_await next_frame();
    events.push_back("next@" + std::to_string(world().time().frame_count()));
    co_await end_of_frame();
    events.push_back("eof@" + std::to_string(world().time().frame_count()));
  }
  // Counts before waiting, so starting the routine already adds one and each later frame adds
  // another.
  Routine forever(int* counter) {
    for (;;) {
      ++*counter;
      co_await next_frame();
    }
  }
  Routine deactivate_self() {
    co_await next_frame();
    game_object().set_active(false);
    events.push_back("after deactivate");  // the routine keeps running to its next wait
    co_await next_frame();
    events.push_back("never");
  }
};
}  // namespace

TEST(Routines, WaitsResumeOnExactFrames) {
  hw::test::Phone phone({.frame_time_s = 0.1f});
  auto& r = phone->create_object("r").add_component<Runner>();
  r.start_routine(r.waits());  // the body runs at once up to its first wait
  ASSERT_EQ(r.events, (std::vector<std::string>{"start@0"}));
  phone.frames(4);  // time 0.4
  EXPECT_EQ(r.events.size(), 1u);
  phone.frame();  // time 0.5 reaches the wait
  EXPECT_EQ(r.events.back(), "half@5");
  phone.frame();
  EXPECT_EQ(r.events.back(), "eof@6") << "next frame, then the end of that same frame";
  // next_frame and end_of_frame are both passed within frame 6, so two events arrive from a single
  // step and the earlier one sits at index 2.
  EXPECT_EQ(r.events[2], "next@6");
  EXPECT_EQ(phone->routines().size(), 0u);
}

TEST(Routines, StopWithTheirObject) {
  hw::test::Phone phone({.frame_time_s = 0.1f});
  auto& obj = phone->create_object("r");
  auto& r = obj.add_component<Runner>();
  int counter = 0;
  r.start_routine(r.forever(&counter));
  phone.frames(3);
  // One from the immediate start and three from the frames.
  EXPECT_EQ(counter, 4);
  obj.set_active(false);
  phone.frames(3);
  EXPECT_EQ(counter, 4) << "deactivation stops it";
  obj.set_active(true);
  phone.frames(2);
  EXPECT_EQ(counter, 4) << "and it does not come back";

  r.start_routine(r.forever(&counter));
  phone->destroy(obj);
  phone.frames(3);
  // The new routine adds one when it starts and one in the frame that removes the object, taking 4
  // to 6. The remaining two frames add nothing.
  EXPECT_EQ(counter, 6) << "it still runs in the frame its object is destroyed in";
  EXPECT_EQ(phone->routines().size(), 0u);
}

TEST(Routines, ARoutineThatDeactivatesItsObjectEndsSafely) {
  hw::test::Phone phone({.frame_time_s = 0.1f});
  auto& r = phone->create_object("r").add_component<Runner>();
  r.start_routine(r.deactivate_self());
  phone.frames(4);
  EXPECT_EQ(r.events, (std::vector<std::string>{"after deactivate"}));
  EXPECT_EQ(phone->routines().size(), 0u);
}

TEST(Routines, WaitForAnAsyncOperationAndRefuseOnInactiveObjects) {
  hw::test::Phone phone({.frame_time_s = 0.1f});
  auto& obj = phone->create_object("r");
  auto& r = obj.add_component<Runner>();
  auto op = std::make_shared<AsyncOperation>();
  bool done = false;
  struct W {
    // Parameters taken by value are stored in the coroutine's own frame, so the shared pointer
    // keeps the operation alive for as long as the routine waits.
    static Routine wait(std::shared_ptr<AsyncOperation> op, bool* done) {
      co_await wait_for(op);
      *done = true;
    }
  };
  r.start_routine(W::wait(op, &done));
  phone.frames(3);
  EXPECT_FALSE(done);
  op->finish();
  phone.frame();
  EXPECT_TRUE(done);

  obj.set_active(false);
  // An id of 0 means the routine was refused. The body must not run at all, although the operation
  // it would wait for is already done.
  EXPECT_EQ(r.start_routine(W::wait(op, &done)), 0u);
  EXPECT_TRUE(phone.log().contains("Routine not started: r is inactive"));
}

TEST(Routines, WaitsReleaseWhatTheyHoldExactlyOnce) {
  // The awaitables must not leave an owning temporary behind in the co_await operand:
  // the operation's count comes back to the test's own reference once the routines end,
  // also for one stopped while it waits.
  hw::test::Phone phone({.frame_time_s = 0.1f});
  auto& obj = phone->create_object("r");
  auto& r = obj.add_component<Runner>();
  auto op = std::make_shared<AsyncOperation>();
  struct W {
    static Routine wait(std::shared_ptr<AsyncOperation> op, int* done) {
      co_await wait_for(op);
      AsyncOperation* raw = op.get();  // predicates capture pointers to what the frame owns
      co_await wait_until([raw] { return raw->is_done(); });
      ++*done;
    }
  };
  int done = 0;
  r.start_routine(W::wait(op, &done));
  r.start_routine(W::wait(op, &done));
  phone.frames(2);
  op->finish();
  phone.frames(3);
  EXPECT_EQ(done, 2);
  // Each routine held its own copy of the pointer. A copy that was never released would leave the
  // count above 1.
  EXPECT_EQ(op.use_count(), 1);
  auto pending = std::make_shared<AsyncOperation>();
  r.start_routine(W::wait(pending, &done));
  phone.frames(2);
  obj.set_active(false);  // stopped mid-wait
  phone.frames(2);
  // This routine never reaches its end, so its copy is only released if stopping it also destroys
  // its coroutine frame.
  EXPECT_EQ(pending.use_count(), 1);
  EXPECT_EQ(phone->routines().size(), 0u);
}

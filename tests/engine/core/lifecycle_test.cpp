#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "support/phone.hpp"

using namespace hw::engine;

namespace {

// Records every hook into a shared journal as "<label>:<hook>".
struct Journal {
  std::vector<std::string> lines;
  int count(const std::string& s) const {
    int n = 0;
    for (auto& l : lines) n += l == s;
    return n;
  }
};

class Probe : public Component {
 public:
  Probe(Journal& j, std::string label) : j_(j), label_(std::move(label)) {}
  std::string field = "unset";
  // Copy of field taken inside on_created. It would read "unset" if the hook ran during
  // add_component, before the builder had a chance to assign the field.
  std::string field_seen_in_created;

 protected:
  void on_created() override {
    field_seen_in_created = field;
    log("created");
  }
  void on_enabled() override { log("enabled"); }
  void on_first_active() override { log("first"); }
  void update() override { log("update"); }
  void fixed_update() override { log("fixed"); }
  void late_update() override { log("late"); }
  void on_disabled() override { log("disabled"); }
  void on_destroyed() override { log("destroyed"); }

 private:
  void log(const char* hook) { j_.lines.push_back(label_ + ":" + hook); }
  Journal& j_;
  std::string label_;
};

}  // namespace

TEST(Lifecycle, HooksRunInOrderAcrossTheFirstFrame) {
  hw::test::Phone phone({.frame_time_s = 0.02f});
  Journal j;
  phone.world().build([&] {
    auto& o = phone->create_object("a");
    o.add_component<Probe>(j, "a").field = "set by builder";
  });
  ASSERT_EQ(j.lines, (std::vector<std::string>{"a:created", "a:enabled"}));
  phone.frame();
  EXPECT_EQ(j.lines, (std::vector<std::string>{"a:created", "a:enabled", "a:first", "a:fixed", "a:update", "a:late"}));
  auto* probe = phone->find("a")->get_component<Probe>();
  EXPECT_EQ(probe->field_seen_in_created, "set by builder");
}

TEST(Lifecycle, InactiveObjectsAndDisabledComponentsSkipTheirHooks) {
  hw::test::Phone phone({.frame_time_s = 0.02f});
  Journal j;
  GameObject* parent = nullptr;
  Probe* disabled = nullptr;
  phone.world().build([&] {
    parent = &phone->create_object("parent");
    parent->set_active(false);
    auto& child = phone->create_object("child", parent);
    child.add_component<Probe>(j, "child");
    auto& other = phone->create_object("other");
    disabled = &other.add_component<Probe>(j, "off");
    // Disabled while the hooks are still held back, so the component is created but never receives
    // enabled or an update.
    disabled->set_enabled(false);
  });
  phone.frames(3);
  EXPECT_EQ(j.count("off:created"), 1);
  EXPECT_EQ(j.count("off:enabled"), 0);
  EXPECT_EQ(j.count("off:update"), 0);
  EXPECT_EQ(j.count("child:created"), 0) << "an inactive hierarchy is not woken";

  // Activating the parent wakes the whole hierarchy, then it steps.
  parent->set_active(true);
  // Both hooks run inside set_active itself, before another frame is stepped. Only on_first_active
  // and the updates wait for the next frame.
  EXPECT_EQ(j.count("child:created"), 1);
  EXPECT_EQ(j.count("child:enabled"), 1);
  phone.frame();
  EXPECT_EQ(j.count("child:first"), 1);
  EXPECT_EQ(j.count("child:update"), 1);

  // Deactivating disables, and nothing steps until reactivated (no second created/first).
  parent->set_active(false);
  EXPECT_EQ(j.count("child:disabled"), 1);
  phone.frames(2);
  EXPECT_EQ(j.count("child:update"), 1);
  parent->set_active(true);
  phone.frame();
  // Creation and first activation happen once in a component's life, so their counts stay at 1.
  // Enabling repeats with each activation and reaches 2, and the one new frame brings the updates
  // to 2.
  EXPECT_EQ(j.count("child:created"), 1);
  EXPECT_EQ(j.count("child:enabled"), 2);
  EXPECT_EQ(j.count("child:first"), 1);
  EXPECT_EQ(j.count("child:update"), 2);
}

TEST(Lifecycle, DestroyHappensAtTheEndOfTheFrame) {
  hw::test::Phone phone({.frame_time_s = 0.02f});
  Journal j;
  GameObject* victim = nullptr;
  phone.world().build([&] {
    victim = &phone->create_object("victim");
    victim->add_component<Probe>(j, "v");
    phone->create_object("kid", victim).add_component<Probe>(j, "k");
  });
  phone.frame();
  // The handles are taken while the object is alive, because the plain victim pointer must not be
  // used once the frame has removed it. They turn false at that point and can still say that their
  // target was destroyed.
  Ref<GameObject> handle = victim->ref();
  Ref<Probe> probe = victim->get_component<Probe>()->ref<Probe>();

  phone->destroy(*victim);
  EXPECT_TRUE(handle) << "still there until the frame ends";
  EXPECT_EQ(j.count("v:destroyed"), 0);
  phone.frame();
  EXPECT_FALSE(handle);
  EXPECT_FALSE(probe);
  EXPECT_TRUE(handle.was_destroyed());
  // One update comes from the frame before destroy and one from the frame that ends with the
  // removal.
  EXPECT_EQ(j.count("v:update"), 2) << "it still stepped in the frame it was destroyed in";
  EXPECT_EQ(j.count("v:disabled"), 1);
  EXPECT_EQ(j.count("v:destroyed"), 1);
  EXPECT_EQ(j.count("k:destroyed"), 1) << "children go with their parent";
  EXPECT_EQ(phone->find("kid"), nullptr);
}

TEST(Lifecycle, DelayedDestroyUsesEngineTime) {
  hw::test::Phone phone({.frame_time_s = 0.1f});
  auto& o = phone->create_object("timed");
  Ref<GameObject> h = o.ref();
  phone->destroy(o, 0.5f);
  // Frames end at 0.1, 0.2, 0.3 and 0.4, all short of the 0.5 s delay. The fifth frame reaches it
  // and removes the object.
  phone.frames(4);
  EXPECT_TRUE(h);
  phone.frame();
  EXPECT_FALSE(h);
}

TEST(Lookups, NameAndTagSeeActiveObjectsOnly) {
  hw::test::Phone phone;
  auto& a = phone->create_object("Door");
  a.set_tag("CanGrab");
  auto& b = phone->create_object("Door");
  b.set_tag("CanGrab");
  // The first Door is the one switched off, so a lookup that ignored the active flag would return
  // a and not b.
  a.set_active(false);
  EXPECT_EQ(phone->find("Door"), &b);
  EXPECT_EQ(phone->find_with_tag("CanGrab"), &b);
  EXPECT_EQ(phone->find_all_with_tag("CanGrab").size(), 1u);
  b.set_active(false);
  EXPECT_EQ(phone->find("Door"), nullptr);
  EXPECT_EQ(phone->find_with_tag("CanGrab"), nullptr);

  // A child of an inactive parent is inactive in the hierarchy, whatever its own flag.
  auto& parent = phone->create_object("parent");
  phone->create_object("kid", &parent);
  parent.set_active(false);
  EXPECT_EQ(phone->find("kid"), nullptr);
  EXPECT_NE(parent.transform().find("kid"), nullptr) << "transform lookups see inactive children";
}

namespace {
class Counter : public Component {
 public:
  int ticks = 0;
  int with_arg = 0;
  std::vector<double> fired_at;
  void Tick() {
    ++ticks;
    fired_at.push_back(world().time().time());
  }
  void Add(int n) { with_arg += n; }
  void StopSelf() {
    cancel_invoke("StopSelf");
    ++ticks;
  }
  static void declare_methods(MethodTable& t) {
    t.add("Tick", &Counter::Tick);
    t.add("Add", &Counter::Add);
    t.add("StopSelf", &Counter::StopSelf);
  }
};
}  // namespace

TEST(DelayedCalls, FireOnTheFirstFrameThatReachesTheDueTime) {
  hw::test::Phone phone({.frame_time_s = 0.1f});
  auto& c = phone->create_object("c").add_component<Counter>();
  c.invoke("Tick", 0.25f);  // due at 0.25: frames end at 0.1, 0.2, 0.3
  EXPECT_TRUE(c.is_invoking("Tick"));
  phone.frames(2);
  EXPECT_EQ(c.ticks, 0);
  phone.frame();
  EXPECT_EQ(c.ticks, 1);
  // The method sees the time of the frame it runs in, 0.3, and not the time it was due, 0.25.
  EXPECT_NEAR(c.fired_at[0], 0.3, 1e-6);
  EXPECT_FALSE(c.is_invoking("Tick"));
}

TEST(DelayedCalls, RepeatCancelAndDisabledComponents) {
  hw::test::Phone phone({.frame_time_s = 0.5f});
  auto& c = phone->create_object("c").add_component<Counter>();
  c.invoke_repeating("Tick", 1.0f, 1.0f);
  c.set_enabled(false);  // still fires while disabled
  // Six frames of 0.5 s: the call is due at 1, 2 and 3 s, which gives three ticks.
  phone.run(3.0);
  EXPECT_EQ(c.ticks, 3);
  c.cancel_invoke("Tick");
  // Without a name, is_invoking asks about any pending call of the component.
  EXPECT_FALSE(c.is_invoking());
  phone.run(3.0);
  EXPECT_EQ(c.ticks, 3);

  // A repeating call that cancels itself from inside stops after one run.
  c.invoke_repeating("StopSelf", 0.0f, 0.5f);
  phone.run(3.0);
  EXPECT_EQ(c.ticks, 4);
}

TEST(DelayedCalls, UnknownNamesAreLoggedAndGoneObjectsDropTheirCalls) {
  hw::test::Phone phone({.frame_time_s = 0.1f});
  auto& obj = phone->create_object("c");
  auto& c = obj.add_component<Counter>();
  c.invoke("NoSuchMethod", 0.1f);
  // The name is checked when the call is scheduled, so the message is there before any frame has
  // run and nothing is queued.
  EXPECT_TRUE(phone.log().contains("Delayed call of unknown method Counter.NoSuchMethod"));
  EXPECT_FALSE(c.is_invoking());

  c.invoke("Tick", 0.3f);
  // The object goes at the end of the next frame, at 0.1 s, well before the Tick due at 0.3 s. Its
  // queued call has to go with it.
  phone->destroy(obj);
  phone.run(1.0);  // must not call into a destroyed component
  EXPECT_EQ(phone->delayed_calls().size(), 0u);
}

TEST(DelayedCalls, CallsScheduledDuringAFlushWaitForTheNextFrame) {
  struct Chain : Component {
    int runs = 0;
    std::vector<std::uint64_t> frames;
    void Again() {
      frames.push_back(world().time().frame_count());
      // Schedules itself again with no delay from inside the running call. If the same pass picked
      // that up, all three runs would record frame 1 instead of 1, 2 and 3. The limit of 3 leaves
      // the last two frames of the test idle.
      if (++runs < 3) invoke("Again", 0.0f);
    }
    static void declare_methods(MethodTable& t) { t.add("Again", &Chain::Again); }
  };
  hw::test::Phone phone({.frame_time_s = 0.1f});
  auto& c = phone->create_object("c").add_component<Chain>();
  c.invoke("Again", 0.0f);
  phone.frames(5);
  EXPECT_EQ(c.frames, (std::vector<std::uint64_t>{1, 2, 3}));
}

TEST(NamedMethods, CallByNameWithArgumentsAndBadCalls) {
  hw::test::Phone phone;
  auto& c = phone->create_object("c").add_component<Counter>();
  EXPECT_TRUE(c.call_method("Add", {CallValue(std::int32_t{4})}));
  EXPECT_EQ(c.with_arg, 4);
  // The method exists but a string does not convert to its int parameter. The call returns false
  // and logs the argument types, and unlike an unknown name this counts as a known method.
  EXPECT_FALSE(c.call_method("Add", {CallValue(std::string("x"))}));
  EXPECT_TRUE(phone.log().contains("Method Counter.Add cannot take the arguments (string)"));
  EXPECT_FALSE(c.call_method("Missing"));
  EXPECT_TRUE(phone.log().contains("Unknown method Counter.Missing on c"));
}

TEST(Lifecycle, ABuildOpenedByACreationHookKeepsTheOuterBuildsHooks) {
  // A creation hook that instantiates a template opens a build scope of its own while the
  // outer build still has components waiting for their hooks.
  struct Spawner : Component {
    void on_created() override { world().templates().instantiate("Child"); }
  };
  hw::test::Phone phone;
  Journal j;
  phone->templates().add("Child", [&j](World& w) -> GameObject& {
    auto& o = w.create_object("Child");
    o.add_component<Probe>(j, "child");
    return o;
  });
  phone.world().build([&] {
    // The order matters: the spawner's on_created runs the nested build while the after component
    // is still waiting. Counts of exactly 1 show that its hooks were neither lost nor run twice.
    phone->create_object("spawner").add_component<Spawner>();
    phone->create_object("after").add_component<Probe>(j, "after");
  });
  EXPECT_EQ(j.count("child:created"), 1);
  EXPECT_EQ(j.count("after:created"), 1);
  EXPECT_EQ(j.count("after:enabled"), 1);
}

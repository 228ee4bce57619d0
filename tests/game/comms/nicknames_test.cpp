// Nicknames: the field's first start and later starts, what the room sees, own-name labels,
// name tags and ChangeName across clients.
#include "game/comms/nicknames.hpp"

#include <gtest/gtest.h>

#include <regex>

#include "engine/core/game_object.hpp"
#include "engine/network/network_system.hpp"
#include "engine/network/network_view.hpp"
#include "engine/render/world_text.hpp"
#include "engine/ui/ui_factory.hpp"
#include "game/comms/nickname_widgets.hpp"
#include "game/core/pref_keys.hpp"
#include "support/phone.hpp"
#include "support/room.hpp"

namespace hw::game {
namespace {

using engine::GameObject;

PlayerNameManager& field_on(test::Phone& p) {
  PlayerNameManager* m = nullptr;
  p->build([&] {
    GameObject& canvas = engine::ui::make_canvas(p.world(), "Canvas");
    m = &build_nickname_field(p.world(), canvas, {{0.5f, 0.5f}, {360, 60}, {0, 0}});
  });
  p.frame();
  return *m;
}

std::string field_text(PlayerNameManager& m) { return m.usernameInput.get()->text(); }

TEST(Nicknames, GeneratedNamesHaveFourDigits) {
  EXPECT_EQ(generated_nickname(42), "Player 0042");
  EXPECT_EQ(generated_nickname(0), "Player 0000");
  EXPECT_EQ(generated_nickname(9999), "Player 9999");
}

TEST(Nicknames, FirstStartGeneratesStoresAndNamesThePlayerAndTheNextStartKeepsIt) {
  test::TempDir dir;
  test::PhoneOptions o;
  o.persistent_prefs = true;
  o.prefs_path = dir.file("prefs.bin");
  std::string name;
  {
    test::Phone first(o);
    PlayerNameManager& m = field_on(first);
    name = field_text(m);
    EXPECT_TRUE(std::regex_match(name, std::regex("Player [0-9]{4}"))) << name;
    EXPECT_EQ(keys::get(first.prefs(), keys::kUsername), name);
    EXPECT_EQ(engine::NetworkSystem::of(first.world()).client().nickname(), name);
    first->flush_prefs();
  }
  test::Phone second(o);
  PlayerNameManager& again = field_on(second);
  EXPECT_EQ(field_text(again), name);
  EXPECT_EQ(engine::NetworkSystem::of(second.world()).client().nickname(), name);
}

TEST(Nicknames, EveryKeystrokeRenamesAtOnceAndAnEmptyNameIsStored) {
  test::Phone p;
  keys::set(p.prefs(), keys::kUsername, "Ann");
  PlayerNameManager& m = field_on(p);
  engine::ui::InputField& field = *m.usernameInput.get();
  field.focus();
  field.type("a");
  EXPECT_EQ(keys::get(p.prefs(), keys::kUsername), "Anna");
  EXPECT_EQ(engine::NetworkSystem::of(p.world()).client().nickname(), "Anna");
  for (int i = 0; i < 4; ++i) field.backspace();
  EXPECT_TRUE(keys::has(p.prefs(), keys::kUsername));
  EXPECT_EQ(keys::get(p.prefs(), keys::kUsername), "");
}

TEST(Nicknames, TheFieldTakesNoMoreThanTheServiceAccepts) {
  test::Phone p;
  keys::set(p.prefs(), keys::kUsername, "");
  PlayerNameManager& m = field_on(p);
  engine::ui::InputField& field = *m.usernameInput.get();
  field.focus();
  field.type(std::string(40, 'x'));
  EXPECT_EQ(keys::get(p.prefs(), keys::kUsername), std::string(kNicknameCharacterLimit, 'x'));
}

TEST(Nicknames, OwnNameLabelsFollowTheNicknameEveryFrame) {
  test::Phone p;
  NickNameMenu* menu = nullptr;
  p->build([&] {
    GameObject& canvas = engine::ui::make_canvas(p.world(), "Canvas");
    menu = &build_own_name_label<NickNameMenu>(p.world(), canvas, {});
  });
  engine::NetworkSystem::of(p.world()).client().set_nickname("Zoe");
  p.frame();
  EXPECT_EQ(menu->text.get()->text(), "Zoe");
  engine::NetworkSystem::of(p.world()).client().set_nickname("Zed");
  p.frame();
  EXPECT_EQ(menu->text.get()->text(), "Zed");
}

// A networked object with a name tag and ChangeName, as the avatar carries them.
void register_tagged(engine::World& w) {
  w.templates().add("Tagged", [](engine::World& world) -> GameObject& {
    GameObject& o = world.create_object("Tagged");
    auto& view = o.add_component<engine::NetworkView>();
    GameObject& tag = world.create_object("playerText", &o);
    auto& text = tag.add_component<engine::WorldText>();
    auto& user = o.add_component<UserName>();
    user.playerPV = view.ref<engine::NetworkView>();
    user.text = text.ref<engine::WorldText>();
    o.add_component<ChangeName>();
    return o;
  });
}

TEST(Nicknames, TagsShowTheOwnersNameAsItWasAndObjectsAreNamedAfterTheActorOnEveryClient) {
  test::RoomFixture room;
  test::Phone& a = room.add_phone("alice");
  test::Phone& b = room.add_phone("bob");
  test::Phone& c = room.add_phone("carl");
  for (test::Phone* p : {&a, &b, &c}) register_tagged(p->world());
  ASSERT_TRUE(room.gather({&a, &b, &c}, "12345"));
  int view = room.net(c).client().instantiate("Tagged", {}, {});
  ASSERT_NE(view, 0);
  room.frames(10);
  for (test::Phone* p : {&a, &b, &c}) {
    GameObject* o = (*p)->find("ActorNumber 3");
    ASSERT_NE(o, nullptr) << (*p)->name();
    EXPECT_EQ(o->transform().find("playerText")->game_object().get_component<engine::WorldText>()->text, "carl")
        << (*p)->name();
  }
  // A later rename reaches the service, not a tag made before it.
  room.client(c).set_nickname("carlos");
  room.frames(10);
  EXPECT_EQ(room.client(a).find_player(3)->nickname, "carlos");
  EXPECT_EQ(
      a->find("ActorNumber 3")->transform().find("playerText")->game_object().get_component<engine::WorldText>()->text,
      "carl");
}

TEST(Nicknames, AFrozenAvatarsTagSaysItsOwnerIsReconnectingUntilTheOwnerIsBack) {
  test::RoomFixture room;
  test::Phone& a = room.add_phone("alice");
  test::Phone& c = room.add_phone("carl");
  for (test::Phone* p : {&a, &c}) register_tagged(p->world());
  keys::set(a.prefs(), keys::kLanguage, "Eng");
  ASSERT_TRUE(room.gather({&a, &c}, "12345"));
  ASSERT_NE(room.net(c).client().instantiate("Tagged", {}, {}), 0);
  room.frames(10);
  GameObject* copy = a->find("ActorNumber 2");
  ASSERT_NE(copy, nullptr);
  auto* tag = copy->transform().find("playerText")->game_object().get_component<engine::WorldText>();
  auto* name = copy->get_component<UserName>();
  net::PlayerInfo carl{2, "carl"};
  net::PlayerInfo other{1, "alice"};
  name->on_player_inactive(other);
  EXPECT_EQ(tag->text, "carl") << "another player's drop leaves this tag alone";
  name->on_player_inactive(carl);
  EXPECT_EQ(tag->text, "carl (reconnecting)");
  name->on_player_active(carl);
  EXPECT_EQ(tag->text, "carl");
}

TEST(Nicknames, MissingReferencesAreNamedInTheLog) {
  test::Phone p;
  p.log().set_capture(true);
  p->build([&] {
    p->create_object("Field").add_component<PlayerNameManager>();
    p->create_object("Tag").add_component<UserName>();
  });
  p.frame();
  EXPECT_TRUE(p.log().contains("PlayerNameManager on Field: usernameInput is not set"));
  EXPECT_TRUE(p.log().contains("UserName on Tag: playerPV is not set"));
}

}  // namespace
}  // namespace hw::game

#include "game/lobby/menu_loader.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/network/network_system.hpp"
#include "game/lobby/scene_indices.hpp"

namespace hw::game {

// ---- MenuLoader ---------------------------------------------------------------------------

void MenuLoader::declare_methods(engine::MethodTable& t) {
  t.add("OnClickStart", &MenuLoader::OnClickStart);
  t.add("OnClickExit", &MenuLoader::OnClickExit);
}

void MenuLoader::on_first_active() {
  auto* a = game_object().get_component<engine::anim::Animator>();
  // Without the component the reference becomes empty, replacing whatever was assigned before;
  // OnClickStart then logs the gap.
  anim = a ? a->ref<engine::anim::Animator>() : engine::Ref<engine::anim::Animator>();
  auto* s = game_object().get_component<engine::audio::AudioSource>();
  audio = s ? s->ref<engine::audio::AudioSource>() : engine::Ref<engine::audio::AudioSource>();
}

void MenuLoader::OnClickStart() {
  if (auto* a1 = audio1.get()) a1->stop();
  start_routine(load_lobby());
  if (auto* s = audio.get()) {
    if (din) s->play_one_shot(din);
  } else {
    world().log().error(logcat::game, "MenuLoader: no sound source on " + game_object().name());
  }
  if (auto* a = anim.get()) a->play("zatuhanie");
  else world().log().error(logcat::game, "MenuLoader: no animator on " + game_object().name());
  if (auto* a = animtwo.get()) a->play("alphaa");
  else world().log().error(logcat::game, "MenuLoader: animtwo is not set");
}

engine::Routine MenuLoader::load_lobby() {
  co_await engine::wait_seconds(1.0f);
  world().scenes().load(scene_index::kLobby);
}

void MenuLoader::OnClickExit() { world().app().quit(); }

// ---- launcher2 ----------------------------------------------------------------------------

void launcher2::declare_methods(engine::MethodTable& t) {
  t.add("StartGame", &launcher2::StartGame);
  t.add("ConnectStart", &launcher2::ConnectStart);
  t.add("DisconnectPlayer", &launcher2::DisconnectPlayer);
  t.add("LoadMatchLoading", &launcher2::LoadMatchLoading);
}

void launcher2::on_first_active() {
  engine::NetworkSystem::of(world()).client().disconnect();
  engine::GameObject* c = canvas ? &canvas->game_object() : nullptr;
  auto* a = c ? c->get_component<engine::anim::Animator>() : nullptr;
  if (a) anim = a->ref<engine::anim::Animator>();
  else world().log().error(logcat::game, "launcher2: the canvas has no animator");
}

void launcher2::StartGame() {
  // The offline room is requested first, so it precedes the level load that goes through the same
  // client a second later.
  ConnectStart();
  if (auto* a = anim.get()) a->set_bool("isPlay", true);
  // The string has to match the name registered in declare_methods; renaming one means renaming
  // the other.
  invoke("LoadMatchLoading", 1.0f);
}

void launcher2::LoadMatchLoading() {
  engine::NetworkSystem::of(world()).client().load_level(scene_index::kMatchLoading);
}

void launcher2::ConnectStart() {
  auto& client = engine::NetworkSystem::of(world()).client();
  client.set_offline_mode(true);
  client.create_room(kSoloRoomName);
  world().log().info(logcat::game, "Connected to Master");
}

void launcher2::DisconnectPlayer() { leave_match_room(world()); }

bool leave_match_room(engine::World& world) {
  auto& client = engine::NetworkSystem::of(world).client();
  const bool left = client.leave_room(true);
  client.set_offline_mode(false);
  return left;
}

}  // namespace hw::game

#include "game/comms/voice_roster.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log_categories.hpp"
#include "engine/core/world.hpp"
#include "engine/network/network_system.hpp"
#include "engine/ui/ui_factory.hpp"
#include "engine/voice/voice_system.hpp"
#include "game/core/localised_label.hpp"

namespace hw::game {

using engine::GameObject;
namespace ui = engine::ui;

namespace {
void show(engine::Ref<GameObject>& o, bool on) {
  if (GameObject* g = o.get(); g && g->active_self() != on) g->set_active(on);
}
}  // namespace

void VoicePlayerRow::ToggleMute() {
  auto& v = engine::voice::VoiceSystem::of(world());
  v.set_muted(actor, !v.muted(actor));
}

void VoicePlayerRow::OnVolumeChanged(float volume) {
  engine::voice::VoiceSystem::of(world()).set_volume(actor, volume);
}

void VoicePlayerRow::late_update() {
  auto& v = engine::voice::VoiceSystem::of(world());
  // Out of the room (a guest just kicked, its list not yet gone) the local actor number is
  // 0 and its own row would read as another player's.
  auto& net = engine::NetworkSystem::of(world());
  bool other = net.client().in_room() && actor != 0 && actor != net.local_actor();
  show(muteButton, other);
  if (auto* s = volumeSlider.get()) {
    if (s->game_object().active_self() != other) s->game_object().set_active(other);
    if (shown_for_ != actor) {
      s->set_value_without_notify(v.volume(actor));
      shown_for_ = actor;
    }
  }
  bool muted = v.muted(actor);
  show(muteCaption, !muted);
  show(unmuteCaption, muted);
  show(speakingMarker, actor != 0 && v.speaking(actor));
}

VoicePlayerRow& add_voice_controls(GameObject& row, bool with_name_label) {
  engine::World& w = row.world();
  auto& r = row.add_component<VoicePlayerRow>();
  // Right to left from the row's right edge: slider, mute toggle. The pause menu's rows
  // (380 px) put the speaking marker and the name left of them, each a little narrower than
  // it could be so the mute toggle is wide enough for "Заглушить" with the rim clear of it;
  // the lobby's rows (600 px) show their name in the middle, so the marker goes to the
  // left, clear of it.
  struct Layout {
    float slider_w, slider_x, mute_w, mute_x;
    engine::Vec2 marker_anchor;
    float marker_x;
  };
  const Layout at =
      with_name_label ? Layout{82, -45, 132, -156, {1, 0.5f}, -242} : Layout{84, -48, 130, -165, {0, 0.5f}, 150};
  // The slider carries an empty text as what takes the hits, so the painter draws it as a
  // track with its knob rather than as a plain image.
  GameObject& slider = ui::make_rect(w, row, "VoiceVolume", {{1, 0.5f}, {at.slider_w, 32}, {at.slider_x, 0}});
  slider.add_component<ui::Text>().raycast_target = true;
  auto& slider_c = slider.add_component<ui::Slider>();
  slider_c.min_value = 0;
  slider_c.max_value = 2;
  slider_c.set_value_without_notify(1);
  r.volumeSlider = slider_c.ref<ui::Slider>();
  slider_c.on_value_changed.add_dynamic_call(r, "OnVolumeChanged");
  GameObject& mute = ui::make_button(w, row, "VoiceMuteButton", {{1, 0.5f}, {at.mute_w, 46}, {at.mute_x, 0}});
  mute.get_component<ui::Button>()->on_click.add_call(r, "ToggleMute");
  // The two captions take the box of the button's own caption (clear of its rim, as every
  // button's is); that one becomes "Mute", so the button's first text is the one shown.
  GameObject& own = mute.transform().child(0)->game_object();
  const engine::Vec2 box = own.get_component<ui::RectTransform>()->size_delta;
  auto caption = [&](GameObject& c, const char* name, const FourTexts& t) -> GameObject& {
    c.set_name(name);
    auto* text = c.get_component<ui::Text>();
    text->set_text(t.eng);
    text->font_size = 18;
    text->alignment = ui::TextAlign::MiddleCenter;
    text->raycast_target = false;
    localise<TextLanguage>(c, t);
    return c;
  };
  r.muteCaption = caption(own, "MuteCaption", {"Заглушить", "Mute", "Silenciar", "Заглушити"}).ref();
  GameObject& unmute_box = ui::make_text(w, mute, "UnmuteCaption", {{0.5f, 0.5f}, {0, 0}, {0, 0}}, "");
  auto* unmute_rt = unmute_box.get_component<ui::RectTransform>();
  unmute_rt->set_stretch();
  unmute_rt->size_delta = box;
  GameObject& unmute = caption(unmute_box, "UnmuteCaption", {"Включить", "Unmute", "Ativar", "Увімкнути"});
  unmute.set_active(false);
  r.unmuteCaption = unmute.ref();
  r.muteButton = mute.ref();
  GameObject& marker = ui::make_text(w, row, "VoiceSpeaking", {at.marker_anchor, {40, 40}, {at.marker_x, 0}}, "((•))");
  marker.get_component<ui::Text>()->font_size = 20;
  marker.get_component<ui::Text>()->color = engine::Color(0.3f, 0.9f, 0.45f, 1);
  marker.set_active(false);
  r.speakingMarker = marker.ref();
  if (with_name_label) {
    // Not tall enough for two lines at its size: a "Player 1234" shrinks a little rather
    // than break in two.
    GameObject& name = ui::make_text(w, row, "VoiceName", {{0, 0.5f}, {112, 40}, {62, 0}}, "");
    auto* t = name.get_component<ui::Text>();
    t->font_size = 22;
    t->alignment = ui::TextAlign::MiddleLeft;
  }
  return r;
}

bool VoiceRoster::resolve() {
  if (list || list_path.empty()) return static_cast<bool>(list);
  auto slash = list_path.find('/');
  GameObject* root = world().find(list_path.substr(0, slash));
  engine::Transform* t =
      root && slash != std::string::npos ? root->transform().find(list_path.substr(slash + 1)) : nullptr;
  if (t) list = t->game_object().ref();
  else if (root && slash == std::string::npos) list = root->ref();
  return static_cast<bool>(list);
}

void VoiceRoster::on_first_active() {
  if (!resolve())
    world().log().warning(logcat::game, "VoiceRoster on " + game_object().name() + ": no list" +
                                            (list_path.empty() ? std::string(" set") : " at " + list_path + " yet"));
}

void VoiceRoster::update() {
  // A list a later building step adds (the pause menu) is found once it is there.
  if (!list && world().time().frame_count() % 30 == 0) resolve();
  GameObject* container = list.get();
  if (!container) return;
  auto& client = engine::NetworkSystem::of(world()).client();
  std::vector<int> now;
  if (client.in_room())
    for (const auto& p : client.players())
      if (!p.is_local) now.push_back(p.actor);
  if (now == shown_) {
    // Renames show at once.
    for (std::size_t i = 0; i < container->transform().child_count(); ++i) {
      GameObject& row = container->transform().child(i)->game_object();
      auto* r = row.get_component<VoicePlayerRow>();
      engine::Transform* name = row.transform().find("VoiceName");
      const auto* info = r ? client.find_player(r->actor) : nullptr;
      if (name && info)
        if (auto* t = name->game_object().get_component<ui::Text>(); t && t->text() != info->nickname)
          t->set_text(info->nickname);
    }
    return;
  }
  shown_ = now;
  for (std::size_t i = container->transform().child_count(); i-- > 0;)
    if (GameObject& old = container->transform().child(i)->game_object(); old.name() != "VoiceListTitle")
      world().destroy(old);
  if (!container->transform().find("VoiceListTitle"))
    world().build([&] {
      GameObject& title =
          ui::make_text(world(), *container, "VoiceListTitle", {{0.5f, 1}, {380, 40}, {0, -20}}, "Voice");
      title.get_component<ui::Text>()->font_size = 24;
      localise<TextLanguage>(title, {"Голос", "Voice", "Voz", "Голос"});
    });
  float y = -40 - row_height / 2;
  for (int actor : now) {
    world().build([&] {
      GameObject& row = ui::make_rect(world(), *container, "VoiceRow " + std::to_string(actor),
                                      {{0.5f, 1}, {380, row_height - 6}, {0, y}});
      row.add_component<ui::Image>().color = engine::Color(0.05f, 0.06f, 0.09f, 0.92f);
      row.get_component<ui::Image>()->raycast_target = false;
      VoicePlayerRow& r = add_voice_controls(row, true);
      r.actor = actor;
    });
    y -= row_height;
  }
  // The names are filled in by the next frame's pass above.
}

}  // namespace hw::game

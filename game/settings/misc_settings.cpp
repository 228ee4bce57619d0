#include "game/settings/misc_settings.hpp"

#include <charconv>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "game/core/filtringbutton.hpp"
#include "game/core/pref_keys.hpp"
#include "game/core/unset_field.hpp"

namespace hw::game {

void setregion::Europe() { keys::set(world().prefs(), keys::kRegion, "eu"); }
void setregion::Russia() { keys::set(world().prefs(), keys::kRegion, "ru"); }
void setregion::USA() { keys::set(world().prefs(), keys::kRegion, "us"); }
void setregion::ASIA() { keys::set(world().prefs(), keys::kRegion, "asia"); }

void enbsettings::OnEnb() { keys::set_flag(world().prefs(), keys::kEnbOn); }
void enbsettings::OffEnb() { keys::clear(world().prefs(), keys::kEnbOn); }

void enbturn::on_first_active() {
  if (engine::GameObject* o = enb.get()) o->set_active(keys::has(world().prefs(), keys::kEnbOn));
  else log_unset(*this, "enb");
}

void enbturnplayer::on_first_active() {
  if (engine::Component* c = volume.get()) c->set_enabled(keys::has(world().prefs(), keys::kEnbOn));
  else log_unset(*this, "volume");
}

namespace {
void show(engine::Component& owner, const engine::Ref<engine::GameObject>& r, const char* field, bool on) {
  if (engine::GameObject* o = r.get()) o->set_active(on);
  else log_unset(owner, field);
}
}  // namespace

void EnableSettings::EnabledSettings() {
  show(*this, SettingsPanel, "SettingsPanel", true);
  show(*this, buttMenu, "buttMenu", false);
  show(*this, IconMenu, "IconMenu", false);
}

void EnableSettings::DisabledSettings() {
  show(*this, SettingsPanel, "SettingsPanel", false);
  show(*this, buttMenu, "buttMenu", true);
  show(*this, IconMenu, "IconMenu", true);
}

namespace {
void lock_frame_rate(engine::World& w) {
  w.app().graphics.vsync_count = 0;
  w.app().graphics.target_frame_rate = kLockedFrameRate;
}
}  // namespace

void fpslock::on_first_active() { lock_frame_rate(world()); }
void FPSUnlock::on_created() { lock_frame_rate(world()); }

}  // namespace hw::game

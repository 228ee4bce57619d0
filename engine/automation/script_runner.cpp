#include "engine/automation/script_runner.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "engine/audio/audio_system.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/gui/gui.hpp"
#include "engine/network/network_view.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/world_text.hpp"
#include "engine/scene/camera.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/input_field.hpp"

namespace hw::engine::automation {

namespace {

std::string quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Six significant digits without trailing zeros: 2.0 prints as 2.
std::string number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

std::string vec3(const Vec3& v) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", static_cast<double>(v.x), static_cast<double>(v.y),
                static_cast<double>(v.z));
  return buf;
}

// Visits depth first, parents before children, until fn returns true. Only roots awaiting
// destruction are left out here; fn has to filter inactive objects and children that are about to
// go.
void each_object(World& world, const std::function<bool(GameObject&)>& fn) {
  std::function<bool(GameObject&)> walk = [&](GameObject& o) {
    if (fn(o)) return true;
    for (Transform* c : o.transform().children())
      if (walk(c->game_object())) return true;
    return false;
  };
  for (GameObject* root : world.root_objects())
    if (!root->destroy_pending() && walk(*root)) return;
}

// Active objects first: a name shared by a hidden template and a shown copy finds the copy.
GameObject* find_any(World& world, const std::string& name) {
  if (GameObject* o = world.find(name)) return o;
  GameObject* found = nullptr;
  each_object(world, [&](GameObject& o) {
    if (o.name() == name && !o.destroy_pending()) found = &o;
    return found != nullptr;
  });
  return found;
}

// A Text found in the object or below it wins, so an input field's own text is used only when
// there is none. An object with no label gives an empty string.
std::string label_of(GameObject& o) {
  if (auto* t = o.get_component_in_children<ui::Text>(true)) return t->visible_text();
  if (auto* f = o.get_component<ui::InputField>()) return f->text();
  if (auto* w = o.get_component_in_children<WorldText>(true)) return w->text;
  return {};
}

bool is_int(const std::string& s) {
  if (s.empty()) return false;
  char* end = nullptr;
  std::strtol(s.c_str(), &end, 10);
  return *end == '\0';
}

bool is_number(const std::string& s) {
  if (s.empty()) return false;
  char* end = nullptr;
  std::strtod(s.c_str(), &end);
  return *end == '\0';
}

// Climbs from the hit object, so a hit on a button's label counts as a hit on the button. A null
// hit gives false.
bool is_or_under(const GameObject* hit, const GameObject& target) {
  for (const Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
    if (&t->game_object() == &target) return true;
  return false;
}

}  // namespace

ScriptRunner::ScriptRunner(std::vector<Command> commands) : commands_(std::move(commands)) {}

void ScriptRunner::say(const Command& c, const std::string& result) {
  std::string line = "> " + c.source + ": " + result;
  if (output) output(line);
}

void ScriptRunner::fail(const Command& c, const std::string& why) {
  ++errors_;
  say(c, "error: " + why);
}

void ScriptRunner::advance(World& world) {
  if (!capture_started_) {
    world.log().set_capture(true);
    log_seen_ = world.log().captured().size();
    capture_started_ = true;
  }
  for (std::size_t i = 0; i < pending_.size();) {
    if (--pending_[i].frames_left <= 0) {
      auto then = std::move(pending_[i].then);
      pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
      then(world);
    } else {
      ++i;
    }
  }
  if (until_) {
    if (until_(world)) {
      until_ = nullptr;
      say(until_command_, "ok");
    } else if (world.time().unscaled_time() + 1e-9 >= until_deadline_s_) {
      until_ = nullptr;
      fail(until_command_, "still not there after " + until_command_.args[0] + " s");
    } else {
      return;
    }
  }
  if (wait_frames_ > 0 && --wait_frames_ > 0) return;
  if (wait_until_s_ >= 0) {
    if (world.time().unscaled_time() + 1e-9 < wait_until_s_) return;
    wait_until_s_ = -1;
  }
  while (next_ < commands_.size() && !waiting() && pending_.empty()) run(world, commands_[next_++]);
}

void ScriptRunner::tap_at(World& world, float x, float y) {
  Vec2 p{x, y};
  world.input().feed_touch(0, TouchPhase::Began, p);
  // The release fires at the start of the next advance() call, so press and release fall in
  // different frames. The wait of 2 then leaves one more frame before the next command runs.
  pending_.push_back({1, [p](World& w) { w.input().feed_touch(0, TouchPhase::Ended, p); }});
  wait_frames_ = 2;
}

void ScriptRunner::run(World& world, const Command& c) {
  const auto& a = c.args;
  if (c.name == "wait") {
    wait_until_s_ = world.time().unscaled_time() + std::strtod(a[0].c_str(), nullptr);
    say(c, "ok");
  } else if (c.name == "frames") {
    wait_frames_ = std::atoi(a[0].c_str());
    say(c, "ok");
  } else if (c.name == "tap") {
    tap_at(world, std::strtof(a[0].c_str(), nullptr), std::strtof(a[1].c_str(), nullptr));
    say(c, "ok");
  } else if (c.name == "drag") {
    // A finger lands at X1, Y1, moves in even steps to X2, Y2 over FRAMES frames, lifts.
    Vec2 from{std::strtof(a[0].c_str(), nullptr), std::strtof(a[1].c_str(), nullptr)};
    Vec2 to{std::strtof(a[2].c_str(), nullptr), std::strtof(a[3].c_str(), nullptr)};
    int n = std::max(1, std::atoi(a[4].c_str()));
    world.input().feed_touch(0, TouchPhase::Began, from);
    for (int i = 1; i <= n; ++i) {
      Vec2 p = from + (to - from) * (static_cast<float>(i) / static_cast<float>(n));
      pending_.push_back({i, [p](World& w) { w.input().feed_touch(0, TouchPhase::Moved, p); }});
    }
    pending_.push_back({n + 1, [to](World& w) { w.input().feed_touch(0, TouchPhase::Ended, to); }});
    wait_frames_ = n + 2;
    say(c, "ok");
  } else if (c.name == "tapon") {
    // A tap where a world object shows: the finger goes through the interface and the
    // game's own rays, as a player's would.
    GameObject* target = world.find(a[0]);
    Camera* cam = Camera::main(world);
    if (!target || !cam) {
      fail(c, !target ? "no active object named " + quote(a[0]) : std::string("no main camera"));
      return;
    }
    Vec3 s = cam->world_to_screen_point(target->transform().position());
    const Application& app = world.app();
    if (s.z <= 0 || s.x < 0 || s.y < 0 || s.x >= static_cast<float>(app.screen_width) ||
        s.y >= static_cast<float>(app.screen_height)) {
      fail(c, quote(a[0]) + " is not in view");
      return;
    }
    tap_at(world, s.x, s.y);
    char at[48];
    std::snprintf(at, sizeof at, "ok (%.0f, %.0f)", static_cast<double>(s.x), static_cast<double>(s.y));
    say(c, at);
  } else if (c.name == "click") {
    GameObject* target = world.find(a[0]);
    Vec2 center;
    if (target && ui::element_center(world, a[0], center)) {
      auto* events = ui::EventSystem::of(world);
      GameObject* hit = events ? events->raycast(center) : nullptr;
      if (!is_or_under(hit, *target)) {
        fail(c, hit ? quote(a[0]) + " is covered by " + quote(hit->name())
                    : "nothing at the centre of " + quote(a[0]) + " takes the pointer");
        return;
      }
      tap_at(world, center.x, center.y);
      say(c, "ok");
      return;
    }
    // An immediate-mode control is named by its text.
    if (auto* gs = world.system<gui::GuiSystem>()) {
      Rect r;
      if (gs->gui().drawn_rect(a[0], r)) {
        Vec2 p = gs->gui().to_screen(r.center());
        tap_at(world, p.x, p.y);
        say(c, "ok");
        return;
      }
    }
    fail(c, "no active interface element named " + quote(a[0]));
  } else if (c.name == "type") {
    GameObject* o = world.find(a[0]);
    auto* field = o ? o->get_component<ui::InputField>() : nullptr;
    if (!field) {
      fail(c, "no active input field named " + quote(a[0]));
      return;
    }
    if (!field->is_active_and_enabled() || !field->is_interactable()) {
      fail(c, quote(a[0]) + " does not take input now");
      return;
    }
    field->focus();
    ui::EventSystem::ensure(world).submit_text(c.rest);
    say(c, "ok");
  } else if (c.name == "key") {
    const std::string& mode = a[1];
    if (mode == "press") {
      world.input().feed_key(a[0], true);
      std::string k = a[0];
      pending_.push_back({1, [k](World& w) { w.input().feed_key(k, false); }});
      wait_frames_ = 2;
    } else {
      world.input().feed_key(a[0], mode == "down");
    }
    say(c, "ok");
  } else if (c.name == "axis") {
    world.input().feed_axis(a[0], std::strtof(a[1].c_str(), nullptr));
    say(c, "ok");
  } else if (c.name == "prefs") {
    PrefsStore& prefs = world.prefs();
    if (a[0] == "get") {
      auto v = prefs.raw(a[1]);
      if (!v) say(c, "absent");
      else if (auto* i = std::get_if<std::int32_t>(&*v)) say(c, "int " + std::to_string(*i));
      else if (auto* f = std::get_if<float>(&*v)) say(c, "float " + number(*f));
      else say(c, "string " + quote(std::get<std::string>(*v)));
    } else {
      const std::string& kind = a[2];
      if (kind == "int") prefs.set_int(a[1], static_cast<std::int32_t>(std::strtol(a[3].c_str(), nullptr, 10)));
      else if (kind == "float") prefs.set_float(a[1], std::strtof(a[3].c_str(), nullptr));
      else prefs.set_string(a[1], c.rest);
      say(c, "ok");
    }
  } else if (c.name == "teleport") {
    // teleport WHO X Y Z | teleport WHO PLACE. WHO is an object name, or mine:TAG for the
    // active object with that tag that this client owns (the local avatar: mine:Player).
    GameObject* who = nullptr;
    if (a[0].rfind("mine:", 0) == 0) {
      for (GameObject* o : world.find_all_with_tag(a[0].substr(5))) {
        auto* v = o->get_component<NetworkView>();
        if (!v || v->is_mine()) {
          who = o;
          break;
        }
      }
    } else {
      who = world.find(a[0]);
    }
    if (!who) {
      fail(c, "no active object " + quote(a[0]));
      return;
    }
    Vec3 to(0);
    if (a.size() == 4) {
      char* end = nullptr;
      for (int i = 0; i < 3; ++i) {
        to[i] = std::strtof(a[static_cast<std::size_t>(i) + 1].c_str(), &end);
        if (!end || *end) {
          fail(c, "not a number: " + quote(a[static_cast<std::size_t>(i) + 1]));
          return;
        }
      }
    } else if (a.size() == 2) {
      GameObject* place = find_any(world, a[1]);
      if (!place) {
        fail(c, "no object named " + quote(a[1]));
        return;
      }
      to = place->transform().position();
    } else {
      fail(c, "give a place: X Y Z or an object name");
      return;
    }
    who->transform().set_position(to);
    if (auto* body = who->get_component<Rigidbody>()) body->set_velocity(Vec3(0));
    say(c, "ok " + vec3(to));
  } else if (c.name == "print") {
    GameObject* o = find_any(world, a[0]);
    if (!o) {
      fail(c, "no object named " + quote(a[0]));
      return;
    }
    say(c, std::string("active=") + (o->active_in_hierarchy() ? "true" : "false") +
               " position=" + vec3(o->transform().position()) + " text=" + quote(label_of(*o)));
  } else if (c.name == "find") {
    std::string names;
    each_object(world, [&](GameObject& o) {
      if (!o.active_in_hierarchy() || o.destroy_pending()) return false;
      for (auto& comp : o.components())
        if (!comp->destroyed() && comp->type_name() == a[0]) {
          names += (names.empty() ? "" : ", ") + o.name();
          break;
        }
      return false;
    });
    say(c, names.empty() ? "(none)" : names);
  } else if (c.name == "call") {
    // call CLASS ... | call mine:CLASS ...: with mine:, only on an object this client owns
    // (its nearest network view is this client's), e.g. the local avatar's Health.
    const bool mine_only = a[0].rfind("mine:", 0) == 0;
    const std::string cls = mine_only ? a[0].substr(5) : a[0];
    auto owned = [](const GameObject& o) {
      for (const GameObject* p = &o; p; p = p->parent())
        if (auto* v = p->get_component<NetworkView>()) return v->is_mine();
      return true;
    };
    Component* target = nullptr;
    each_object(world, [&](GameObject& o) {
      if (!o.active_in_hierarchy() || o.destroy_pending()) return false;
      if (mine_only && !owned(o)) return false;
      for (auto& comp : o.components())
        if (comp->type_name() == cls && comp->is_active_and_enabled()) {
          target = comp.get();
          return true;
        }
      return false;
    });
    if (!target) {
      fail(c,
           std::string(mine_only ? "no active component of this client's of class " : "no active component of class ") +
               quote(cls));
      return;
    }
    CallArgs args;
    for (std::size_t i = 2; i < a.size(); ++i) {
      bool quoted = i < c.quoted.size() && c.quoted[i];
      if (!quoted && is_int(a[i])) args.emplace_back(static_cast<std::int32_t>(std::strtol(a[i].c_str(), nullptr, 10)));
      else if (!quoted && is_number(a[i])) args.emplace_back(std::strtof(a[i].c_str(), nullptr));
      else args.emplace_back(a[i]);
    }
    if (target->call_method(a[1], args)) say(c, "ok");
    else fail(c, cls + "." + a[1] + " could not be called (unknown method or arguments that do not fit; see log)");
  } else if (c.name == "scene" && a.empty()) {
    int index = world.scenes().active_index();
    say(c, index < 0 ? "-1 (none)" : std::to_string(index) + " " + world.scenes().active_name());
  } else if (c.name == "scene") {
    const SceneInfo* row = is_int(a[0]) ? world.scenes().info(std::atoi(a[0].c_str())) : world.scenes().info(a[0]);
    if (!row) {
      fail(c, "no scene " + quote(a[0]) + " in the build (" + world.scenes().describe_table() + ")");
      return;
    }
    world.scenes().load(row->build_index);
    // The switch happens at the end of this frame; the next command sees the new scene.
    pending_.push_back({1, [this, c](World&) { say(c, "ok"); }});
  } else if (c.name == "until") {
    // A readiness wait: the script goes on as soon as the condition holds, so it neither
    // sleeps longer than it must nor fails on a slow machine that needs longer.
    std::string what = a[2];
    if (a[1] == "scene")
      until_ = [what](World& w) {
        int index = w.scenes().active_index();
        return index >= 0 && (is_int(what) ? index == std::atoi(what.c_str()) : w.scenes().active_name() == what);
      };
    else if (a[1] == "text")  // an active object whose label holds the text: another player's line arrived
      until_ = [what, text = a[3]](World& w) {
        GameObject* o = w.find(what);
        return o && !o->destroy_pending() && label_of(*o).find(text) != std::string::npos;
      };
    else if (a[1] == "count")  // at least N active objects carry the class: every player's avatar is there
      until_ = [what, n = std::atoi(a[3].c_str())](World& w) {
        int found = 0;
        each_object(w, [&](GameObject& o) {
          if (!o.active_in_hierarchy() || o.destroy_pending()) return false;
          for (auto& comp : o.components())
            if (!comp->destroyed() && comp->type_name() == what) {
              ++found;
              break;
            }
          return found >= n;
        });
        return found >= n;
      };
    else
      until_ = [what](World& w) {
        GameObject* o = w.find(what);
        return o && !o->destroy_pending();
      };
    until_deadline_s_ = world.time().unscaled_time() + std::strtod(a[0].c_str(), nullptr);
    until_command_ = c;
    if (until_(world)) {
      until_ = nullptr;
      say(c, "ok");
    }
  } else if (c.name == "scenes") {
    std::string rows;
    for (const SceneInfo& row : world.scenes().table()) {
      if (!rows.empty()) rows += ", ";
      rows += std::to_string(row.build_index) + " " + row.name;
      if (!row.content_file.empty()) rows += " (" + row.content_file + ")";
    }
    say(c, rows.empty() ? "(none)" : rows);
  } else if (c.name == "log") {
    const auto& lines = world.log().captured();
    if (log_seen_ > lines.size()) log_seen_ = 0;  // someone else cleared the capture
    if (log_seen_ == lines.size()) say(c, "(none)");
    for (std::size_t i = log_seen_; i < lines.size(); ++i)
      say(c, std::string("[") + to_string(lines[i].level) + "] " + lines[i].category + ": " + lines[i].text);
    log_seen_ = lines.size();
  } else if (c.name == "sounds") {
    // What the world's sources play, then what the sound device itself is sounding.
    auto& audio = audio::AudioSystem::of(world);
    std::string line;
    for (const std::string& s : audio.playing_sources()) line += (line.empty() ? "" : ", ") + s;
    std::string device;
    for (const std::string& s : audio.backend().now_playing()) device += (device.empty() ? "" : ", ") + s;
    std::string started;
    for (const auto& [name, n] : audio.backend().take_started())
      started += (started.empty() ? "" : ", ") + name + " x" + std::to_string(n);
    say(c, "sources=[" + line + "] device=[" + device + "] started=[" + started +
               "] room=" + (audio.environment().empty() ? std::string("outdoors") : audio.environment()));
  } else if (c.name == "elements") {
    auto targets = ui::tap_targets(world, measure_text);
    if (targets.empty()) say(c, "(none)");
    auto box = [](const Rect& r) {
      char buf[96];
      std::snprintf(buf, sizeof buf, "%.0f,%.0f,%.0f,%.0f", static_cast<double>(r.x), static_cast<double>(r.y),
                    static_cast<double>(r.width), static_cast<double>(r.height));
      return std::string(buf);
    };
    for (const ui::TapTarget& t : targets)
      say(c, quote(t.name) + " rect=" + box(t.rect) +
                 (t.has_caption ? " caption=" + box(t.caption_rect) + " " + quote(t.caption) : " caption=none"));
  } else if (c.name == "texts") {
    // What the immediate-mode interface drew in its last repaint, in drawing order.
    auto* gs = world.system<gui::GuiSystem>();
    int n = 0;
    if (gs) {
      const gui::Gui& g = gs->gui();
      for (const gui::DrawCommand& d : g.drawn()) {
        if (d.text.empty()) continue;
        Vec2 bottom_left = g.to_screen({d.rect.x, d.rect.y + d.rect.height});
        char buf[96];
        std::snprintf(buf, sizeof buf, " rect=%.0f,%.0f,%.0f,%.0f", static_cast<double>(bottom_left.x),
                      static_cast<double>(bottom_left.y), static_cast<double>(d.rect.width),
                      static_cast<double>(d.rect.height));
        say(c, quote(d.text) + buf);
        ++n;
      }
    }
    if (n == 0) say(c, "(none)");
  } else if (c.name == "screenshot") {
    if (!screenshot) {
      fail(c, "no window to take a picture of (headless)");
      return;
    }
    auto r = screenshot(a[0]);
    if (r) say(c, "ok");
    else fail(c, r.error());
  } else if (c.name == "quit") {
    say(c, "ok");
    world.app().quit();
    next_ = commands_.size();
  }
}

}  // namespace hw::engine::automation

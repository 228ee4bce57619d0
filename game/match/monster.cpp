#include "game/match/monster.hpp"

#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/log_categories.hpp"
#include "engine/core/methods.hpp"
#include "engine/core/world.hpp"
#include "engine/nav/nav_surface.hpp"
#include "engine/network/network_system.hpp"
#include "engine/network/network_view.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/scene/camera.hpp"
#include "game/lobby/random.hpp"
#include "game/match/local_avatar.hpp"
#include "game/match/match_end.hpp"
#include "game/match/match_names.hpp"
#include "game/shop/economy.hpp"

namespace hw::game {

using engine::GameObject;
using engine::Vec3;

namespace {
constexpr float kNavSearch = 20.0f;
constexpr float kReach = 20.0f;

Vec3 random_inside_unit_sphere(engine::World& w) {
  auto& rng = w.shared<GameRandom>().engine;
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (;;) {
    Vec3 p(u(rng), u(rng), u(rng));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}
}  // namespace

// ---- monster ------------------------------------------------------------------------------

void monster::declare_methods(engine::MethodTable& t) {
  t.add("checkSight", &monster::checkSight);
  t.add("death", &monster::death);
  t.add("footstep", &monster::footstep);
  t.add("reset", &monster::reset);
  t.add("idlesearch", &monster::idlesearch);
  t.add("Inst", &monster::Inst);
}

GameObject* monster::find_player() const { return find_local_avatar(world()); }

hw::game::player* monster::player_component() const {
  GameObject* p = player.get();
  return p ? p->get_component<hw::game::player>() : nullptr;
}

void monster::speed(float s) {
  if (auto* n = nav.get()) n->speed = s;
  if (auto* a = anim.get()) a->speed = s;
}

void monster::on_first_active() {
  if (GameObject* p = find_player()) player = p->ref();
  if (auto* n = game_object().get_component<engine::NavMeshAgent>()) nav = n->ref<engine::NavMeshAgent>();
  if (auto* s = game_object().get_component<engine::audio::AudioSource>()) sound = s->ref<engine::audio::AudioSource>();
  if (auto* a = game_object().get_component<engine::anim::Animator>()) anim = a->ref<engine::anim::Animator>();
  if (!nav) world().log().error(logcat::game, "monster " + game_object().name() + ": no navigation agent");
  if (!anim) world().log().error(logcat::game, "monster " + game_object().name() + ": no animator");
  speed(0.5f);
}

void monster::update() {
  if (!alive) return;
  engine::NavMeshAgent* n = nav.get();
  if (!n) return;
  if (auto* a = anim.get()) a->set_float(match_names::kVelocity, glm::length(n->velocity()));
  float dt = world().time().delta_time();

  if (state == "idle") {
    GameObject* p = player.get();
    if (!p || !p->active_in_hierarchy()) {
      // Nobody to hunt yet (or the victim is gone): wait here and look again.
      if (GameObject* found = find_player()) player = found->ref();
      p = player.get();
    }
    if (p && p->active_in_hierarchy()) {
      Vec3 r = random_inside_unit_sphere(world());
      Vec3 centre = (highAlert ? p->transform().position() : transform().position()) + r * alertness;
      auto hit = engine::NavSurface::of(world()).sample_position(centre, kNavSearch);
      if (highAlert) {
        alertness += 5;
        if (alertness > 5) {
          highAlert = false;
          speed(1.5f);
        }
      }
      // No surface near the point: stay idle and draw again next frame.
      if (hit && n->set_destination(hit->position)) state = "walk";
    }
  }
  if (state == "walk") {
    if (n->remaining_distance() <= n->stopping_distance && !n->path_pending()) {
      state = "search";
      wait = 0.5f;
    }
  }
  if (state == "search") {
    if (wait > 0) {
      wait -= dt;
      transform().rotate(engine::vec::up, 30.0f * dt, engine::Space::Self);
    } else {
      state = "idle";
    }
  }
  if (state == "chase") {
    GameObject* p = player.get();
    if (!p) {
      state = "idle";
    } else {
      n->set_destination(p->transform().position());
      state = "hunt";
      float d = glm::length(transform().position() - p->transform().position());
      if (d <= kReach && n->remaining_distance() <= n->stopping_distance + 1 && !n->path_pending()) kill();
    }
  }
  if (state == "hunt") {
    if (n->remaining_distance() <= n->stopping_distance && !n->path_pending()) invoke("idlesearch", 1.0f);
  }
  if (state == "kill") {
    alive = false;
    n->set_stopped(true);
    if (auto* pc = player_component()) pc->alive = false;
    invoke("Inst", 2.0f);
  }
}

void monster::kill() {
  GameObject* p = player.get();
  if (!p) return;
  // The main camera is under the avatar: find it before the avatar goes dark.
  engine::Camera* cam = local_main_camera(world());
  hw::game::player* pc = player_component();
  p->set_active(false);
  if (!pc || !pc->alive) return;  // already dead: hidden, nothing more
  state = "kill";
  pc->alive = false;
  if (GameObject* dc = deathCam.get()) {
    dc->set_active(true);
    if (cam) dc->transform().set_position_and_rotation(cam->transform().position(), cam->transform().rotation());
  } else {
    world().log().error(logcat::game, "monster " + game_object().name() + ": deathCam is not set");
  }
  if (cam) cam->game_object().set_active(false);
  if (auto* g = growl.get()) {
    g->pitch = 0.7f;
    g->play();
  }
  invoke("reset", 1.0f);
}

Vec3 monster::sight_point() const {
  GameObject* p = player.get();
  if (!p) return Vec3(0);
  // The avatar's origin is at its feet; the line goes to its chest.
  if (engine::Transform* chest = p->transform().find(match_names::kPlayer1)) return chest->position();
  return p->transform().position();
}

void monster::checkSight() {
  if (!alive || dead_) return;
  GameObject* p = player.get();
  engine::Transform* e = eyes.get();
  if (!p || !e) return;
  auto* physics = world().system<engine::PhysicsWorld>();
  if (!physics) return;
  Vec3 from = e->position();
  Vec3 to = sight_point() - from;
  float distance = glm::length(to);
  if (distance < 1e-4f) return;
  // The body parts carry trigger shapes for this line; other trigger volumes (the sight
  // volume itself, zones, pages) are not obstacles.
  for (const engine::RaycastHit& hit : physics->raycast_all(engine::Ray{from, to / distance}, distance,
                                                            engine::kAllLayers, engine::QueryTriggers::Collide)) {
    GameObject* o = hit.game_object();
    if (!o) continue;
    if (&o->transform() == &transform() || o->transform().is_child_of(transform())) continue;
    bool body = o->name() == match_names::kPlayer1 || o->name() == match_names::kPlayer2;
    if (hit.collider && hit.collider->is_trigger() && !body) continue;
    // The avatar's own hull wraps the named parts; it is no obstacle between eyes and player.
    if (!body && (o == p || o->transform().is_child_of(p->transform()))) continue;
    if (body && state != "kill") {
      state = "chase";
      speed(1.5f);
      if (auto* g = growl.get()) {
        g->pitch = 1.2f;
        g->play();
      }
    }
    return;
  }
}

void monster::death() {
  if (auto* a = anim.get()) {
    a->set_trigger(match_names::kDead);
    a->speed = 1.0f;
  }
  alive = false;
  dead_ = true;
  if (auto* n = nav.get()) n->set_stopped(true);
}

void monster::footstep(int num) {
  auto* s = sound.get();
  if (!s) return;
  if (num < 0 || num >= static_cast<int>(footsounds.size())) {
    world().log().error(logcat::game, "monster " + game_object().name() + ": no footstep clip " + std::to_string(num));
    return;
  }
  s->clip = footsounds[static_cast<std::size_t>(num)];
  s->play();
}

void monster::reset() {
  if (GameObject* p = player.get()) p->set_active(false);
  state = "search";
}

void monster::idlesearch() { state = "search"; }

void monster::Inst() {
  if (dead_) return;
  alive = true;
  if (auto* n = nav.get()) n->set_stopped(false);
  if (auto* pc = player_component()) pc->alive = true;
  GameObject* next = find_player();
  player = next ? next->ref() : engine::Ref<GameObject>();
  state = "idle";
}

// ---- player -------------------------------------------------------------------------------

void player::on_trigger_stay(engine::Collider& other) {
  GameObject& o = other.game_object();
  if (o.destroy_pending() || !o.active_in_hierarchy()) return;
  if (o.name() == match_names::kEyes) {
    GameObject* parent = o.parent();
    monster* m = parent ? parent->get_component<monster>() : nullptr;
    if (m) m->checkSight();
    return;
  }
  if (o.compare_tag(match_names::kLostPageTag)) {
    if (gameplayCanvas* c = gameplayCanvas::instance(world())) c->report_page(o);
    else world().log().error(logcat::game, "player: the level has no page counter (gameplayCanvas)");
  }
}

// ---- gameplayCanvas -----------------------------------------------------------------------

gameplayCanvas* gameplayCanvas::instance(engine::World& world) { return world.singleton<gameplayCanvas>().get(); }

void gameplayCanvas::declare_methods(engine::MethodTable& t) {
  t.add("updateCanvas", &gameplayCanvas::updateCanvas);
  t.add("findPage", &gameplayCanvas::findPage);
  t.add(std::string(match_names::kPageFoundCall), &gameplayCanvas::PageFound).remote_call();
}

void gameplayCanvas::on_created() { world().singleton<gameplayCanvas>() = ref<gameplayCanvas>(); }

void gameplayCanvas::on_first_active() { updateCanvas(); }

void gameplayCanvas::updateCanvas() {
  pagesString = "Pages " + std::to_string(pagesFound) + "/" + std::to_string(pagesTotal);
  if (auto* t = txtPages.get()) t->set_text(pagesString);
  else world().log().error(logcat::game, "gameplayCanvas: txtPages is not set");
}

void gameplayCanvas::findPage() {
  ++pagesFound;
  updateCanvas();
  if (pagesFound < pagesTotal) return;
  if (GameObject* l = directionalLight.get()) l->set_active(true);
  else world().log().error(logcat::game, "gameplayCanvas: directionalLight is not set");
  for (const auto& m : monsters)
    if (monster* mm = m.get()) mm->death();
}

void gameplayCanvas::report_page(GameObject& page) {
  if (page.destroy_pending() || !page.active_in_hierarchy()) return;
  auto* view = game_object().get_component<engine::NetworkView>();
  if (!view) {
    PageFound(page.name());
    return;
  }
  // The sender's own call runs at once, so a second contact in this frame finds the page gone.
  view->rpc(std::string(match_names::kPageFoundCall), net::Target::All, {engine::CallValue(page.name())}, true);
}

void gameplayCanvas::PageFound(std::string page_name) {
  GameObject* page = world().find(page_name);
  // Already counted (a second report, or a replay of one), or not a page at all.
  if (!page || page->destroy_pending() || !page->compare_tag(match_names::kLostPageTag)) return;
  page->set_active(false);
  world().destroy(*page);
  // The finder is paid at once, so leaving before the end keeps what was found.
  auto* net = world().system<engine::NetworkSystem>();
  bool mine = !net || !net->in_room() || net->current_sender() == 0 || net->current_sender() == net->local_actor();
  if (mine) {
    ++pagesFoundHere;
    grant_coins(world(), economy::kCoinsPerPage);
  }
  findPage();
}

}  // namespace hw::game

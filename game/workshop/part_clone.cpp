/*
 * Copies a part's object tree inside one world build scope. The root is made first, at the
 * source's world pose, then given its components, and the children follow recursively, each with
 * its local pose under its new parent. Components are matched by type and copied field by field
 * into freshly added ones. The filter for sub-parts acts on children and not on the source itself,
 * so a part can be cloned without the parts mounted on it.
 */
#include "game/workshop/part_clone.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/workshop/car_part.hpp"
#include "game/workshop/sound_source.hpp"

namespace hw::game::workshop {

namespace eng = ::hw::engine;

namespace {

// Carries over what the three collider kinds share. The caller copies the shape fields (size,
// radius or mesh).
void copy_collider_base(const eng::Collider& from, eng::Collider& to) {
  to.center = from.center;
  to.set_trigger(from.is_trigger());
  to.set_enabled(from.enabled());
}

void copy_components(const eng::GameObject& from, eng::GameObject& to) {
  for (auto& c : from.components()) {
    // A component already marked destroyed can still be in the list and must not come back in the
    // copy.
    if (c->destroyed()) continue;
    eng::Component* src = c.get();
    if (auto* p = dynamic_cast<CarPart*>(src)) {
      to.add_component<CarPart>().copy_fields_from(*p);
    } else if (auto* mf = dynamic_cast<eng::MeshFilter*>(src)) {
      to.add_component<eng::MeshFilter>().mesh = mf->mesh;
    } else if (auto* mr = dynamic_cast<eng::MeshRenderer*>(src)) {
      auto& r = to.add_component<eng::MeshRenderer>();
      r.material = mr->material;
      r.shadow_casting = mr->shadow_casting;
      r.receive_shadows = mr->receive_shadows;
      r.set_enabled(mr->enabled());
    } else if (auto* bc = dynamic_cast<eng::BoxCollider*>(src)) {
      auto& b = to.add_component<eng::BoxCollider>();
      b.size = bc->size;
      copy_collider_base(*bc, b);
    } else if (auto* sc = dynamic_cast<eng::SphereCollider*>(src)) {
      auto& s = to.add_component<eng::SphereCollider>();
      s.radius = sc->radius;
      copy_collider_base(*sc, s);
    } else if (auto* mc = dynamic_cast<eng::MeshCollider*>(src)) {
      auto& m = to.add_component<eng::MeshCollider>();
      m.mesh = mc->mesh;
      m.convex = mc->convex;
      copy_collider_base(*mc, m);
    } else if (auto* snd = dynamic_cast<SoundSource*>(src)) {
      auto& s = to.add_component<SoundSource>();
      s.clip = snd->clip;
      s.volume = snd->volume;
      s.pitch = snd->pitch;
      s.loop = snd->loop;
      s.play_on_awake = snd->play_on_awake;
      s.mute = snd->mute;
      s.spatial_blend = snd->spatial_blend;
      s.output_mixer = snd->output_mixer;
      s.output_group = snd->output_group;
    }
  }
}

void copy_children(eng::World& world, const eng::GameObject& from, eng::GameObject& to, const CloneOptions& o) {
  for (eng::Transform* ch : from.transform().children()) {
    eng::GameObject& src = ch->game_object();
    // Skipping here drops the child's whole subtree, including plain objects below it.
    if (o.without_sub_parts && src.get_component<CarPart>()) continue;
    eng::GameObject& dst = world.create_object(src.name(), &to);
    dst.set_tag(src.tag());
    dst.set_layer(src.layer());
    dst.transform().set_local_position(ch->local_position());
    dst.transform().set_local_rotation(ch->local_rotation());
    dst.transform().set_local_scale(ch->local_scale());
    // The object's own flag is copied, not its state in the hierarchy, so a child under a
    // switched-off parent keeps its setting.
    if (!src.active_self()) dst.set_active(false);
    copy_components(src, dst);
    copy_children(world, src, dst, o);
  }
}

}  // namespace

eng::GameObject& clone_part_object(eng::GameObject& source, CloneOptions options) {
  eng::World& world = source.world();
  eng::GameObject* out = nullptr;
  // One build scope: colliders register with every field set, hooks run once at the end.
  world.build([&] {
    eng::GameObject& root = world.create_object(source.name() + "(Clone)");
    if (options.inactive || !source.active_self()) root.set_active(false);
    root.set_tag(source.tag());
    root.set_layer(source.layer());
    // The copy has no parent, so world pose and accumulated scale stand in for the local ones: a
    // source of scale 2 under a parent of scale 0.5 gives a root of scale 1.
    root.transform().set_position_and_rotation(source.transform().position(), source.transform().rotation());
    root.transform().set_local_scale(source.transform().lossy_scale());
    copy_components(source, root);
    copy_children(world, source, root, options);
    out = &root;
  });
  return *out;
}

}  // namespace hw::game::workshop

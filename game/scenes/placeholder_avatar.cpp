/*
 * Registers a simple capsule avatar and keeps the name above it matched to its owner. On creation
 * the label reads the owner's actor number from the network view and looks up the nickname; later
 * nickname changes for that actor rewrite the text. The label finds its text through a child
 * called "Name", so the template and show() must agree on that name.
 */
#include "game/scenes/placeholder_avatar.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/network/network_system.hpp"
#include "engine/network/network_view.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/world_text.hpp"
#include "game/core/tags.hpp"

namespace hw::game::scenes {

void AvatarOwnerLabel::on_created() {
  auto* v = game_object().get_component<engine::NetworkView>();
  owner = v ? v->owner_actor() : 0;
  const net::PlayerInfo* p = network().client().find_player(owner);
  // If the client knows no player with this number, the local client's own nickname is shown
  // instead.
  owner_nickname = p ? p->nickname : network().client().nickname();
  show();
}

void AvatarOwnerLabel::on_player_nickname_changed(const net::PlayerInfo& p) {
  // The callback can concern another player, so only a change for this avatar's owner is taken
  // over.
  if (p.actor != owner) return;
  owner_nickname = p.nickname;
  show();
}

// A missing child or text component is tolerated: the nickname stays stored and nothing is drawn.
void AvatarOwnerLabel::show() {
  engine::Transform* tag = game_object().transform().find("Name");
  if (!tag) return;
  if (auto* t = tag->game_object().get_component<engine::WorldText>()) t->text = owner_nickname;
}

void register_placeholder_avatar(engine::World& world) {
  world.templates().add(kAvatarTemplate, [](engine::World& w) -> engine::GameObject& {
    engine::GameObject& o = w.create_object(kAvatarTemplate);
    o.set_tag(std::string(tags::kPlayer));
    o.set_layer(layers::kLivingAvatar);
    o.add_component<engine::NetworkView>();
    engine::GameObject& body = w.create_object("Body", &o);
    body.transform().set_local_position(engine::Vec3(0, 1, 0));
    engine::Material m;
    m.color = engine::Vec4(0.55f, 0.6f, 0.7f, 1);
    engine::add_primitive(body, engine::PrimitiveType::Capsule, m);
    engine::GameObject& name = w.create_object("Name", &o);
    name.transform().set_local_position(engine::Vec3(0, 2.3f, 0));
    name.add_component<engine::WorldText>();
    // Added last, when the view and the "Name" child it looks up are already in place.
    o.add_component<AvatarOwnerLabel>();
    return o;
  });
}

}  // namespace hw::game::scenes

#pragma once
// AvatarDress: what the player bought is what the player wears. The avatar is spawned
// from one template for everybody; on the owner's client this component reads the chosen
// skin ("chosenSkin1") and character ("CurrentCharacter") and sends them to every client
// as one buffered remote call, "DressAvatar", so players who join later see the same
// look. Each client then paints the avatar's outfit in the skin's colour and its head and
// legs in the character's.
//
// The call comes from the network: a call whose sender is not the avatar's owner, or
// whose indices are out of range, changes nothing and is logged.
#include <vector>

#include "engine/core/methods.hpp"
#include "engine/core/ref.hpp"
#include "engine/network/network_behaviour.hpp"
#include "engine/render/mesh_renderer.hpp"

namespace hw::game {

class AvatarDress : public engine::NetworkBehaviour {
 public:
  std::vector<engine::Ref<engine::MeshRenderer>> outfit;     // painted in the skin's colour
  std::vector<engine::Ref<engine::MeshRenderer>> character;  // painted in the character's colour
  int skin_shown = -1;                                       // -1 until dressed
  int character_shown = -1;

  void DressAvatar(int skin, int character_index);

  static void declare_methods(engine::MethodTable& t) { t.add("DressAvatar", &AvatarDress::DressAvatar).remote_call(); }
  static constexpr const char* kRemoteCall = "DressAvatar";

 protected:
  void on_first_active() override;
};

}  // namespace hw::game

#pragma once
// Nicknames: one string, stored under "username" and used as the room service's nickname,
// so other clients see it in player lists and name tags.
//
// PlayerNameManager   the nickname field: loads the stored name (or generates "Player
//                     NNNN" and stores it) and renames the player at every keystroke,
//                     an empty name included
// NickNameMenu,       labels that show the local nickname, re-read every frame
// NickNameView
// UserName            an avatar's name tag: the owner's nickname as it was when the
//                     avatar was created on this client (later renames do not show)
// ChangeName          names its networked object "ActorNumber N" after its owner
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/methods.hpp"
#include "engine/core/ref.hpp"
#include "engine/network/network_behaviour.hpp"
#include "engine/render/world_text.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/input_field.hpp"

namespace hw::game {

// "Player " and the number with four digits, leading zeros kept ("Player 0042").
std::string generated_nickname(int number);

class PlayerNameManager : public engine::Component {
 public:
  engine::Ref<engine::ui::InputField> usernameInput;

  // Bound to the field's value-changed event.
  void OnUsernameInputValueChanged();

  static void declare_methods(engine::MethodTable& t) {
    t.add("OnUsernameInputValueChanged", &PlayerNameManager::OnUsernameInputValueChanged);
  }

 protected:
  void on_first_active() override;
};

// Shared by the two label classes, which differ only in where the scenes put them.
class OwnNicknameLabel : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> text;

 protected:
  void update() override;
};

class NickNameMenu : public OwnNicknameLabel {};
class NickNameView : public OwnNicknameLabel {};

class UserName : public engine::NetworkBehaviour {
 public:
  engine::Ref<engine::NetworkView> playerPV;
  // The tag above the avatar (a world-space text).
  engine::Ref<engine::WorldText> text;

  // While the owner's link is down and its seat waits for a rejoin, the frozen avatar's tag
  // says so; it reads the plain name again when the owner is back.
  void on_player_inactive(const net::PlayerInfo& player) override;
  void on_player_active(const net::PlayerInfo& player) override;

 protected:
  void on_first_active() override;

 private:
  int owner_actor_ = 0;
  std::string name_;
};

class ChangeName : public engine::NetworkBehaviour {
 protected:
  void on_first_active() override;
};

}  // namespace hw::game

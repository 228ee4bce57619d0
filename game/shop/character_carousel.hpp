#pragma once
// CharacterCarousel: keeps the character screen's carousel of character cards and its
// chooser (`vuborpersonaja`) on the same character. The card that comes to the centre
// (the carousel's nearest button) is walked to by the chooser's own arrow steps, so the
// shown model, the arrows, the select button and the marker change exactly as the arrows
// change them, and the select button stores the character in the centre. A tap on the
// chooser's arrows moves the carousel to the new character in turn, and so does a tap on
// a card (the chooser steps to it as its arrows would).
#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/methods.hpp"
#include "engine/core/ref.hpp"
#include "game/shop/snap_scrolling.hpp"
#include "game/shop/vuborpersonaja.hpp"

namespace hw::game {

class CharacterCarousel : public engine::Component {
 public:
  engine::Ref<SnapCarousel> carousel;
  engine::Ref<vuborpersonaja> chooser;

  // Bound to card k's click.
  void ShowCard(std::int32_t k);

  static void declare_methods(engine::MethodTable& t);

 protected:
  void update() override;

 private:
  int agreed_ = -1;  // the character both showed at the end of the last frame; -1 before the first
};

}  // namespace hw::game

#include "game/shop/character_carousel.hpp"

namespace hw::game {

namespace {

// Steps the chooser an arrow at a time toward character `target`; a step that changes
// nothing (the first or last character) ends the walk.
void walk(vuborpersonaja& v, int target) {
  while (v.i != target) {
    const int before = v.i;
    if (v.i < target) v.ArrowRight();
    else v.ArrowLeft();
    if (v.i == before) break;
  }
}

}  // namespace

void CharacterCarousel::declare_methods(engine::MethodTable& t) { t.add("ShowCard", &CharacterCarousel::ShowCard); }

// The chooser moves first; the next frame brings the tapped card to the centre as after
// an arrow.
void CharacterCarousel::ShowCard(std::int32_t k) {
  if (vuborpersonaja* v = chooser.get()) walk(*v, k);
}

void CharacterCarousel::update() {
  SnapCarousel* c = carousel.get();
  vuborpersonaja* v = chooser.get();
  if (!c || !v || !c->panel || c->bttn.empty()) return;
  // The chooser moved on its own (an arrow, or its start on the stored choice): bring that
  // card to the centre, unless the player holds the carousel.
  if (v->i != agreed_) {
    if (c->dragging) return;
    if (c->bttn.size() > 1 && c->bttnDistance == 0) return;  // the carousel has not measured its row yet
    c->panel->anchored_position.x = static_cast<float>(-c->bttnDistance * v->i);
    agreed_ = v->i;
    return;
  }
  // The carousel moved: step the chooser toward the card in the centre, an arrow at a
  // time; a step that changes nothing (the chooser's last character) ends the walk.
  walk(*v, c->minButtonNum);
  agreed_ = v->i;
}

}  // namespace hw::game

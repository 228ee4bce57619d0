#pragma once
// Scene-building help for localised labels: puts a localised-text component of class T
// on an object that already carries the matching label, with its four texts.
#include <string>

#include "engine/core/game_object.hpp"
#include "game/core/text_language.hpp"

namespace hw::game {

struct FourTexts {
  std::string ru, eng, por, ukr;
};

template <class T>
T& localise(engine::GameObject& label_object, const FourTexts& t) {
  T& c = label_object.add_component<T>();
  c.textRu = t.ru;
  c.textEng = t.eng;
  c.textPor = t.por;
  c.textUkr = t.ukr;
  return c;
}

}  // namespace hw::game

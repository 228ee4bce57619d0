#pragma once
// The four language buttons: each stores its code under "Language"; every localised text
// follows on the next frame.
#include "engine/core/component.hpp"
#include "engine/core/methods.hpp"

namespace hw::game {

class localization : public engine::Component {
 public:
  void Ru();
  void Eng();
  void Por();
  void Ukr();

  static void declare_methods(engine::MethodTable& t) {
    t.add("Ru", &localization::Ru);
    t.add("Eng", &localization::Eng);
    t.add("Por", &localization::Por);
    t.add("Ukr", &localization::Ukr);
  }
};

}  // namespace hw::game

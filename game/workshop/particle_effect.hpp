#pragma once
// ParticleEffect: the workshop's effect emitter (skid smoke, exhaust). It has no particle
// simulation of its own: while playing it shows the renderers of its object and children
// (a few puffs modelled in the scene data) and counts the emissions, so a test and the
// screen both see when it runs. Playing an effect plays the effects below it too, the way
// an emitter with child emitters does.
#include "engine/core/component.hpp"

namespace hw::game::workshop {

class ParticleEffect : public ::hw::engine::Component {
 public:
  void play();
  void stop();
  bool is_playing() const { return playing_; }
  // How often play() started the effect from stopped.
  int starts() const { return starts_; }

 protected:
  void on_created() override;

 private:
  void show(bool on);
  bool playing_ = false;
  int starts_ = 0;
};

}  // namespace hw::game::workshop

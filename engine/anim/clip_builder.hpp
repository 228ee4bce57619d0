#pragma once
// ClipBuilder: writes an animation clip in code, the way scene builders describe their
// interface animations (a menu that fades, a window that scales open, a button that
// pulses). Each call adds one curve or event; build() hands out the finished clip.
//
//   auto open = ClipBuilder("open", 0.25f)
//                   .active({{0, true}})
//                   .group_alpha({{0, 0}, {0.25f, 1}})
//                   .scale({{0, Vec3(0.8f)}, {0.25f, Vec3(1)}}, "Window")
//                   .build();
//
// Paths name descendants of the animated object by their names ("Window/Close"); an empty
// path is the object itself.
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/animation_clip.hpp"
#include "engine/ui/rect.hpp"

namespace hw::engine::anim {

template <class T>
struct Key {
  float time_s;
  T value;
};

class ClipBuilder {
 public:
  ClipBuilder(std::string name, float length_s);

  ClipBuilder& loop(bool on = true);
  ClipBuilder& interpolation(Interpolation i);  // for the curves added after it (default Smooth)

  ClipBuilder& group_alpha(std::vector<Key<float>> keys, std::string path = {});
  ClipBuilder& interactable(std::vector<Key<bool>> keys, std::string path = {});
  ClipBuilder& blocks_raycasts(std::vector<Key<bool>> keys, std::string path = {});
  ClipBuilder& active(std::vector<Key<bool>> keys, std::string path = {});
  ClipBuilder& position(std::vector<Key<Vec3>> keys, std::string path = {});
  ClipBuilder& scale(std::vector<Key<Vec3>> keys, std::string path = {});
  ClipBuilder& anchored_position(std::vector<Key<Vec2>> keys, std::string path = {});
  ClipBuilder& color(std::vector<Key<Color>> keys, std::string path = {});
  ClipBuilder& event(float time_s, std::string method, CallArgs args = {});

  ClipRef build() const;

 private:
  ClipBuilder& add(CurveProperty p, std::string path, std::vector<Keyframe> keys);
  AnimationClip clip_;
  Interpolation interpolation_ = Interpolation::Smooth;
};

// A canvas group fading between two alphas over `seconds`; a fade to 0 also stops the
// group taking the pointer, a fade up gives it back at the start.
ClipRef make_fade(std::string name, float from_alpha, float to_alpha, float seconds, std::string path = {});

}  // namespace hw::engine::anim

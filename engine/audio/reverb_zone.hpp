#pragma once
// ReverbZone: a box of space that sounds like a room. While the active listener stands in
// one, the audio back end puts its preset's reverb on what it plays ("" outside every zone:
// the open air, dry). The box is `size` metres centred on the object, along the world axes
// (rooms of the levels are axis-aligned; a rotated zone is not needed yet). Where zones
// overlap, the one made first wins.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace hw::engine::audio {

class ReverbZone : public Component {
 public:
  Vec3 size{1, 1, 1};
  std::string preset = "room";  // the back end's names: "room", "small_room", "hall"

  bool contains(const Vec3& world_point) const;

 protected:
  void on_enabled() override;
  void on_disabled() override;
};

}  // namespace hw::engine::audio

#pragma once
// The workshop's timed tips: the player-facing texts of refusals, warnings and the shop,
// with the font size, box width (pixels) and seconds each is shown for. Widths grow with
// the length of the names in them, so the box fits the text in the tip font.
#include <string>
#include <string_view>

namespace hw::game::workshop {

struct Tip {
  std::string text;
  int seconds = 3;
  int font_size = 24;
  int box_width = 0;
};

namespace tips {

inline int len(std::string_view s) { return static_cast<int>(s.size()); }

// ---- mount and unmount refusals (3 s each) ----
inline Tip already_mounted_same_name(std::string_view showedname) {
  return {std::string(showedname) + " is already mounted on car!", 3, 24, 12 * len(showedname) + 336};
}
inline Tip mount_first(std::string_view list) {
  return {"Mount " + std::string(list) + " first!", 3, 24, 12 * len(list) + 156};
}
inline Tip engine_kind_mounted(std::string_view kind) {
  return {std::string(kind) + " is already mounted on car!", 3, 24, 12 * len(kind) + 348};
}
inline Tip does_not_fit_engine() { return {"This part doesn't fit this engine!", 3, 14, 250}; }
inline Tip suspension_kind_mounted(std::string_view location, std::string_view kind) {
  return {std::string(location) + " " + std::string(kind) + " is already mounted on car!", 3, 24,
          12 * (len(location) + len(kind)) + 348};
}
inline Tip body_kind_mounted(std::string_view kind) {
  return {std::string(kind) + " is already mounted on car!", 3, 24, 12 * len(kind) + 336};
}
inline Tip unmount_first(std::string_view showedname) {
  return {"Unmount " + std::string(showedname) + " first!", 3, 24, 12 * len(showedname) + 192};
}
inline Tip unmount_engine_parts_first() {
  return {"Unmount all engine parts before unmounting engine block!", 3, 24, 696};
}
// A suspension part for a corner the car has no wheel on: the placement needs that
// wheel's pivots. Same look as the engine-fit refusal.
inline Tip does_not_fit_car() { return {"This part doesn't fit this car!", 3, 14, 250}; }

// ---- race start (5 s each) ----
inline Tip engine_needs(std::string_view kind) {
  return {"The engine needs " + std::string(kind) + " to be installed!", 5, 24, 12 * len(kind) + 432};
}
inline Tip suspension_incomplete() { return {"Suspension is missing some of its elements!", 5, 24, 528}; }
inline Tip car_needs(std::string_view kind) {
  return {"Car needs " + std::string(kind) + "!", 5, 24, 12 * len(kind) + 432};
}

// ---- shop (3 s each) ----
inline Tip not_enough_money() { return {"You don't have enough money!", 3, 24, 348}; }
inline Tip added_to_garage(std::string_view showedname) {
  return {std::string(showedname) + " added to garage", 3, 14, 7 * len(showedname) + 126};
}

}  // namespace tips
}  // namespace hw::game::workshop

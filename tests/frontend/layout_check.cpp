#include "layout_check.hpp"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace hw::test {

namespace {

bool read_box(const std::string& s, engine::Rect& r) {
  return std::sscanf(s.c_str(), "%f,%f,%f,%f", &r.x, &r.y, &r.width, &r.height) == 4;
}

// "NAME" rect=X,Y,W,H caption=X,Y,W,H "TEXT"   or   ... caption=none
bool parse_line(const std::string& line, engine::ui::TapTarget& t) {
  if (line.size() < 2 || line[0] != '"') return false;
  auto name_end = line.find('"', 1);
  if (name_end == std::string::npos) return false;
  t.name = line.substr(1, name_end - 1);
  auto rect_at = line.find(" rect=", name_end);
  auto caption_at = line.find(" caption=", name_end);
  if (rect_at == std::string::npos || caption_at == std::string::npos) return false;
  if (!read_box(line.substr(rect_at + 6, caption_at - rect_at - 6), t.rect)) return false;
  std::string rest = line.substr(caption_at + 9);
  if (rest == "none") return true;
  auto space = rest.find(' ');
  if (space == std::string::npos || !read_box(rest.substr(0, space), t.caption_rect)) return false;
  t.has_caption = true;
  std::string text = rest.substr(space + 1);
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  t.caption = text;
  return true;
}

}  // namespace

std::vector<std::vector<engine::ui::TapTarget>> element_listings(const std::string& output) {
  std::vector<std::vector<engine::ui::TapTarget>> out;
  std::istringstream in(output);
  std::string line;
  bool in_listing = false;
  const std::string prefix = "> elements: ";
  while (std::getline(in, line)) {
    if (line.rfind(prefix, 0) != 0) {
      in_listing = false;
      continue;
    }
    if (!in_listing) out.emplace_back();
    in_listing = true;
    engine::ui::TapTarget t;
    if (parse_line(line.substr(prefix.size()), t)) out.back().push_back(std::move(t));
  }
  return out;
}

::testing::AssertionResult layout_is_clean(const std::vector<engine::ui::TapTarget>& targets,
                                           const std::vector<std::string>& expected) {
  std::vector<std::string> problems;
  for (const std::string& name : expected)
    if (std::none_of(targets.begin(), targets.end(), [&](const auto& t) { return t.name == name; }))
      problems.push_back("\"" + name + "\" does not take taps");
  for (std::string& f : engine::ui::layout_faults(targets)) problems.push_back(std::move(f));
  // Inside is not enough: a caption that runs up to its button's rim reads as cut off.
  for (const auto& t : targets) {
    if (!t.has_caption || t.caption_rect.width <= 0) continue;
    float left = t.caption_rect.x - t.rect.x, right = t.rect.x_max() - t.caption_rect.x_max();
    float below = t.caption_rect.y - t.rect.y, above = t.rect.y_max() - t.caption_rect.y_max();
    if (std::min(left, right) < kCaptionMarginPx || std::min(below, above) < kCaptionMarginTopPx)
      problems.push_back("the caption \"" + t.caption + "\" " + std::to_string(static_cast<int>(t.caption_rect.width)) +
                         "x" + std::to_string(static_cast<int>(t.caption_rect.height)) + " of \"" + t.name +
                         "\" runs up to its rim " + std::to_string(static_cast<int>(t.rect.width)) + "x" +
                         std::to_string(static_cast<int>(t.rect.height)));
  }
  if (problems.empty()) return ::testing::AssertionSuccess() << targets.size() << " controls, none in conflict";
  auto failure = ::testing::AssertionFailure();
  for (const std::string& p : problems) failure << "\n  " << p;
  return failure;
}

}  // namespace hw::test

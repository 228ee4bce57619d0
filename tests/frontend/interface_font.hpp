#pragma once
// The interface's regular face as the client loads it (with the Cyrillic letters), for tests
// that measure texts the way the client lays them out.
#include <imgui.h>

#include <filesystem>
#include <string>

namespace hw::test {

struct InterfaceFont {
  ImFontAtlas atlas;
  ImFont* font = nullptr;  // null when the face is missing or would not load
  std::string missing;     // the font file, when it is not installed (tests skip then)

  InterfaceFont() {
    const std::string file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(file)) {
      missing = file;
      return;
    }
    font = atlas.AddFontFromFileTTF(file.c_str(), 32.0f, nullptr, atlas.GetGlyphRangesCyrillic());
    if (font && !atlas.Build()) font = nullptr;
  }
};

}  // namespace hw::test

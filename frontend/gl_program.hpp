#pragma once
// A linked GLSL program with cached uniform locations.
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/expected.hpp"

namespace hw::frontend {

class GlProgram {
 public:
  // Errors carry the compiler's or linker's log.
  static hw::Expected<GlProgram, std::string> build(std::string_view name, std::string_view vertex,
                                                    std::string_view fragment);
  GlProgram() = default;
  GlProgram(GlProgram&& o) noexcept { *this = std::move(o); }
  GlProgram& operator=(GlProgram&& o) noexcept;
  ~GlProgram();

  unsigned id() const { return id_; }
  int uniform(const char* name);  // -1 when the program has no such uniform

 private:
  unsigned id_ = 0;
  std::unordered_map<std::string, int> uniforms_;
};

}  // namespace hw::frontend

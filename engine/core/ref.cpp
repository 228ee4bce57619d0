#include "engine/core/ref.hpp"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace hw::engine::detail {

namespace {
std::string readable_name(const std::type_info& type) {
  int status = 0;
  char* d = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string s = (status == 0 && d) ? d : type.name();
  std::free(d);
  auto pos = s.rfind("::");
  return pos == std::string::npos ? s : s.substr(pos + 2);
}
}  // namespace

void empty_ref_dereferenced(const std::type_info& type, bool was_destroyed, bool& reported) {
  // No world is at hand here (a handle knows only its target), so this goes to stderr.
  const std::string text = "empty Ref<" + readable_name(type) + "> dereferenced" +
                           (was_destroyed ? " (its target was destroyed)" : " (it was never set)");
#if defined(HW_ASSERTS)
  std::fprintf(stderr, "assertion failed: %s\n", text.c_str());
  std::abort();
#else
  if (reported) return;
  reported = true;
  std::fprintf(stderr, "error: %s\n", text.c_str());
#endif
}

}  // namespace hw::engine::detail

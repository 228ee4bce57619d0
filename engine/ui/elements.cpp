// The bound-event helpers that interface elements share.
#include <string>

#include "engine/core/log_categories.hpp"
#include "engine/ui/bound_event.hpp"

namespace hw::engine::ui {

void detail::log_missing_target(Logger* log, const MethodBinding& b, std::string_view owner) {
  if (!log) return;
  log->error(logcat::ui, std::string(owner) + ": the target of '" + b.method + "' is missing");
}

}  // namespace hw::engine::ui

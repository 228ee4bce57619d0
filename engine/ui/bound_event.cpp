#include "engine/ui/bound_event.hpp"

#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/slider.hpp"

namespace hw::engine::ui {

bool detail::accept_binding(const Component& target, std::string_view method, std::size_t arity) {
  std::string fault = target.check_binding(method, arity);
  if (fault.empty()) return true;
  target.world().log().error(logcat::ui, "Binding refused on " + target.game_object().name() + ": " + fault);
  return false;
}

std::vector<std::string> detail::unresolved(const std::vector<MethodBinding>& bindings, std::size_t event_arity,
                                            std::string_view owner) {
  std::vector<std::string> out;
  for (const MethodBinding& b : bindings) {
    const Component* c = b.target.get();
    std::string fault = !c || c->destroyed() ? "the target of '" + b.method + "' is missing"
                                             : c->check_binding(b.method, b.pass_value ? event_arity : b.args.size());
    if (!fault.empty()) out.push_back(std::string(owner) + ": " + fault);
  }
  return out;
}

std::vector<std::string> unresolved_bindings(World& world) {
  std::vector<std::string> out;
  auto add = [&](std::vector<std::string> more) {
    for (auto& line : more) out.push_back(std::move(line));
  };
  for (GameObject* root : world.root_objects()) {
    for (Button* b : root->get_components_in_children<Button>(true))
      add(b->on_click.unresolved("Button '" + b->game_object().name() + "'"));
    for (Slider* s : root->get_components_in_children<Slider>(true))
      add(s->on_value_changed.unresolved("Slider '" + s->game_object().name() + "'"));
    for (InputField* f : root->get_components_in_children<InputField>(true)) {
      add(f->on_value_changed.unresolved("Input field '" + f->game_object().name() + "'"));
      add(f->on_end_edit.unresolved("Input field '" + f->game_object().name() + "'"));
    }
  }
  return out;
}

}  // namespace hw::engine::ui

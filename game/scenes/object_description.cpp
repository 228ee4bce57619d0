#include "game/scenes/object_description.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/world_text.hpp"

namespace hw::game::scenes {

namespace {

using nlohmann::json;
using Err = Unexpected<std::string>;

struct Parser {
  const DescriptionLimits& limits;
  int nodes = 0;

  Expected<std::string, std::string> string_field(const json& v, const std::string& path, const char* what) {
    if (!v.is_string()) return Err(path + ": " + what + " must be a string");
    const auto& s = v.get_ref<const std::string&>();
    if (s.size() > limits.max_string)
      return Err(path + ": " + what + " is longer than " + std::to_string(limits.max_string) + " bytes");
    return s;
  }

  template <std::size_t N>
  Expected<std::array<float, N>, std::string> numbers(const json& v, const std::string& path, const char* what) {
    if (!v.is_array() || v.size() != N) return Err(path + ": " + what + " needs " + std::to_string(N) + " numbers");
    std::array<float, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
      if (!v[i].is_number()) return Err(path + ": " + what + " needs " + std::to_string(N) + " numbers");
      double d = v[i].get<double>();
      if (!std::isfinite(d) || std::abs(d) > limits.max_coordinate)
        return Err(path + ": " + what + " holds a number out of range");
      out[i] = static_cast<float>(d);
    }
    return out;
  }

  Expected<engine::Vec3, std::string> vec3(const json& v, const std::string& path, const char* what) {
    auto n = numbers<3>(v, path, what);
    if (!n) return Err(n.error());
    return engine::Vec3((*n)[0], (*n)[1], (*n)[2]);
  }

  Expected<ObjectDescription, std::string> node(const json& j, const std::string& path, int depth, bool pose_only) {
    if (!j.is_object()) return Err(path + ": must be an object");
    if (depth > limits.max_depth) return Err(path + ": nested deeper than " + std::to_string(limits.max_depth));
    if (++nodes > limits.max_nodes) return Err(path + ": more than " + std::to_string(limits.max_nodes) + " objects");
    ObjectDescription d;
    bool named = false;
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& key = it.key();
      const json& v = it.value();
      if (key == "position" || key == "euler" || key == "scale") {
        auto r = vec3(v, path, key.c_str());
        if (!r) return Err(r.error());
        (key == "position" ? d.position : key == "euler" ? d.euler : d.scale) = *r;
        continue;
      }
      if (pose_only) return Err(path + ": unknown field \"" + key + "\"");
      if (key == "material") {
        auto s = string_field(v, path, "material");
        if (!s) return Err(s.error());
        d.material = *s;
      } else if (key == "uv_scale") {
        if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() <= 0 || v.get<double>() > 100)
          return Err(path + ": uv_scale must be a number above 0 and up to 100");
        d.uv_scale = static_cast<float>(v.get<double>());
      } else if (key == "name" || key == "tag" || key == "label") {
        auto s = string_field(v, path, key.c_str());
        if (!s) return Err(s.error());
        if (key == "name") {
          d.name = *s;
          named = true;
        } else if (key == "tag") {
          d.tag = *s;
        } else {
          d.label = *s;
        }
      } else if (key == "layer") {
        if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 31)
          return Err(path + ": layer must be a whole number from 0 to 31");
        d.layer = v.get<int>();
      } else if (key == "active") {
        if (!v.is_boolean()) return Err(path + ": active must be true or false");
        d.active = v.get<bool>();
      } else if (key == "primitive") {
        auto s = string_field(v, path, "primitive");
        if (!s) return Err(s.error());
        d.primitive = engine::primitive_from_name(*s);
        if (!d.primitive) return Err(path + ": unknown primitive \"" + *s + "\"");
      } else if (key == "solid") {
        if (!v.is_boolean()) return Err(path + ": solid must be true or false");
        d.solid = v.get<bool>();
      } else if (key == "color") {
        auto n = numbers<4>(v, path, "color");
        if (!n) return Err(n.error());
        d.color = engine::Vec4((*n)[0], (*n)[1], (*n)[2], (*n)[3]);
      } else if (key == "children") {
        if (!v.is_array()) return Err(path + ": children must be a list");
        for (std::size_t i = 0; i < v.size(); ++i) {
          auto c = node(v[i], path + ".children[" + std::to_string(i) + "]", depth + 1, false);
          if (!c) return Err(c.error());
          d.children.push_back(std::move(*c));
        }
      } else {
        return Err(path + ": unknown field \"" + key + "\"");
      }
    }
    if (!pose_only && (!named || d.name.empty())) return Err(path + ": needs a name");
    return d;
  }
};

}  // namespace

Expected<ObjectDescription, std::string> parse_object_description(const json& node, const DescriptionLimits& limits,
                                                                  const std::string& path) {
  Parser p{limits};
  return p.node(node, path, 0, false);
}

Expected<ObjectDescription, std::string> parse_pose(const json& node, const std::string& path,
                                                    const DescriptionLimits& limits) {
  Parser p{limits};
  return p.node(node, path, 0, true);
}

namespace {
// A collider the size of the built-in shape (the physics scales it by the object).
void add_solid(engine::GameObject& o, engine::PrimitiveType type) {
  using engine::PrimitiveType;
  switch (type) {
    case PrimitiveType::Cube: o.add_component<engine::BoxCollider>(); break;
    case PrimitiveType::Sphere: o.add_component<engine::SphereCollider>(); break;
    case PrimitiveType::Capsule:
    case PrimitiveType::Cylinder: o.add_component<engine::CapsuleCollider>(); break;
    case PrimitiveType::Plane: {
      // The plane is 10 x 10 and infinitely thin; a thin slab under it keeps fast bodies out.
      auto& box = o.add_component<engine::BoxCollider>();
      box.size = engine::Vec3(10.0f, 0.2f, 10.0f);
      box.center = engine::Vec3(0.0f, -0.1f, 0.0f);
      break;
    }
    case PrimitiveType::Quad: break;  // a flat card: decoration only
  }
}
}  // namespace

engine::GameObject& build_object(engine::World& world, const ObjectDescription& d, engine::GameObject* parent) {
  engine::GameObject& o = world.create_object(d.name, parent);
  o.set_tag(d.tag);
  o.set_layer(d.layer);
  o.transform().set_local_position(d.position);
  o.transform().set_local_euler_angles(d.euler);
  o.transform().set_local_scale(d.scale);
  if (d.primitive) {
    engine::Material m;
    m.color = d.color;
    if (!d.material.empty()) {
      m.name = d.material;
      m.world_uv = true;
      m.texture_scale = engine::Vec2(d.uv_scale);
    }
    engine::add_primitive(o, *d.primitive, m);
    if (d.solid) add_solid(o, *d.primitive);
  }
  if (!d.label.empty()) o.add_component<engine::WorldText>().text = d.label;
  for (const ObjectDescription& c : d.children) build_object(world, c, &o);
  if (!d.active) o.set_active(false);
  return o;
}

}  // namespace hw::game::scenes

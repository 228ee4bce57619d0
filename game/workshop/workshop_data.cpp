#include "game/workshop/workshop_data.hpp"

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/core/game_object.hpp"
#include "engine/core/templates.hpp"
#include "engine/core/world.hpp"
#include "engine/gui/gui.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/wheel_collider.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/scene/camera.hpp"
#include "game/core/tags.hpp"
#include "game/workshop/animated_car_parts.hpp"
#include "game/workshop/cam_control.hpp"
#include "game/workshop/car_constructor_core.hpp"
#include "game/workshop/car_controller.hpp"
#include "game/workshop/paint_material.hpp"
#include "game/workshop/parameters_keeper.hpp"
#include "game/workshop/particle_effect.hpp"
#include "game/workshop/sound_source.hpp"
#include "game/workshop/touch_pedals.hpp"
#include "game/workshop/workshop_door.hpp"
#include "game/workshop/workshop_names.hpp"

namespace hw::game::workshop {

using nlohmann::json;
using Err = hw::Unexpected<std::string>;

namespace {

// ---- reading values with a path for the error text -------------------------------------

struct Fault {
  // Thrown by the value readers below. The text already holds the full path, for example
  // "cars[0].wheels[2].radius: expected a number", so the catching code adds nothing to it.
  std::string text;
};

// Whole numbers pass as well as decimals, but the list must have exactly three elements.
eng::Vec3 vec3(const json& j, const std::string& path) {
  if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
    throw Fault{path + ": expected three numbers"};
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

// Three numbers get an alpha of 1, so [1, 0, 0] becomes (1, 0, 0, 1). The components are taken as
// written, without scaling.
eng::Vec4 color(const json& j, const std::string& path) {
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) throw Fault{path + ": expected a colour of 3 or 4 numbers"};
  for (auto& v : j)
    if (!v.is_number()) throw Fault{path + ": expected a colour of 3 or 4 numbers"};
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f};
}

// The JSON type counts, not the value: 3 passes, but 3.0 is parsed as a floating-point number and
// refused.
int integer(const json& j, const std::string& path) {
  if (!j.is_number_integer()) throw Fault{path + ": expected a whole number"};
  return j.get<int>();
}
float number(const json& j, const std::string& path) {
  if (!j.is_number()) throw Fault{path + ": expected a number"};
  return j.get<float>();
}
bool boolean(const json& j, const std::string& path) {
  if (!j.is_boolean()) throw Fault{path + ": expected true or false"};
  return j.get<bool>();
}
std::string text(const json& j, const std::string& path) {
  if (!j.is_string()) throw Fault{path + ": expected a string"};
  return j.get<std::string>();
}

// Reads an enum value by its name through enum_from_name. An unknown name is a fault that quotes
// the text found, so a typing error doesn't fall back to a default value.
template <class E>
E member(const json& j, const std::string& path) {
  auto s = text(j, path);
  auto v = enum_from_name<E>(s);
  if (!v) throw Fault{path + ": unknown value \"" + s + "\""};
  return *v;
}

// A pose: [x, y, z] for a position, or {"position": [...], "rotation": [...]}.
struct Pose {
  eng::Vec3 position{0, 0, 0};
  eng::Vec3 rotation{0, 0, 0};
};
// The short form, a bare array, leaves the rotation at zero. In the object form both keys are
// optional, so {} gives the origin without rotation.
Pose pose(const json& j, const std::string& path) {
  Pose p;
  if (j.is_array()) {
    p.position = vec3(j, path);
    return p;
  }
  if (!j.is_object()) throw Fault{path + ": expected a position or {position, rotation}"};
  if (j.contains("position")) p.position = vec3(j["position"], path + ".position");
  if (j.contains("rotation")) p.rotation = vec3(j["rotation"], path + ".rotation");
  return p;
}

// ---- parts -----------------------------------------------------------------------------

const std::set<std::string, std::less<>> kObjectKeys{"id",        "name",      "position",   "rotation",
                                                     "scale",     "primitive", "color",      "children",
                                                     "DependsOn", "material",  "EngineSound"};

// The mere presence of the parttype key makes an entry a part. Without it the entry is a plain
// object, and entry() then refuses part fields such as Price.
bool is_part_entry(const json& j) { return j.is_object() && j.contains("parttype"); }

// Reads CarPart's own fields into `p`. Unknown keys are faults: a misspelt field would
// otherwise silently keep its zero.
void read_part_fields(const json& j, CarPart& p, const std::string& path) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    const json& v = it.value();
    std::string at = path + "." + k;
    if (kObjectKeys.count(k)) continue;
    if (k == "SpringHeight") p.SpringHeight = integer(v, at);
    else if (k == "AbsorberDamping") p.AbsorberDamping = integer(v, at);
    else if (k == "SpringRate") p.SpringRate = integer(v, at);
    else if (k == "BrakingEfficiency") p.BrakingEfficiency = integer(v, at);
    else if (k == "mass") p.mass = integer(v, at);
    else if (k == "AddingPower") p.AddingPower = integer(v, at);
    else if (k == "WiderOffset") p.WiderOffset = integer(v, at);
    else if (k == "Price") p.Price = integer(v, at);
    else if (k == "unMountable") p.unMountable = boolean(v, at);
    else if (k == "havingmass") p.havingmass = boolean(v, at);
    else if (k == "openable") p.openable = boolean(v, at);
    else if (k == "paintable") p.paintable = boolean(v, at);
    else if (k == "spinning") p.spinning = boolean(v, at);
    else if (k == "AddPower") p.AddPower = boolean(v, at);
    else if (k == "Dependent") p.Dependent = boolean(v, at);
    else if (k == "DependsOnAll") p.DependsOnAll = boolean(v, at);
    else if (k == "GearRatios") {
      if (!v.is_array()) throw Fault{at + ": expected a list of numbers"};
      p.GearRatios.clear();
      for (std::size_t i = 0; i < v.size(); ++i)
        p.GearRatios.push_back(number(v[i], at + "[" + std::to_string(i) + "]"));
    } else if (k == "TopGear") p.TopGear = number(v, at);
    else if (k == "WheelColliderOffset") p.WheelColliderOffset = number(v, at);
    else if (k == "RelativePosition") p.RelativePosition = vec3(v, at);
    else if (k == "Description") p.Description = text(v, at);
    else if (k == "showedname") p.showedname = text(v, at);
    else if (k == "EngineType") p.EngineType = text(v, at);
    else if (k == "SuspensionType") p.SuspensionType = text(v, at);
    else if (k == "BodyType") p.BodyType = text(v, at);
    else if (k == "parttype") p.parttype = member<CarPart::PartType>(v, at);
    else if (k == "bodyparttype") p.bodyparttype = member<CarPart::BodyPartType>(v, at);
    else if (k == "suspensionparttype") p.suspensionparttype = member<CarPart::SuspensionPartType>(v, at);
    else if (k == "engineparttype") p.engineparttype = member<CarPart::EnginePartType>(v, at);
    else if (k == "location") p.location = member<CarPart::Location>(v, at);
    else if (k == "opendirection") p.opendirection = member<CarPart::OpenDirection>(v, at);
    else if (k == "DriveType") p.DriveType = member<CarPart::Drive>(v, at);
    else if (k == "rotationAxis") p.rotationAxis = member<CarPart::RotationAxis>(v, at);
    else throw Fault{at + ": unknown field"};
  }
  if (p.showedname.empty()) throw Fault{path + ": a part needs a showedname"};
}

class Builder {
 public:
  explicit Builder(eng::World& w) : world_(w) {}

  eng::World& world() { return world_; }
  int skipped = 0;

  void skip(const std::string& why) {
    ++skipped;
    world_.log().error(logcat::game, "Workshop data: " + why + "; entry left out.");
  }

  // Builds an entry (part or plain object) under `parent`, with its children. Returns
  // nullptr when the entry is broken (logged).
  eng::GameObject* entry(const json& j, eng::GameObject* parent, const std::string& path) {
    try {
      if (!j.is_object()) throw Fault{path + ": expected an object"};
      CarPart staged;
      bool part = is_part_entry(j);
      if (part) read_part_fields(j, staged, path);
      else
        for (auto it = j.begin(); it != j.end(); ++it)
          if (!kObjectKeys.count(it.key()))
            throw Fault{path + "." + it.key() + ": unknown field (no parttype: a plain object)"};
      Pose ps;
      if (j.contains("position")) ps.position = vec3(j["position"], path + ".position");
      if (j.contains("rotation")) ps.rotation = vec3(j["rotation"], path + ".rotation");
      eng::Vec3 scale = j.contains("scale") ? vec3(j["scale"], path + ".scale") : eng::vec::one;
      std::string name = j.contains("name") ? text(j["name"], path + ".name") : staged.showedname;
      if (name.empty()) throw Fault{path + ": a plain object needs a name"};
      std::optional<eng::PrimitiveType> prim;
      if (j.contains("primitive")) {
        auto s = text(j["primitive"], path + ".primitive");
        prim = eng::primitive_from_name(s);
        if (!prim) throw Fault{path + ".primitive: unknown primitive \"" + s + "\""};
      }
      eng::Vec4 col = j.contains("color") ? color(j["color"], path + ".color") : eng::Vec4(0.7f, 0.7f, 0.7f, 1);
      std::vector<std::string> deps;
      if (j.contains("DependsOn")) {
        const json& d = j["DependsOn"];
        if (!d.is_array()) throw Fault{path + ".DependsOn: expected a list of ids"};
        for (std::size_t i = 0; i < d.size(); ++i)
          deps.push_back(text(d[i], path + ".DependsOn[" + std::to_string(i) + "]"));
      }
      std::string id = j.contains("id") ? text(j["id"], path + ".id") : std::string{};

      eng::GameObject& o = world_.create_object(name, parent);
      o.transform().set_local_position(ps.position);
      o.transform().set_local_euler_angles(ps.rotation);
      o.transform().set_local_scale(scale);
      if (prim) {
        eng::Material m;
        m.color = col;
        eng::add_primitive(o, *prim, m);
        // The paint rules find the paintable surfaces by their material's name.
        if (j.contains("material")) o.add_component<PaintMaterial>().name = text(j["material"], path + ".material");
      }
      if (part) {
        auto& cp = o.add_component<CarPart>();
        cp.copy_fields_from(staged);
        if (j.contains("EngineSound")) {
          auto& src = o.add_component<SoundSource>();
          src.clip = eng::audio::make_clip(text(j["EngineSound"], path + ".EngineSound"), 1.0f);
          src.loop = true;
          src.play_on_awake = false;
          cp.EngineSound = src.ref<SoundSource>();
        }
        if (!deps.empty()) pending_deps_.push_back({cp.ref<CarPart>(), deps, path});
      }
      if (!id.empty()) {
        if (ids_.count(id))
          world_.log().error(logcat::game,
                             "Workshop data: " + path + ".id \"" + id + "\" is used twice; the later one counts.");
        ids_[id] = o.ref();
      }
      if (j.contains("children")) {
        const json& ch = j["children"];
        if (!ch.is_array()) throw Fault{path + ".children: expected a list"};
        for (std::size_t i = 0; i < ch.size(); ++i) entry(ch[i], &o, path + ".children[" + std::to_string(i) + "]");
      }
      return &o;
    } catch (const Fault& f) {
      skip(f.text);
      return nullptr;
    } catch (const json::exception& e) {
      skip(path + ": " + e.what());
      return nullptr;
    }
  }

  // Builds the entries of one top-level list. A missing key counts as an empty list, and something
  // other than a list is logged and skipped. The count, if given, goes up once for each top-level
  // entry built; children aren't counted.
  void list(const json& doc, std::string_view key, eng::GameObject& parent, int* count) {
    auto it = doc.find(key);
    if (it == doc.end()) return;
    if (!it->is_array()) {
      skip(std::string(key) + ": expected a list");
      return;
    }
    for (std::size_t i = 0; i < it->size(); ++i)
      if (entry((*it)[i], &parent, std::string(key) + "[" + std::to_string(i) + "]") && count) ++*count;
  }

  // DependsOn names ids; resolved once every entry exists so order in the file is free.
  void resolve_dependencies() {
    for (auto& pd : pending_deps_) {
      if (!pd.part) continue;
      for (auto& id : pd.ids) {
        auto it = ids_.find(id);
        if (it == ids_.end() || !it->second) {
          world_.log().error(
              logcat::game, "Workshop data: " + pd.path + ".DependsOn names \"" + id + "\", which no entry has as id.");
          continue;
        }
        pd.part->DependsOn.push_back(it->second);
      }
    }
  }

 private:
  struct PendingDeps {
    eng::Ref<CarPart> part;
    std::vector<std::string> ids;
    std::string path;
  };
  eng::World& world_;
  // Keyed by the id as written in the file. One map serves the whole document, so a garage part
  // can depend on a part mounted on a car.
  std::map<std::string, ObjectRef, std::less<>> ids_;
  std::vector<PendingDeps> pending_deps_;
};

// Makes an object that serves as a marker for a pose. The pose is local to the parent; with a null
// parent the object is a root and the pose is its world pose.
eng::GameObject& point(eng::World& w, const std::string& name, const Pose& p, eng::GameObject* parent) {
  eng::GameObject& o = w.create_object(name, parent);
  o.transform().set_local_position(p.position);
  o.transform().set_local_euler_angles(p.rotation);
  return o;
}

// ---- cars ------------------------------------------------------------------------------

// A small lamp: a light and a glowing lens, switched off until the controller lights it.
eng::GameObject& lamp(eng::World& w, const std::string& name, const eng::Vec3& at, const eng::Vec4& colour,
                      eng::GameObject& car) {
  eng::GameObject& o = point(w, name, Pose{at, {}}, &car);
  o.transform().set_local_scale({0.18f, 0.08f, 0.02f});
  eng::Material m;
  m.color = colour;
  m.emission_color = colour;
  eng::add_primitive(o, eng::PrimitiveType::Cube, m).shadow_casting = eng::ShadowCasting::Off;
  auto& l = o.add_component<eng::Light>();
  l.type = eng::LightType::Point;
  l.color = {colour.r, colour.g, colour.b};
  l.intensity = 1.5f;
  l.range = 4;
  o.set_active(false);
  return o;
}

// Grey puffs that show while the effect plays.
eng::GameObject& puffs(eng::World& w, const std::string& name, eng::GameObject* parent, float size) {
  eng::GameObject& o = w.create_object(name, parent);
  eng::Material m;
  m.color = {0.55f, 0.55f, 0.55f, 0.6f};
  for (int i = 0; i < 3; ++i) {
    auto& puff = w.create_object(name + " puff", &o);
    puff.transform().set_local_position({0.15f * static_cast<float>(i - 1), 0.1f * static_cast<float>(i), 0});
    puff.transform().set_local_scale(eng::Vec3(size * (1.0f + 0.3f * static_cast<float>(i))));
    eng::add_primitive(puff, eng::PrimitiveType::Sphere, m).shadow_casting = eng::ShadowCasting::Off;
  }
  o.add_component<ParticleEffect>();
  return o;
}

void car_controller(Builder& b, const json& j, eng::GameObject& o, const std::string& path) {
  eng::World& w = b.world();
  auto& cc = o.add_component<CarController>();
  if (j.contains("controller")) {
    const json& c = j["controller"];
    std::string cp = path + ".controller";
    for (auto [field, key] : {std::pair{&cc.Speedometer, "Speedometer"},
                              {&cc.Tahometer, "Tahometer"},
                              {&cc.Pointer, "Pointer"},
                              {&cc.SkidParticles, "SkidParticles"}})
      if (c.contains(key)) *field = text(c[key], cp + "." + key);
    for (auto [field, key] : {std::pair{&cc.MaxSteeringAngle, "MaxSteeringAngle"},
                              {&cc.AirResistanceCoefficient, "AirResistanceCoefficient"},
                              {&cc.HandbrakeSidewaysFriction, "HandbrakeSidewaysFriction"},
                              {&cc.AntirollBarForce, "AntirollBarForce"},
                              {&cc.IdleRpm, "IdleRpm"},
                              {&cc.MaxRpm, "MaxRpm"},
                              {&cc.IncreaseGearRpm, "IncreaseGearRpm"},
                              {&cc.DecreaseGearRpm, "DecreaseGearRpm"}})
      if (c.contains(key)) *field = number(c[key], cp + "." + key);
    if (c.contains("skidSound")) {
      auto& src = w.create_object("Skid sound", &o).add_component<SoundSource>();
      src.clip = eng::audio::make_clip(text(c["skidSound"], cp + ".skidSound"), 1.0f);
      src.loop = true;
      src.play_on_awake = false;
      cc.skidSound = src.ref<SoundSource>();
    }
    if (c.contains("exhaust"))
      cc.ExhaustParticle = puffs(w, "Exhaust", &o, 0.12f).get_component<ParticleEffect>()->ref<ParticleEffect>(),
      cc.ExhaustParticle->transform().set_local_position(vec3(c["exhaust"], cp + ".exhaust"));
  }
  if (j.contains("lights")) {
    const json& l = j["lights"];
    std::string lp = path + ".lights";
    eng::Vec4 red{1, 0.05f, 0.05f, 1}, white{1, 1, 0.95f, 1};
    cc.LeftStoplight = lamp(w, "LeftStoplight", vec3(l.value("stop_left", json()), lp + ".stop_left"), red, o).ref();
    cc.RightStoplight =
        lamp(w, "RightStoplight", vec3(l.value("stop_right", json()), lp + ".stop_right"), red, o).ref();
    cc.LeftReverselight =
        lamp(w, "LeftReverselight", vec3(l.value("reverse_left", json()), lp + ".reverse_left"), white, o).ref();
    cc.RightReverselight =
        lamp(w, "RightReverselight", vec3(l.value("reverse_right", json()), lp + ".reverse_right"), white, o).ref();
  }
}

eng::GameObject* car(Builder& b, const json& j, eng::GameObject& container, const std::string& path) {
  eng::World& w = b.world();
  try {
    if (!j.is_object()) throw Fault{path + ": expected an object"};
    std::string car_name = text(j.value("CarName", json()), path + ".CarName");
    if (!j.contains("wheels") || !j["wheels"].is_array()) throw Fault{path + ".wheels: expected a list"};
    Pose at = j.contains("position") ? pose(j["position"], path + ".position") : Pose{};

    eng::GameObject& o = w.create_object(j.value("name", car_name), &container);
    o.transform().set_local_position(at.position);
    auto& keeper = o.add_component<ParametersKeeper>();
    keeper.CarName = car_name;
    o.add_component<AnimatedCarParts>();
    auto& rb = o.add_component<eng::Rigidbody>();
    rb.set_mass(j.contains("mass") ? number(j["mass"], path + ".mass") : 1000.0f);
    // The chassis box holds the car on the ground; the click ray passes it by to reach
    // the parts inside it.
    o.set_layer(layers::kIgnoreRaycast);
    auto& chassis = o.add_component<eng::BoxCollider>();
    chassis.size =
        j.contains("chassis_size") ? vec3(j["chassis_size"], path + ".chassis_size") : eng::Vec3(1.6f, 0.5f, 3.8f);
    chassis.center =
        j.contains("chassis_center") ? vec3(j["chassis_center"], path + ".chassis_center") : eng::Vec3(0, 0.6f, 0);

    eng::GameObject& body_root = w.create_object(std::string(names::kBodyRoot), &o);
    eng::GameObject& susp_root = w.create_object(std::string(names::kSuspensionRoot), &o);
    eng::GameObject& engine_root = w.create_object(std::string(names::kEngineRoot), &o);

    const json& wheels = j["wheels"];
    for (std::size_t i = 0; i < wheels.size(); ++i) {
      const json& wj = wheels[i];
      std::string wp = path + ".wheels[" + std::to_string(i) + "]";
      if (!wj.is_object()) throw Fault{wp + ": expected an object"};
      aWheel wh;
      auto loc = text(wj.value("wheelLocation", json()), wp + ".wheelLocation");
      if (loc == "FL") wh.wheelLocation = aWheel::WheelLocation::FL;
      else if (loc == "FR") wh.wheelLocation = aWheel::WheelLocation::FR;
      else if (loc == "RL") wh.wheelLocation = aWheel::WheelLocation::RL;
      else if (loc == "RR") wh.wheelLocation = aWheel::WheelLocation::RR;
      else throw Fault{wp + ".wheelLocation: unknown value \"" + loc + "\""};
      if (wj.contains("steering")) wh.steering = boolean(wj["steering"], wp + ".steering");
      if (wj.contains("handbrake")) wh.handbrake = boolean(wj["handbrake"], wp + ".handbrake");
      if (wj.contains("motor")) wh.motor = boolean(wj["motor"], wp + ".motor");
      eng::Vec3 mount = vec3(wj.value("position", json()), wp + ".position");
      eng::GameObject& wc_obj = w.create_object("WheelCollider " + loc, &o);
      wc_obj.transform().set_local_position(mount);
      auto& wc = wc_obj.add_component<eng::WheelCollider>();
      if (wj.contains("radius")) wc.radius = number(wj["radius"], wp + ".radius");
      if (wj.contains("suspension_distance"))
        wc.suspension_distance = number(wj["suspension_distance"], wp + ".suspension_distance");
      wh.WheelCollider = wc.ref<eng::WheelCollider>();
      Pose hub = wj.contains("hub_dummy") ? pose(wj["hub_dummy"], wp + ".hub_dummy") : Pose{mount, {}};
      wh.HubDummy = point(w, "HubDummy " + loc, hub, &o).ref();
      if (wj.contains("arm_dummy"))
        wh.ArmDummy = point(w, "ArmDummy " + loc, pose(wj["arm_dummy"], wp + ".arm_dummy"), &susp_root).ref();
      wh.WCRotationHolder = point(w, "WCRotationHolder " + loc, Pose{mount, {}}, &o).ref();
      keeper.Wheels.push_back(wh);
    }

    engine& e = keeper.Engine;
    if (j.contains("engine_dummy"))
      e.EngineDummy = point(w, "EngineDummy", pose(j["engine_dummy"], path + ".engine_dummy"), &o).ref();
    if (j.contains("driveshaft_dummies")) {
      const json& d = j["driveshaft_dummies"];
      std::string dp = path + ".driveshaft_dummies";
      // Under the Engine root, not the block: the group scans see the shafts hung on them,
      // and the block's own children stay its parts.
      eng::GameObject* er = &engine_root;
      if (d.contains("L")) e.DriveshaftLDummy = point(w, "DriveshaftLDummy", pose(d["L"], dp + ".L"), er).ref();
      if (d.contains("R")) e.DriveshaftRDummy = point(w, "DriveshaftRDummy", pose(d["R"], dp + ".R"), er).ref();
      if (d.contains("RWD"))
        e.DriveshaftRWDDummy = point(w, "DriveshaftRWDDummy", pose(d["RWD"], dp + ".RWD"), er).ref();
    }
    if (j.contains("steering_wheel_dummy"))
      keeper.Body.SteeringWheelDummy =
          point(w, "SteeringWheelDummy", pose(j["steering_wheel_dummy"], path + ".steering_wheel_dummy"), &o).ref();
    if (j.contains("beam_axle_dummy"))
      keeper.BeamAxleDummy =
          point(w, "BeamAxleDummy", pose(j["beam_axle_dummy"], path + ".beam_axle_dummy"), &susp_root).ref();
    if (j.contains("camera_driver_position"))
      keeper.CameraDriverPosition =
          point(w, "CameraDriverPosition", pose(j["camera_driver_position"], path + ".camera_driver_position"), &o)
              .ref();
    if (j.contains("vinyls")) {
      const json& v = j["vinyls"];
      if (!v.is_array()) throw Fault{path + ".vinyls: expected a list"};
      for (std::size_t i = 0; i < v.size(); ++i) {
        std::string vp = path + ".vinyls[" + std::to_string(i) + "]";
        keeper.vinyls.push_back(
            {text(v[i].value("Name", json()), vp + ".Name"), text(v[i].value("texture", json()), vp + ".texture")});
      }
    }

    // Mounted parts, by group root.
    if (j.contains("parts")) {
      const json& parts = j["parts"];
      std::string pp = path + ".parts";
      for (auto [root, key] : {std::pair{&body_root, names::kBodyRoot}, std::pair{&susp_root, names::kSuspensionRoot},
                               std::pair{&engine_root, names::kEngineRoot}}) {
        auto it = parts.find(key);
        if (it == parts.end()) continue;
        if (!it->is_array()) throw Fault{pp + "." + std::string(key) + ": expected a list"};
        for (std::size_t i = 0; i < it->size(); ++i)
          b.entry((*it)[i], root, pp + "." + std::string(key) + "[" + std::to_string(i) + "]");
      }
    }
    car_controller(b, j, o, path);

    // The wheel slots the scene would carry for the parts it ships mounted: the hub's
    // pose captured at creation needs its hub before the first check runs.
    for (CarPart* p : susp_root.get_components_in_children<CarPart>(true)) {
      if (p->parttype != CarPart::PartType::SuspensionPart) continue;
      aWheel* wh = keeper.match_corner(static_cast<int>(p->location));
      if (!wh) continue;
      switch (p->suspensionparttype) {
        case CarPart::SuspensionPartType::Hub: wh->Hub = p->game_object().ref(); break;
        case CarPart::SuspensionPartType::BrakeDisk: wh->BrakeDisk = p->game_object().ref(); break;
        case CarPart::SuspensionPartType::Absorber: wh->Absorber = p->game_object().ref(); break;
        case CarPart::SuspensionPartType::Wheel: wh->Wheel = p->game_object().ref(); break;
        default: break;
      }
    }
    return &o;
  } catch (const Fault& f) {
    b.skip(f.text);
    return nullptr;
  } catch (const json::exception& e) {
    b.skip(path + ": " + e.what());
    return nullptr;
  }
}

// The track: solid boxes (road, bends, ramps, kerbs) with their look; a broken entry is
// a fault of the whole document, like the points.
void track(eng::World& w, const json& doc) {
  auto it = doc.find("track");
  if (it == doc.end()) return;
  if (!it->is_array()) throw Fault{"track: expected a list"};
  eng::GameObject& root = w.create_object("Track");
  for (std::size_t i = 0; i < it->size(); ++i) {
    const json& t = (*it)[i];
    std::string tp = "track[" + std::to_string(i) + "]";
    if (!t.is_object()) throw Fault{tp + ": expected an object"};
    eng::GameObject& o = w.create_object(t.contains("name") ? text(t["name"], tp + ".name") : "Road", &root);
    o.transform().set_local_position(vec3(t.value("position", json()), tp + ".position"));
    if (t.contains("rotation")) o.transform().set_local_euler_angles(vec3(t["rotation"], tp + ".rotation"));
    eng::Vec3 size = vec3(t.value("size", json()), tp + ".size");
    o.add_component<eng::BoxCollider>().size = size;
    eng::GameObject& look = w.create_object("Surface", &o);
    look.transform().set_local_scale(size);
    eng::Material m;
    m.color = t.contains("color") ? color(t["color"], tp + ".color") : eng::Vec4(0.25f, 0.25f, 0.27f, 1);
    eng::add_primitive(look, eng::PrimitiveType::Cube, m).shadow_casting = eng::ShadowCasting::Off;
  }
}

}  // namespace

// ---- the garage ------------------------------------------------------------------------

hw::Expected<WorkshopBuild, std::string> build_workshop(eng::World& world, const json& doc) {
  if (!doc.is_object()) return Err("the workshop document is not an object");
  auto cars_it = doc.find("cars");
  if (cars_it == doc.end() || !cars_it->is_array() || cars_it->empty()) return Err("the workshop has no cars");

  WorkshopBuild out;
  Builder b(world);
  std::string fault;
  std::set<std::uint64_t> before;
  for (eng::GameObject* o : world.root_objects()) before.insert(o->id());
  // The garage's screens are immediate-mode; the world runs their passes from now on.
  eng::gui::install(world);
  world.build([&] {
    try {
      eng::GameObject& cars = world.create_object("Cars");
      eng::GameObject& shop = world.create_object("Shop");
      eng::GameObject& garage = world.create_object("Garage");

      std::map<std::string, ObjectRef, std::less<>> car_by_name;
      for (std::size_t i = 0; i < cars_it->size(); ++i)
        if (eng::GameObject* c = car(b, (*cars_it)[i], cars, "cars[" + std::to_string(i) + "]")) {
          ++out.cars;
          car_by_name[c->name()] = c->ref();
        }
      b.list(doc, "shop", shop, &out.shop_templates);
      b.list(doc, "garage", garage, &out.garage_parts);
      // Car parts in the garage are switched off; the shop's are switched off at start.
      for (eng::Transform* t : garage.transform().children()) t->game_object().set_active(false);
      b.resolve_dependencies();

      // Ground and points.
      Pose floor_pose = doc.contains("ground") ? pose(doc["ground"], "ground") : Pose{};
      eng::GameObject& ground = point(world, "Ground", floor_pose, nullptr);
      auto& floor = ground.add_component<eng::BoxCollider>();
      float extent = doc.contains("ground_size") ? number(doc["ground_size"], "ground_size") : 200.0f;
      floor.size = {extent, 1, extent};
      floor.center = {0, -0.5f, 0};
      if (doc.contains("ground_color")) {
        eng::GameObject& look = world.create_object("Ground surface", &ground);
        look.transform().set_local_position({0, -0.5f, 0});
        look.transform().set_local_scale({extent, 1, extent});
        eng::Material m;
        m.color = color(doc["ground_color"], "ground_color");
        eng::add_primitive(look, eng::PrimitiveType::Cube, m).shadow_casting = eng::ShadowCasting::Off;
      }
      track(world, doc);
      // Daylight over the garage and the track. The look starts afresh: a scene switch keeps
      // what the builder leaves alone, and the menu's night grade (blue filter, greyed
      // colours, dark edges) would turn the paint of the cars into something else.
      auto& look = world.shared<eng::RenderSettings>();
      look = eng::RenderSettings{};
      look.fog = false;
      look.ambient_light = {0.42f, 0.44f, 0.48f};
      look.background_color = {0.55f, 0.68f, 0.85f};
      eng::GameObject& sun_obj = world.create_object("Sun");
      sun_obj.transform().set_euler_angles({50, 30, 0});
      auto& sun = sun_obj.add_component<eng::Light>();
      sun.type = eng::LightType::Directional;
      sun.color = {1.0f, 0.96f, 0.9f};
      sun.intensity = 1.1f;
      sun.shadows = eng::LightShadows::Soft;
      // Each skidding wheel gets a copy of this effect.
      world.templates().add("SkidSmoke", [](eng::World& w) -> eng::GameObject& {
        eng::GameObject& fx = puffs(w, "SkidSmoke", nullptr, 0.25f);
        fx.get_component<ParticleEffect>()->stop();
        return fx;
      });
      eng::GameObject& garage_point =
          point(world, "GaragePoint", doc.contains("garage_point") ? pose(doc["garage_point"], "garage_point") : Pose{},
                nullptr);
      eng::GameObject& race_point =
          point(world, "RaceTrackPoint",
                doc.contains("race_track_point") ? pose(doc["race_track_point"], "race_track_point") : Pose{}, nullptr);
      eng::GameObject& preview_dummy =
          point(world, "PreviewPartDummy",
                doc.contains("preview_dummy") ? pose(doc["preview_dummy"], "preview_dummy") : Pose{}, nullptr);

      eng::GameObject& preview_cam_obj =
          point(world, "PreviewCamera",
                doc.contains("preview_camera") ? pose(doc["preview_camera"], "preview_camera") : Pose{}, nullptr);
      auto& preview_cam = preview_cam_obj.add_component<eng::Camera>();
      preview_cam.culling_mask = eng::layer_bit(layers::kWorkshopPreview);
      preview_cam.depth = 1;
      preview_cam_obj.set_active(false);

      // Sounds: one source object each.
      eng::GameObject& sounds = world.create_object("Sounds");
      auto sound = [&](std::string_view field) -> SoundRef {
        auto s = doc.find("sounds");
        if (s == doc.end() || !s->contains(field)) return {};
        auto& src = world.create_object(std::string(field), &sounds).add_component<SoundSource>();
        src.clip = eng::audio::make_clip(text((*s)[std::string(field)], "sounds." + std::string(field)), 1.0f);
        src.play_on_awake = false;
        return src.ref<SoundSource>();
      };

      eng::GameObject& cam_obj =
          point(world, "Main Camera", doc.contains("camera") ? pose(doc["camera"], "camera") : Pose{}, nullptr);
      cam_obj.set_tag(std::string(eng::kMainCameraTag));
      cam_obj.add_component<eng::Camera>();
      auto& cam_control = cam_obj.add_component<CamControl>();
      if (doc.contains("camera_control")) {
        const json& cc = doc["camera_control"];
        for (auto [field, key] : {std::pair{&cam_control.DistanceFollow, "DistanceFollow"},
                                  {&cam_control.HeightFollow, "HeightFollow"},
                                  {&cam_control.BodyMinDistance, "BodyMinDistance"},
                                  {&cam_control.BodyMaxDistance, "BodyMaxDistance"},
                                  {&cam_control.WheelViewCameraDistance, "WheelViewCameraDistance"},
                                  {&cam_control.EngineCamDistance, "EngineCamDistance"}})
          if (cc.contains(key)) *field = number(cc[key], std::string("camera_control.") + key);
      }
      cam_obj.add_component<WorkshopDoor>();
      cam_obj.add_component<TouchPedals>();
      auto& core = cam_obj.add_component<CarConstructorCore>();
      core.ShopGO = shop.ref();
      core.GarageGO = garage.ref();
      core.CarsContainer = cars.ref();
      core.GaragePoint = garage_point.ref();
      core.RaceTrackPoint = race_point.ref();
      core.PreviewPartDummy = preview_dummy.ref();
      core.PreviewCamera = preview_cam.ref<eng::Camera>();
      // The shop's styles: the money over the screen, one line per template, the description.
      core.BoxStyleForBackground = {eng::gui::TextAnchor::UpperCenter, 22, true, eng::Color::white(), false};
      core.BoxStyleForParts = {eng::gui::TextAnchor::MiddleLeft, 14, false, eng::Color::white(), false};
      core.LabelStyleForDescription = {eng::gui::TextAnchor::UpperLeft, 18, false, eng::Color::white(), true};
      core.unMountSound = sound("unMountSound");
      core.MountSound = sound("MountSound");
      core.ErrorSound = sound("ErrorSound");
      core.DoorCloseSound = sound("DoorCloseSound");
      core.DoorOpenSound = sound("DoorOpenSound");
      core.SkidSound = sound("SkidSound");
      core.Buy = sound("Buy");
      core.Spray = sound("Spray");
      if (doc.contains("body_colors")) {
        const json& c = doc["body_colors"];
        for (std::size_t i = 0; i < c.size(); ++i)
          core.BodyColors.push_back(color(c[i], "body_colors[" + std::to_string(i) + "]"));
      }
      if (doc.contains("body_color_icons"))
        for (std::size_t i = 0; i < doc["body_color_icons"].size(); ++i)
          core.BodyColorsIcons.push_back(
              text(doc["body_color_icons"][i], "body_color_icons[" + std::to_string(i) + "]"));
      if (doc.contains("car_paint_material"))
        core.CarPaintMaterial = text(doc["car_paint_material"], "car_paint_material");
      if (doc.contains("rim_paint_material"))
        core.RimPaintMaterial = text(doc["rim_paint_material"], "rim_paint_material");
      if (doc.contains("icons")) {
        const json& ic = doc["icons"];
        for (auto [field, key] : {std::pair{&core.BodyIcon, "BodyIcon"},
                                  {&core.SuspIcon, "SuspIcon"},
                                  {&core.EngineIcon, "EngineIcon"},
                                  {&core.MountIcon, "MountIcon"},
                                  {&core.TuneIcon, "TuneIcon"},
                                  {&core.PaintIcon, "PaintIcon"},
                                  {&core.MountCursor, "MountCursor"},
                                  {&core.TuneCursor, "TuneCursor"},
                                  {&core.PaintCursor, "PaintCursor"}})
          if (ic.contains(key)) *field = text(ic[key], std::string("icons.") + key);
      }
      if (doc.contains("chosen_car")) {
        std::string name = text(doc["chosen_car"], "chosen_car");
        auto it = car_by_name.find(name);
        if (it != car_by_name.end()) core.Car = it->second;
        else
          world.log().error(logcat::game,
                            "Workshop data: chosen_car \"" + name + "\" is not one of the cars; the car choice opens.");
      }
      out.core = core.ref<CarConstructorCore>();
    } catch (const Fault& f) { fault = f.text; } catch (const json::exception& e) {
      fault = e.what();
    }
  });
  if (!fault.empty()) {
    // Half a garage is worse than none: take back what was made.
    for (eng::GameObject* o : world.root_objects())
      if (!before.count(o->id())) world.destroy(*o);
    return Err(fault);
  }
  out.skipped_entries = b.skipped;
  return out;
}

// Reads the whole file into memory before parsing. A file that can't be opened and one that isn't
// JSON give different errors, and an empty file counts as the second kind.
hw::Expected<WorkshopBuild, std::string> build_workshop_file(eng::World& world, const std::string& path) {
  std::ifstream in(path);
  if (!in) return Err("cannot open workshop data " + path);
  std::stringstream ss;
  ss << in.rdbuf();
  // With exceptions off, a syntax error gives a discarded value instead of a throw, and the next
  // line turns that into an error result.
  json doc = json::parse(ss.str(), nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return Err("workshop data " + path + " is not JSON");
  return build_workshop(world, doc);
}

}  // namespace hw::game::workshop

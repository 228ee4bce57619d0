// The mount and unmount rules of CarConstructorCore: moving parts between the garage and
// the car, the three checks that refill the car's slots, the mass recount, the
// doubled-parts pass, the placement of parts at the car's pivots and the click colliders.
//
// Two places deliberately differ from a literal reading of the rules:
//  - A refusal never changes the car. The same-name test does not stop the sequence (the
//    later slot tests still choose the tip shown), but a refused part is no longer
//    re-parented onto the car or given a slot flag: that left it under the car while it
//    stayed in the garage list, so the next construction start lost it from the garage.
//  - The suspension check also clears the stale slots of wheels no active part matches
//    any more; otherwise a corner stripped of all its parts still counted as complete.
#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/mesh_filter.hpp"
#include "game/workshop/animated_car_parts.hpp"
#include "game/workshop/car_constructor_core.hpp"
#include "game/workshop/parameters_keeper.hpp"
#include "game/workshop/workshop_names.hpp"

namespace hw::game::workshop {

using BodyKind = CarPart::BodyPartType;
using SuspKind = CarPart::SuspensionPartType;
using EngKind = CarPart::EnginePartType;
using PartType = CarPart::PartType;

namespace {

// The handle is tested first, so an empty slot is left alone. A part under a switched-off ancestor
// counts as inactive too, even when its own switch is on.
void clear_if_inactive(ObjectRef& r) {
  if (r && !r->active_in_hierarchy()) r.reset();
}
// Clearing an empty handle that once named a destroyed object too, so "set" means alive.
void clear_if_gone(ObjectRef& r) {
  if (!r) r.reset();
}

CarPart* part_of(const ObjectRef& r) { return r ? r->get_component<CarPart>() : nullptr; }

// Restore: the part's local pose from its captured defaults.
void restore(CarPart& p) {
  // The captured pose is local, so it has meaning only relative to the intended parent. Callers
  // therefore set the parent first and restore afterwards; the other way round would apply the
  // pose to the old parent.
  p.transform().set_local_position(p.DefLocalPos);
  p.transform().set_local_euler_angles(p.defRot);
}

// With an empty parent the part stays where it hangs, so callers may pass a slot or group handle
// without testing it.
void parent_under(CarPart& p, const ObjectRef& parent) {
  if (parent) p.transform().set_parent(&parent->transform());
}

std::vector<CarPart*> active_parts_under(const ObjectRef& root) {
  if (!root) return {};
  return root->get_components_in_children<CarPart>(false);
}

// The separator goes in front of each name but the first: A and B with " or " give "A or B", one
// name gives just itself, and an empty list gives an empty string.
std::string join(const std::vector<std::string>& names, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) out += sep;
    out += names[i];
  }
  return out;
}

// Wheel slots by suspension kind (the six a wheel record has).
ObjectRef* wheel_slot(aWheel& w, SuspKind k) {
  // Null means the kind has no slot on a wheel record, and callers must test for it. Caliper ends
  // there: it changes the braking value in checkSuspension but is not remembered as a part.
  switch (k) {
    case SuspKind::Absorber: return &w.Absorber;
    case SuspKind::BrakeDisk: return &w.BrakeDisk;
    case SuspKind::Arm: return &w.Arm;
    case SuspKind::Hub: return &w.Hub;
    case SuspKind::Wider: return &w.Wider;
    case SuspKind::Wheel: return &w.Wheel;
    default: return nullptr;
  }
}

void clear_inactive_wheel_slots(aWheel& w) {
  for (ObjectRef* s : {&w.Hub, &w.BrakeDisk, &w.Absorber, &w.Wider, &w.Arm, &w.Wheel}) {
    clear_if_inactive(*s);
    clear_if_gone(*s);
  }
}

// Engine slots by kind, for the thirteen kinds the engine check fills.
ObjectRef* engine_slot(engine& e, EngKind k) {
  // Kinds without a slot, the driveshafts among them, return null. checkEngine tests for that when
  // it walks the mounted parts, but not when it walks the two kind lists below.
  switch (k) {
    case EngKind::GearBox: return &e.GearBox;
    case EngKind::EngineBlock: return &e.EngineBlock;
    case EngKind::Camshaft: return &e.Camshaft;
    case EngKind::Carburetor: return &e.Carburetor;
    case EngKind::Crankshaft: return &e.Crankshaft;
    case EngKind::CylinderHead: return &e.CylinderHead;
    case EngKind::CylinderHeadCover: return &e.CylinderHeadCover;
    case EngKind::IntakeManifold: return &e.IntakeManifold;
    case EngKind::OilPan: return &e.OilPan;
    case EngKind::Pistons: return &e.Pistons;
    case EngKind::IgnitionSystem: return &e.IgnitionSystem;
    case EngKind::TimingBelt: return &e.TimingBelt;
    case EngKind::CamshaftBearingBridge: return &e.CamshaftBearingBridge;
    default: return nullptr;
  }
}

// The engine check's test order; the last missing kind is the one named.
constexpr EngKind kRequiredEngineKinds[] = {
    EngKind::Camshaft,          EngKind::Carburetor,     EngKind::Crankshaft,     EngKind::CylinderHead,
    EngKind::CylinderHeadCover, EngKind::GearBox,        EngKind::IntakeManifold, EngKind::OilPan,
    EngKind::Pistons,           EngKind::IgnitionSystem, EngKind::TimingBelt,     EngKind::CamshaftBearingBridge};

constexpr EngKind kSlotEngineKinds[] = {EngKind::GearBox,
                                        EngKind::EngineBlock,
                                        EngKind::Camshaft,
                                        EngKind::Carburetor,
                                        EngKind::Crankshaft,
                                        EngKind::CylinderHead,
                                        EngKind::CylinderHeadCover,
                                        EngKind::IntakeManifold,
                                        EngKind::OilPan,
                                        EngKind::Pistons,
                                        EngKind::IgnitionSystem,
                                        EngKind::TimingBelt,
                                        EngKind::CamshaftBearingBridge};

// Suspension kinds placed at a wheel's pivots; they need a wheel on their corner.
bool needs_wheel(SuspKind k) {
  switch (k) {
    case SuspKind::Hub:
    case SuspKind::Absorber:
    case SuspKind::Caliper:
    case SuspKind::BrakeDisk:
    case SuspKind::Wider:
    case SuspKind::Wheel:
    case SuspKind::Arm: return true;
    default: return false;
  }
}

std::shared_ptr<const eng::TriangleMesh> triangle_mesh_of(const eng::Mesh& m) {
  auto out = std::make_shared<eng::TriangleMesh>();
  out->vertices = m.positions;
  out->indices = m.indices;
  return out;
}

}  // namespace

// ---- flags -----------------------------------------------------------------------------

void CarConstructorCore::create_flag_tables() {
  // Assigning both sizes the tables and wipes earlier marks, so this doubles as a full reset. The
  // kind's enum value is the index; suspension adds the location as a second index, so the same
  // kind may be mounted once per corner.
  bodyparttypeindex.assign(CarPart::kBodyKinds, false);
  suspensiontypeindex.assign(CarPart::kSuspensionKinds, std::vector<bool>(CarPart::kLocations, false));
  engineparttypeindex.assign(CarPart::kEngineKinds, false);
}

bool CarConstructorCore::body_flag(BodyKind k) const {
  auto i = static_cast<std::size_t>(k);
  // Kind Other reads as free, so parts of that kind do not block each other. The size test makes
  // the query valid before the tables exist: an empty table answers false.
  return k != BodyKind::Other && i < bodyparttypeindex.size() && bodyparttypeindex[i];
}

bool CarConstructorCore::suspension_flag(SuspKind k, CarPart::Location loc) const {
  auto i = static_cast<std::size_t>(k);
  auto j = static_cast<std::size_t>(loc);
  // The order of the tests matters: row i may be read for its size only once i is known to lie
  // inside the outer table.
  return k != SuspKind::Other && i < suspensiontypeindex.size() && j < suspensiontypeindex[i].size() &&
         suspensiontypeindex[i][j];
}

bool CarConstructorCore::engine_flag(EngKind k) const {
  auto i = static_cast<std::size_t>(k);
  return k != EngKind::Other && i < engineparttypeindex.size() && engineparttypeindex[i];
}

bool CarConstructorCore::flag_of(const CarPart& p) const {
  switch (p.parttype) {
    case PartType::BodyPart: return body_flag(p.bodyparttype);
    case PartType::EnginePart: return engine_flag(p.engineparttype);
    case PartType::SuspensionPart: return suspension_flag(p.suspensionparttype, p.location);
  }
  return false;
}

void CarConstructorCore::set_flag(const CarPart& p, bool on) {
  // Index 0 is not recorded, which matches CheckSameTypePart, where parts with that index are
  // passed over.
  if (p.kind_index() == 0) return;
  // The three tables are created together, so an empty body table stands for all of them. The
  // writes below are not range-checked: the kind and location must fit the sizes given in
  // create_flag_tables.
  if (bodyparttypeindex.empty()) create_flag_tables();
  auto k = static_cast<std::size_t>(p.kind_index());
  switch (p.parttype) {
    case PartType::BodyPart: bodyparttypeindex[k] = on; break;
    case PartType::EnginePart: engineparttypeindex[k] = on; break;
    case PartType::SuspensionPart: suspensiontypeindex[k][static_cast<std::size_t>(p.location)] = on; break;
  }
}

// ---- small operations ------------------------------------------------------------------

void CarConstructorCore::ShowTip(std::string text, int seconds, int fontSize, int boxWidth) {
  // There is one tip at a time. A second call overwrites the text and restarts the clock, which is
  // what lets a later test in MountPart replace the tip of an earlier one.
  ShowTipText = true;
  TextToShow = std::move(text);
  FontSize = fontSize;
  boxwidth = boxWidth;
  timeGone = 0;
  timeToShow = static_cast<float>(seconds);
}

void CarConstructorCore::play(const SoundRef& sound, std::string_view missing_warning) {
  if (sound) sound->play();
  else world().log().warning(logcat::game, missing_warning);
}

void CarConstructorCore::play_error() { play(ErrorSound, "Error sound of car construction core is not assigned!"); }

CarPart* CarConstructorCore::GetCarPart(eng::GameObject& object) const { return object.get_component<CarPart>(); }

// The handles returned here can be empty. checkEngine and checkBody look their roots up again on
// the car and store them in Engine and Body, so this reflects their latest run.
ObjectRef CarConstructorCore::group_root(PartType t) const {
  switch (t) {
    case PartType::BodyPart: return Body;
    case PartType::EnginePart: return Engine;
    case PartType::SuspensionPart: return Suspension;
  }
  return {};
}

// Switched-off parts are included, unlike in active_car_parts below. Mass, the same-name test and
// the suspension check count active parts; placement and the move of spares need this full list.
std::vector<CarPart*> CarConstructorCore::all_car_parts() const {
  if (!Car) return {};
  return Car->get_components_in_children<CarPart>(true);
}

std::vector<CarPart*> CarConstructorCore::active_car_parts() const {
  if (!Car) return {};
  return Car->get_components_in_children<CarPart>(false);
}

// Handles are stored in place of raw pointers because these lists outlive the call, and a part may
// be destroyed before the list is read again.
static std::vector<PartRef> refs_of(const std::vector<CarPart*>& parts) {
  std::vector<PartRef> out;
  out.reserve(parts.size());
  for (CarPart* p : parts) out.push_back(p->ref<CarPart>());
  return out;
}

void CarConstructorCore::AddMC(eng::GameObject& object) {
  for (auto* mc : object.get_components<eng::MeshCollider>())
    if (mc->enabled()) return;
  auto* filter = object.get_component<eng::MeshFilter>();
  if (!filter || !filter->mesh || filter->mesh->positions.empty()) {
    world().log().warning(logcat::game, object.name() + " has no mesh for a click collider.");
    return;
  }
  auto mesh = triangle_mesh_of(*filter->mesh);
  world().build([&] {
    auto& mc = object.add_component<eng::MeshCollider>();
    mc.convex = true;
    mc.mesh = std::move(mesh);
  });
}

void CarConstructorCore::RemoveMC(eng::GameObject& object) {
  for (auto* mc : object.get_components<eng::MeshCollider>()) {
    // Out of the simulation at once; the component itself goes at the end of the frame.
    mc->set_enabled(false);
    world().destroy(*mc);
  }
}

// ---- MountPart -------------------------------------------------------------------------

void CarConstructorCore::MountPart(CarPart& part, bool withSound, int listIndex) {
  if (listIndex < 0 || static_cast<std::size_t>(listIndex) >= InactiveCarParts.size() ||
      InactiveCarParts[static_cast<std::size_t>(listIndex)].get() != &part) {
    world().log().error(logcat::game, "MountPart: " + part.showedname + " is not at index " +
                                          std::to_string(listIndex) + " of the garage list.");
    return;
  }
  if (!Car || !ParamsKeeper) {
    world().log().error(logcat::game, "MountPart: no car is chosen.");
    return;
  }
  // 1. The part's own group; a dependency mounted in another group never counts.
  RootGO = group_root(part.parttype);
  Parent.reset();
  if (!RootGO) {
    world().log().error(logcat::game, "Car " + Car->name() + " has no " + std::string(group_name(part.parttype)) +
                                          " group for " + part.showedname + ".");
    play_error();
    return;
  }
  bool found = false;
  bool mountable = true;

  // 2. Dependencies, by showedname.
  std::vector<bool> present(part.DependsOn.size(), false);
  const auto group_parts = active_parts_under(RootGO);
  for (std::size_t i = 0; i < part.DependsOn.size(); ++i) {
    CarPart* dep = part_of(part.DependsOn[i]);
    if (!dep) {
      present[i] = true;  // an unset entry names nothing to wait for
      continue;
    }
    for (CarPart* p : group_parts) {
      if (p->showedname != dep->showedname) continue;
      if (part.DependsOnAll) {
        present[i] = true;
      } else {
        Parent = p->game_object().ref();
        found = true;
      }
    }
  }
  // 3. The list the tip names.
  std::vector<std::string> names;
  if (part.DependsOnAll) {
    found = std::all_of(present.begin(), present.end(), [](bool b) { return b; });
    for (std::size_t i = 0; i < part.DependsOn.size(); ++i)
      if (!present[i])
        if (CarPart* dep = part_of(part.DependsOn[i])) names.push_back(dep->showedname);
  } else {
    for (auto& d : part.DependsOn)
      if (CarPart* dep = part_of(d)) names.push_back(dep->showedname);
  }
  const std::string list = join(names, part.DependsOnAll ? ", " : " or ");

  // 4. A model already on the car. The sequence goes on: a later tip may replace this one.
  for (CarPart* p : active_car_parts()) {
    if (p->showedname != part.showedname) continue;
    ShowTip(tips::already_mounted_same_name(part.showedname));
    play_error();
    mountable = false;
  }

  // 5. Missing dependencies.
  if (!found && part.Dependent) {
    play_error();
    ShowTip(tips::mount_first(list));
    return;
  }

  // 6. The slot of the part's kind.
  engine& eng_rec = ParamsKeeper->Engine;
  switch (part.parttype) {
    case PartType::SuspensionPart: {
      if (suspension_flag(part.suspensionparttype, part.location)) {
        ShowTip(tips::suspension_kind_mounted(name_of(part.location), name_of(part.suspensionparttype)));
        play_error();
        return;
      }
      if (needs_wheel(part.suspensionparttype) && !ParamsKeeper->match_corner(static_cast<int>(part.location))) {
        world().log().warning(logcat::game, part.showedname + " needs a " + std::string(name_of(part.location)) +
                                                " wheel, which car " + ParamsKeeper->CarName + " does not have.");
        ShowTip(tips::does_not_fit_car());
        play_error();
        return;
      }
      if (mountable) {
        parent_under(part, Suspension);
        set_flag(part, true);
      }
      break;
    }
    case PartType::EnginePart: {
      CarPart* block = engine_flag(EngKind::EngineBlock) ? part_of(eng_rec.EngineBlock) : nullptr;
      if (engine_flag(part.engineparttype)) {
        ShowTip(tips::engine_kind_mounted(name_of(part.engineparttype)));
        mountable = false;
      } else if (part.engineparttype == EngKind::EngineBlock) {
        if (mountable) {
          eng_rec.EngineBlock = part.game_object().ref();
          if (eng_rec.EngineDummy) part.transform().set_position(eng_rec.EngineDummy->transform().position());
          parent_under(part, Engine);
          if (eng_rec.EngineDummy) part.transform().set_rotation(eng_rec.EngineDummy->transform().rotation());
          set_flag(part, true);
          block = &part;
        }
      } else if (block && block->EngineType == part.EngineType) {
        if (mountable) {
          part.transform().set_parent(&block->transform());
          restore(part);
          set_flag(part, true);
        }
      } else if (!block) {
        // Nothing to fit it to: it would be activated wherever it lies in the garage.
        ShowTip(tips::mount_first(name_of(EngKind::EngineBlock)));
        play_error();
        return;
      }
      if (block && block->EngineType != part.EngineType) {
        ShowTip(tips::does_not_fit_engine());
        play_error();
        return;
      }
      break;
    }
    case PartType::BodyPart: {
      if (body_flag(part.bodyparttype)) {
        ShowTip(tips::body_kind_mounted(name_of(part.bodyparttype)));
        play_error();
        return;
      }
      if (mountable) {
        parent_under(part, Parent ? Parent : Body);
        restore(part);
        set_flag(part, true);
      }
      break;
    }
  }

  // 7. Onto the car.
  if (!mountable) {
    play_error();
    return;
  }
  PartRef self = part.ref<CarPart>();
  part.game_object().set_active(true);
  if (withSound) play(MountSound, "Mount sound of car construction core is not assigned!");
  InactiveCarParts.erase(InactiveCarParts.begin() + listIndex);
  RecalculateMass();
  if (self) AddMC(self->game_object());
  checkSuspension();
  checkEngine();
  checkBody();
  PutPartsAtTheirPlaces();
}

// ---- UnMountPart -----------------------------------------------------------------------

void CarConstructorCore::UnMountPart(CarPart& part, bool withSound, bool changePartTypeIndex) {
  for (auto& r : InactiveCarParts)
    if (r.get() == &part) {
      world().log().warning(logcat::game, "UnMountPart: " + part.showedname + " is already in the garage.");
      return;
    }
  // 1.
  RootGO = group_root(part.parttype);
  // 2. A mounted part of the same group that depends on this model goes first.
  if (withSound) {
    for (CarPart* p : active_parts_under(RootGO)) {
      if (p == &part) continue;
      for (auto& d : p->DependsOn) {
        CarPart* dep = part_of(d);
        if (!dep || dep->showedname != part.showedname) continue;
        ShowTip(tips::unmount_first(p->showedname));
        play_error();
        return;
      }
    }
  }
  // 3. A block still carrying engine parts (one is allowed). Only parts count: a block's
  //    model may have plain child objects of its own, and they are no reason to refuse.
  if (part.parttype == PartType::EnginePart && part.engineparttype == EngKind::EngineBlock && ParamsKeeper) {
    auto parts_on = [](const eng::GameObject& block) {
      int n = 0;
      for (eng::Transform* c : block.transform().children())
        if (c->game_object().get_component<CarPart>()) ++n;
      return n;
    };
    if (auto& blk = ParamsKeeper->Engine.EngineBlock; blk && parts_on(*blk) >= 2) {
      ShowTip(tips::unmount_engine_parts_first());
      play_error();
      return;
    }
  }
  // 4. - 5.
  if (withSound) play(unMountSound, "Unmount sound of car construction core is not assigned!");
  PartRef self = part.ref<CarPart>();
  InactiveCarParts.push_back(self);
  part.IsOpen = false;
  part.game_object().set_active(false);
  RecalculateMass();
  if (GarageGO) part.transform().set_parent(&GarageGO->transform());
  else world().log().error(logcat::game, "Garage container of car construction core is not assigned!");
  // 6.
  if (changePartTypeIndex) set_flag(part, false);
  // 7.
  checkEngine();
  checkSuspension();
  checkBody();
}

// ---- checks ----------------------------------------------------------------------------

void CarConstructorCore::checkEngine() {
  isEngineOk = true;
  PartsInShop = ShopGO ? refs_of(ShopGO->get_components_in_children<CarPart>(true)) : std::vector<PartRef>{};
  carparts = refs_of(all_car_parts());
  if (!Car || !ParamsKeeper) return;
  eng::Transform* root = Car->transform().find(names::kEngineRoot);
  if (!root) return;
  Engine = root->game_object().ref();
  engine& e = ParamsKeeper->Engine;
  e.MotorPower = 0;
  if (AnimCarParts) AnimCarParts->SpinningParts.clear();
  for (CarPart* p : active_parts_under(Engine)) {
    if (AnimCarParts && p->spinning) AnimCarParts->SpinningParts.push_back(p->ref<CarPart>());
    if (p->AddPower) e.MotorPower += static_cast<float>(p->AddingPower);
    if (ObjectRef* slot = engine_slot(e, p->engineparttype)) *slot = p->game_object().ref();
  }
  for (EngKind k : kSlotEngineKinds) {
    ObjectRef* slot = engine_slot(e, k);
    clear_if_inactive(*slot);
    clear_if_gone(*slot);
  }
  // Once driven, a wheel stays driven: a later block only ever adds wheels.
  if (CarPart* block = part_of(e.EngineBlock)) {
    for (auto& w : ParamsKeeper->Wheels) {
      bool front = w.wheelLocation == aWheel::WheelLocation::FL || w.wheelLocation == aWheel::WheelLocation::FR;
      bool drives = block->DriveType == CarPart::Drive::AWD || (block->DriveType == CarPart::Drive::FWD && front) ||
                    (block->DriveType == CarPart::Drive::RWD && !front);
      if (drives) w.motor = true;
    }
  }
  for (EngKind k : kRequiredEngineKinds) {
    if (*engine_slot(e, k)) continue;
    isEngineOk = false;
    PartTypeToBeMounted = std::string(name_of(k));
  }
}

void CarConstructorCore::checkSuspension() {
  isSuspensionOk = true;
  if (!ParamsKeeper) return;
  // The walk covers the whole car and not just the Suspension group, because placement hangs some
  // parts under dummies that need not belong to that group.
  for (CarPart* p : active_car_parts()) {
    if (aWheel* w = ParamsKeeper->match_corner(static_cast<int>(p->location))) {
      if (ObjectRef* slot = wheel_slot(*w, p->suspensionparttype)) *slot = p->game_object().ref();
      // Not reset per check: a caliper without a disk adds again every time.
      if (p->suspensionparttype == SuspKind::Caliper) w->BrakingEfficiency += static_cast<float>(p->BrakingEfficiency);
      // A disk assigns and a caliper adds, so the visiting order counts: a disk of 40 followed by
      // a caliper of 25 gives 65.
      if (p->suspensionparttype == SuspKind::BrakeDisk) w->BrakingEfficiency = static_cast<float>(p->BrakingEfficiency);
      if (CarPart* abs = part_of(w->Absorber); abs && w->WheelCollider) {
        // The absorber is read back from the slot, which may have been filled by this very part. A
        // SpringHeight of 18 becomes a distance of 0.18; spring rate and damping go over unscaled.
        w->WheelCollider->suspension_distance = static_cast<float>(abs->SpringHeight) / 100.0f;
        w->WheelCollider->suspension_spring.spring = static_cast<float>(abs->SpringRate);
        w->WheelCollider->suspension_spring.damper = static_cast<float>(abs->AbsorberDamping);
        w->WheelCollider->suspension_spring.target_position = 0.5f;
      }
      clear_inactive_wheel_slots(*w);
    }
    if (p->suspensionparttype == SuspKind::BeamAxle) ParamsKeeper->BeamAxle = p->game_object().ref();
  }
  for (auto& w : ParamsKeeper->Wheels) clear_inactive_wheel_slots(w);
  clear_if_inactive(ParamsKeeper->BeamAxle);
  clear_if_gone(ParamsKeeper->BeamAxle);
  // Arm and Wider are optional. On a car without wheel records this loop finds nothing missing,
  // and the beam axle alone decides.
  for (auto& w : ParamsKeeper->Wheels)
    if (!w.Absorber || !w.Hub || !w.Wheel || !w.BrakeDisk) isSuspensionOk = false;
  if (!ParamsKeeper->BeamAxle) isSuspensionOk = false;
}

void CarConstructorCore::checkBody() {
  isBodyOk = true;
  if (!ParamsKeeper) return;
  body& b = ParamsKeeper->Body;
  // Tested before the refill: the slots as the previous check left them.
  if (!b.SteeringWheel) {
    isBodyOk = false;
    PartTypeToBeMounted = std::string(name_of(BodyKind::SteeringWheel));
  }
  if (!b.DriverSeat) {
    isBodyOk = false;
    PartTypeToBeMounted = std::string(name_of(BodyKind::DriverSeat));
  }
  if (!Car) return;
  eng::Transform* root = Car->transform().find(names::kBodyRoot);
  if (root) {
    // The refreshed handle is what group_root returns for the next body part.
    Body = root->game_object().ref();
    for (CarPart* p : active_parts_under(Body)) {
      ObjectRef r = p->game_object().ref();
      switch (p->bodyparttype) {
        case BodyKind::CarBody: b.CarBody = r; break;
        case BodyKind::SteeringWheel: b.SteeringWheel = r; break;
        case BodyKind::BrakelightLeft: b.BrakeLightLeft = r; break;
        case BodyKind::BrakelightRight: b.BrakeLightRight = r; break;
        case BodyKind::DriverSeat: b.DriverSeat = r; break;
        default: break;
      }
    }
  }
  // A seat or steering wheel taken off the car loses its slot here, after the test at the top, so
  // the next check is the one that reports it.
  for (ObjectRef* s : {&b.SteeringWheel, &b.BrakeLightLeft, &b.BrakeLightRight, &b.DriverSeat}) {
    clear_if_inactive(*s);
    clear_if_gone(*s);
  }
}

void CarConstructorCore::RecalculateMass() {
  car_mass = 0;
  // The sum starts from zero over the active parts, so no mount or unmount has to keep a running
  // difference.
  auto parts = active_car_parts();
  carparts = refs_of(parts);
  for (CarPart* p : parts)
    if (p->havingmass && p->game_object().active_in_hierarchy()) car_mass += p->mass;
  if (car_rigidbody) car_rigidbody->set_mass(static_cast<float>(car_mass));
}

// ---- the doubled-parts pass ------------------------------------------------------------

void CarConstructorCore::CheckSameTypePart() {
  // All flags start clear, and the first active part of a kind claims its flag. Of two hubs at FL
  // the second goes to the garage, while a hub at FR has a flag of its own and stays.
  create_flag_tables();
  // The parts as they stand now; unmounting on the way does not change the visit.
  const std::vector<PartRef> snapshot = refs_of(active_car_parts());
  for (const PartRef& r : snapshot) {
    CarPart* p = r.get();
    if (!p || p->kind_index() == 0) continue;
    if (p->parttype == PartType::SuspensionPart) {
      // The last argument keeps the flag set, because it belongs to the first part of this kind,
      // which remains on the car.
      if (flag_of(*p)) UnMountPart(*p, false, false);
      else if (p->game_object().active_in_hierarchy()) set_flag(*p, true);
    } else {
      if (flag_of(*p)) UnMountPart(*p, false, false);
      // An unmounted part is inactive by now and skips this. A part that was free, or whose
      // unmount was refused, is still active and is marked as mounted.
      if (r && p->game_object().active_in_hierarchy()) set_flag(*p, true);
    }
  }
}

void CarConstructorCore::MoveInactivePartsToGarage() {
  // Car parts the car's data ships switched off are spares: they go to the garage (and so into
  // its list) instead of staying on the car where nothing can ever mount them.
  if (!GarageGO) return;
  // The part's own switch is tested, not its state in the hierarchy: a part that is dark only
  // because its parent is off stays with that parent.
  for (CarPart* p : all_car_parts())
    if (!p->game_object().active_self()) p->transform().set_parent(&GarageGO->transform());
}

// ---- placement -------------------------------------------------------------------------

void CarConstructorCore::PutPartsAtTheirPlaces() {
  if (!ParamsKeeper) return;
  auto parts = all_car_parts();
  carparts = refs_of(parts);
  for (auto& w : ParamsKeeper->Wheels) {
    CarPart* wider = part_of(w.Wider);
    w.WiderOffset = wider ? static_cast<float>(wider->WiderOffset) : 0.0f;
  }
  engine& e = ParamsKeeper->Engine;
  for (CarPart* p : parts) {
    aWheel* w = ParamsKeeper->match_corner(static_cast<int>(p->location));
    switch (p->parttype) {
      case PartType::SuspensionPart: {
        SuspKind k = p->suspensionparttype;
        if (k == SuspKind::BeamAxle) {
          if (ParamsKeeper->BeamAxleDummy) {
            parent_under(*p, ParamsKeeper->BeamAxleDummy);
            restore(*p);
          }
          break;
        }
        if (!needs_wheel(k)) break;
        if (!w) {
          world().log().warning(logcat::game, p->showedname + " has no " + std::string(name_of(p->location)) +
                                                  " wheel on car " + ParamsKeeper->CarName + "; left where it is.");
          break;
        }
        switch (k) {
          case SuspKind::Hub:
            if (w->HubDummy) {
              p->transform().set_position_and_rotation(w->HubDummy->transform().position(),
                                                       w->HubDummy->transform().rotation());
            }
            parent_under(*p, Suspension);
            w->Hub = p->game_object().ref();
            break;
          case SuspKind::Absorber:
          case SuspKind::Caliper:
          case SuspKind::BrakeDisk:
            if (w->Hub) {
              parent_under(*p, w->Hub);
              restore(*p);
            }
            break;
          case SuspKind::Wider:
            if (w->BrakeDisk) {
              parent_under(*p, w->BrakeDisk);
              restore(*p);
            }
            break;
          case SuspKind::Wheel: {
            if (w->BrakeDisk) {
              parent_under(*p, w->BrakeDisk);
              p->transform().set_position(w->BrakeDisk->transform().position());
            }
            eng::Vec3 lp = p->transform().local_position();
            lp.x = p->WheelColliderOffset + w->WiderOffset / 100.0f;
            p->transform().set_local_position(lp);
            if (w->BrakeDisk) p->transform().set_rotation(w->BrakeDisk->transform().rotation());
            break;
          }
          case SuspKind::Arm:
            if (w->Hub) {
              parent_under(*p, w->Hub);
              restore(*p);
            }
            if (w->ArmDummy) {
              eng::Vec3 pos = p->transform().position();
              pos.y = w->ArmDummy->transform().position().y;
              p->transform().set_position(pos);
              w->ArmDummy->transform().set_local_rotation(w->ArmDummyDefRot);
              parent_under(*p, w->ArmDummy);
            }
            break;
          default: break;
        }
        break;
      }
      case PartType::BodyPart:
        if (p->bodyparttype == BodyKind::SteeringWheel && ParamsKeeper->Body.SteeringWheelDummy) {
          parent_under(*p, ParamsKeeper->Body.SteeringWheelDummy);
          restore(*p);
        }
        break;
      case PartType::EnginePart: {
        EngKind k = p->engineparttype;
        if (k == EngKind::EngineBlock) {
          if (e.EngineDummy) {
            parent_under(*p, Engine);
            p->transform().set_position_and_rotation(e.EngineDummy->transform().position(),
                                                     e.EngineDummy->transform().rotation());
          }
          break;
        }
        ObjectRef* pivot = nullptr;
        eng::Vec3* def = nullptr;
        if (k == EngKind::DriveshaftL) pivot = &e.DriveshaftLDummy, def = &e.DriveshaftLDummyDefRot;
        if (k == EngKind::DriveshaftR) pivot = &e.DriveshaftRDummy, def = &e.DriveshaftRDummyDefRot;
        if (k == EngKind::DriveshaftRWD) pivot = &e.DriveshaftRWDDummy, def = &e.DriveshaftRWDDummyDefRot;
        if (pivot && *pivot) {
          parent_under(*p, e.EngineBlock);
          restore(*p);
          (*pivot)->transform().set_local_euler_angles(*def);
          (*pivot)->transform().set_position(p->transform().position());
          parent_under(*p, *pivot);
        }
        break;
      }
    }
  }
}

}  // namespace hw::game::workshop

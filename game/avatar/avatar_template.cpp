#include "game/avatar/avatar_template.hpp"

#include <cmath>
#include <string_view>

#include "engine/ai/health.hpp"
#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/world.hpp"
#include "engine/network/network_system.hpp"
#include "engine/network/network_view.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/post_effects.hpp"
#include "engine/render/world_text.hpp"
#include "engine/rig/camera_brain.hpp"
#include "engine/rig/rig_builder.hpp"
#include "engine/rig/rig_layer.hpp"
#include "engine/rig/two_bone_ik.hpp"
#include "engine/rig/virtual_camera.hpp"
#include "engine/scene/camera.hpp"
#include "engine/touch/fixed_joystick.hpp"
#include "engine/touch/touch_button.hpp"
#include "engine/touch/touch_field.hpp"
#include "engine/ui/ui_factory.hpp"
#include "game/avatar/anim_sync.hpp"
#include "game/avatar/avatar_names.hpp"
#include "game/avatar/avatar_root_sync.hpp"
#include "game/avatar/camera_targets.hpp"
#include "game/avatar/custom_character_controller.hpp"
#include "game/avatar/desktop_look.hpp"
#include "game/avatar/humanoid.hpp"
#include "game/avatar/look_controls.hpp"
#include "game/comms/nicknames.hpp"
#include "game/comms/voice_chat.hpp"
#include "game/core/localised_label.hpp"
#include "game/core/tags.hpp"
#include "game/death/avatar_death.hpp"
#include "game/equipment/equipment_items.hpp"
#include "game/equipment/light_follow.hpp"
#include "game/settings/misc_settings.hpp"
#include "game/shop/avatar_dress.hpp"

namespace hw::game {

using namespace engine;
namespace parts = avatar_parts;

namespace {

anim::ControllerRef avatar_controller() {
  auto c = std::make_shared<anim::AnimatorController>();
  c->name = "Avatar";
  c->states.push_back(anim::make_clip("Idle", 1.0f, true));
  c->states.push_back(anim::make_clip("Walk", 1.0f, true, {{0.25f, "Step", {}}, {0.75f, "Step", {}}}));
  c->states.push_back(anim::make_clip("Jump", 0.8f, false, {{0.1f, "Jump", {}}}));
  c->states.push_back(anim::make_clip("Turn", 1.0f, true));
  c->states.push_back(anim::make_clip("Hide", 2.0f, true));
  c->states.push_back(anim::make_clip("Die", 1.8f, false));
  return c;
}

GameObject& point(World& w, GameObject& parent, const char* name, Vec3 pos) {
  GameObject& o = w.create_object(name, &parent);
  o.transform().set_local_position(pos);
  return o;
}

// A rig layer of weight 0 whose constraint bends the right arm towards `target`.
Rig& arm_rig(World& w, GameObject& root, const char* name, GameObject& upper, GameObject& fore, GameObject& hand,
             GameObject& target) {
  // The constraint sits on a child of the rig object. Weight 0 leaves the arm unaffected until
  // something raises it.
  GameObject& o = w.create_object(name, &root);
  Rig& rig = o.add_component<Rig>();
  rig.weight = 0.0f;
  GameObject& c = w.create_object(std::string(name) + "IK", &o);
  auto& ik = c.add_component<TwoBoneIKConstraint>();
  ik.data.root = upper.ref();
  ik.data.mid = fore.ref();
  ik.data.tip = hand.ref();
  ik.data.target = target.ref();
  return rig;
}

GameObject& build_avatar(World& w, const std::string& name, HolderKind holder_kind) {
  GameObject& root = w.create_object(name);
  root.set_tag(std::string(tags::kPlayer));
  root.set_layer(layers::kLivingAvatar);
  auto& view = root.add_component<NetworkView>();

  auto& body = root.add_component<Rigidbody>();
  body.set_mass(1.0f);
  body.set_constraints(kFreezeRotation);
  auto& capsule = root.add_component<CapsuleCollider>();
  capsule.center = Vec3(0, 0.9f, 0);
  capsule.radius = 0.3f;
  capsule.height = 1.8f;

  auto& animator = root.add_component<anim::Animator>();
  animator.controller = avatar_controller();
  for (auto p : {anim_params::kX, anim_params::kY, anim_params::kMagnitude, anim_params::kBlend, anim_params::kMouseX,
                 anim_params::kTurnAngle})
    animator.set_float(p, 0.0f);
  animator.reset_trigger(anim_params::kJump);

  // The body: a generated humanoid whose skinned parts are player1 .. player8.
  GameObject& body_root = w.create_object(parts::kBody, &root);
  GameObject* p[8] = {};
  add_avatar_body(w, root, body_root, p);
  // Right-arm bones for the item rigs.
  GameObject& upper = point(w, body_root, "RightUpperArm", {0.33f, 1.4f, 0});
  GameObject& fore = point(w, upper, "RightForeArm", {0, -0.28f, 0});
  GameObject& hand = point(w, fore, "RightHand", {0, -0.26f, 0});
  // Where the left hand takes hold beside the right; the owner names it "rightHand".
  GameObject& grip = point(w, hand, parts::kRightHandGrip, {-0.06f, -0.04f, 0.05f});
  GameObject& lupper = point(w, body_root, "LeftUpperArm", {-0.33f, 1.4f, 0});
  GameObject& lfore = point(w, lupper, "LeftForeArm", {0, -0.28f, 0});
  GameObject& lhand = point(w, lfore, "LeftHand", {0, -0.26f, 0});

  GameObject& label = w.create_object(parts::kPlayerText, &root);
  label.transform().set_local_position(Vec3(0, 2.1f, 0));
  label.add_component<WorldText>();
  label.add_component<billboard>();
  // Over the name while its owner is heard speaking.
  GameObject& speaking = w.create_object("SpeakingIndicator", &label);
  speaking.transform().set_local_position(Vec3(0, 0.32f, 0));
  auto& speaking_text = speaking.add_component<WorldText>();
  speaking_text.text = "((o))";
  speaking_text.color = {0.35f, 0.95f, 0.5f, 1};
  speaking_text.character_size = 0.2f;

  GameObject& head = point(w, root, parts::kHead, {0, 1.6f, 0});
  GameObject& aim = point(w, root, parts::kAimTarget, {0, 1.6f, 0.7f});
  // The items' hand points hang under head, which copies keep (they lose the camera).
  HandPoints hands = add_avatar_hand_points(w, root, head);
  // The look camera's follow point: it hangs at the eye and takes the head's turn eased
  // (cameratarget); the owner tags it "CameraTarget", which the camera's findcvc follows.
  GameObject& cam_target = point(w, root, parts::kCameraTarget, {0, 1.6f, 0});
  auto& eye = root.add_component<cameratarget>();
  eye.lightT = cam_target.ref();
  eye.camT = head.ref();
  eye.t = 0.5f;

  // The look camera.
  GameObject& player = w.create_object(parts::kPlayer, &root);
  GameObject& cam_obj = w.create_object("PlayerCamera", &player);
  cam_obj.set_tag(std::string(kMainCameraTag));
  cam_obj.transform().set_local_position(Vec3(0, 1.6f, 0));
  auto& cam = cam_obj.add_component<Camera>();
  cam.culling_mask = layers::kPlayerEyesMask;
  cam.near_clip_plane = 0.05f;
  auto& vcam = cam_obj.add_component<VirtualCamera>();
  vcam.follow = head.ref();
  cam_obj.add_component<CameraBrain>();
  // Mouse look at a desk: the right button held, or the pointer locked with L.
  auto& desk = cam_obj.add_component<DesktopLook>();
  desk.camera = vcam.ref<VirtualCamera>();
  desk.reference_speed = parts::kLookSensitivity;
  // The post-effects switch of this camera follows the stored setting.
  auto& effects_layer = cam_obj.add_component<PostProcessLayer>();
  cam_obj.add_component<enbturnplayer>().volume = effects_layer.ref<Component>();
  auto& listener = cam_obj.add_component<audio::AudioListener>();

  // Arm rigs for held items (raised by the equipment holders).
  auto& builder = root.add_component<RigBuilder>();
  Rig& rig_camera = arm_rig(w, root, parts::kRigCamera, upper, fore, hand, *hands.hold);
  Rig& rig_light = arm_rig(w, root, parts::kRigLight, upper, fore, hand, *hands.hold_light);
  builder.layers.push_back({rig_camera.ref<Rig>(), true});
  builder.layers.push_back({rig_light.ref<Rig>(), true});
  // The left arm reaches for the right hand's grip, after the item rigs have placed it.
  Rig& rig_left = arm_rig(w, root, parts::kRigLeftHand, lupper, lfore, lhand, grip);
  rig_left.weight = 1.0f;
  builder.layers.push_back({rig_left.ref<Rig>(), true});

  // Behaviour. The owner's marks first (the camera's lookups find them), then the HUD:
  // the controller looks for its joystick when it starts.
  auto& marks = root.add_component<LocalAvatarMarks>();
  marks.camera_target = cam_target.ref();
  marks.right_hand = grip.ref();
  root.add_component<AvatarHud>();
  auto& ctl = root.add_component<CustomCharacterController>();
  ctl.anim = animator.ref<anim::Animator>();
  ctl.rig = body.ref<Rigidbody>();
  ctl.mainCamera = cam_obj.ref();
  ctl.myAL = listener.ref<audio::AudioListener>();
  ctl.AimTarget = aim.ref();
  ctl.head = head.ref();
  ctl.player = player.ref();
  Ref<GameObject>* slots[8] = {&ctl.player1, &ctl.player2, &ctl.player3, &ctl.player4,
                               &ctl.player5, &ctl.player6, &ctl.player7, &ctl.player8};
  for (int i = 0; i < 8; ++i) *slots[i] = p[i]->ref();
  ctl.playerText = label.ref();
  // The owner's lookups, on the camera and added after the controller: a copy's
  // controller switches the camera object off when it starts, before these would, so
  // they run (and look up the scene's names) on the owner's copy only.
  cam_obj.add_component<findcvc>();
  cam_obj.add_component<FindTargetCamera>();
  auto& fill = cam_obj.add_component<lighttransform>();
  fill.camT = Ref<Transform>(&cam_obj.transform(), cam_obj.ref().alive_token());
  fill.t = parts::kFillLightEasing;
  auto& left_search = cam_obj.add_component<rigsearch>();
  left_search.leftHandIk = rig_left.game_object()
                               .transform()
                               .child(0)
                               ->game_object()
                               .get_component<TwoBoneIKConstraint>()
                               ->ref<TwoBoneIKConstraint>();
  left_search.rigBuilder = builder.ref<RigBuilder>();

  auto& root_sync = root.add_component<AvatarRootSync>();
  root_sync.pinned[0] = head.ref();
  root_sync.pinned[1] = aim.ref();
  auto& turn = root.add_component<animationPV>();
  turn.charAnim = animator.ref<anim::Animator>();
  view.observed = {ctl.ref<Component>(), root_sync.ref<Component>(), turn.ref<Component>()};

  root.add_component<TurnController>();
  auto& steps_source = root.add_component<audio::AudioSource>();
  steps_source.play_on_awake = false;
  steps_source.spatial_blend = 1.0f;
  auto& steps = root.add_component<stepsound>();
  steps.clips = {audio::make_clip("footstep1", 0.3f), audio::make_clip("footstep2", 0.3f),
                 audio::make_clip("footstep3", 0.3f), audio::make_clip("footstep4", 0.3f)};
  root.add_component<AvatarAnimationDriver>();
  // The owner's nickname over the head, and the object named after its owner.
  auto& tag = root.add_component<UserName>();
  tag.playerPV = view.ref<NetworkView>();
  tag.text = label.get_component<WorldText>()->ref<WorldText>();
  root.add_component<ChangeName>();
  // The owner's voice plays from the avatar, and its tag says when it speaks.
  root.add_component<engine::voice::VoiceSpeaker>();
  auto& speaking_tag = root.add_component<SpeakingIndicator>();
  speaking_tag.playerPV = view.ref<NetworkView>();
  speaking_tag.marker = speaking.ref();
  // What the owner chose in the menu: the outfit takes the skin, head and legs the character.
  auto& dress = root.add_component<AvatarDress>();
  dress.outfit.push_back(p[0]->get_component<MeshRenderer>()->ref<MeshRenderer>());     // the jacket
  dress.character.push_back(p[4]->get_component<MeshRenderer>()->ref<MeshRenderer>());  // the trousers
  // The camera device and the flashlight: hand points, in-hand items, holder and drop.
  add_avatar_equipment(w, root, {&head, &cam_obj, &rig_camera, &rig_light}, hands, holder_kind);
  // Death and revival last: its health's death notice binds every death step added above.
  add_death_and_revival(w, root, ctl);
  return root;
}

}  // namespace

void register_avatar_templates(World& world) {
  // One template per holder variant; the player manager spawns the first.
  const std::pair<std::string_view, HolderKind> variants[] = {
      {avatar_names::kAvatarTemplate, HolderKind::GunManager},
      {avatar_names::kAvatarTemplate1, HolderKind::gunmanager1},
      {avatar_names::kAvatarTemplate2, HolderKind::gunmanager2},
  };
  for (const auto& [name, kind] : variants) {
    std::string n(name);
    HolderKind k = kind;
    world.templates().add(n, [n, k](World& w) -> GameObject& { return build_avatar(w, n, k); });
  }
}

// ---- animation driver ------------------------------------------------------------------

void AvatarAnimationDriver::on_first_active() {
  if (auto* a = game_object().get_component<anim::Animator>()) {
    anim_ = a->ref<anim::Animator>();
    a->play("Idle");
  } else {
    world().log().error(logcat::game, "AvatarAnimationDriver on '" + game_object().name() + "': no Animator");
  }
}

void AvatarAnimationDriver::update() {
  anim::Animator* a = anim_.get();
  if (!a) return;
  // Dead stays dead: the body lies where it fell.
  auto* health = game_object().get_component<DamageReceiver>();
  if ((health && health->is_dead()) || a->get_bool(body_params::kDead)) {
    a->speed = 1.0f;
    if (!a->is_in_state("Die")) a->play("Die");
    return;
  }
  if (a->consume_trigger(anim_params::kJump)) {
    a->speed = 1.0f;
    a->play("Jump");
    return;
  }
  if (a->is_in_state("Jump") && a->normalized_time() < 1.0f) return;
  const char* want = "Idle";
  if (a->get_bool(body_params::kHide)) want = "Hide";
  else if (a->get_float(anim_params::kMagnitude) > walk_threshold) want = "Walk";
  else if (std::fabs(a->get_float(anim_params::kTurnAngle)) > 1.0f) want = "Turn";
  // Steps come quicker the faster the body goes: the walk's footstep events and the feet
  // of the walk and run cycles keep the pace of the ground covered.
  float v = a->get_float(body_params::kGroundSpeed);
  a->speed = std::string_view(want) == "Walk" ? clamp(0.55f + 0.15f * v, 0.7f, 1.5f) : 1.0f;
  if (!a->is_in_state(want)) a->play(want);
}

// ---- HUD -------------------------------------------------------------------------------

void AvatarHud::on_created() {
  auto* view = game_object().get_component<NetworkView>();
  if (view && !view->is_mine()) return;
  if (world().find(avatar_names::kFixedJoystick)) return;  // the scene brings its own controls
  auto* cam_t = transform().find(parts::kCamera);
  auto* vcam = cam_t ? cam_t->game_object().get_component<VirtualCamera>() : nullptr;
  World& w = world();
  w.build([&] {
    GameObject& canvas = ui::make_canvas(w, parts::kHud, 10);
    // The look panel takes the right half of the screen; the joystick sits above it in
    // the bottom-left corner.
    GameObject& panel = ui::make_panel(w, canvas, parts::kLookPanel, true);
    auto& prt = *panel.get_component<ui::RectTransform>();
    prt.anchor_min = Vec2(0.5f, 0.0f);
    prt.anchor_max = Vec2(1.0f, 1.0f);
    panel.get_component<ui::Image>()->color = Color::clear();
    auto& look = panel.add_component<CameraControllerPanel>();
    look.sensitivity = parts::kLookSensitivity;
    if (vcam) look.CVC = vcam->ref<VirtualCamera>();
    // The same finger's drag as a touch field: it feeds "Mouse X"/"Mouse Y" (the turn
    // animation reads them) and speeds the look up while the drag goes on.
    auto& field = panel.add_component<touch::TouchField>();
    auto& pad = panel.add_component<touchpadss228>();
    if (vcam) pad.CVC = vcam->ref<VirtualCamera>();
    pad.touchField = field.ref<touch::TouchField>();
    GameObject& stick = ui::make_image(w, canvas, std::string(avatar_names::kFixedJoystick),
                                       {Vec2(0, 0), Vec2(220, 220), Vec2(160, 160)});
    GameObject& knob = ui::make_image(w, stick, "Handle", {Vec2(0.5f, 0.5f), Vec2(90, 90), Vec2(0, 0)});
    knob.get_component<ui::Image>()->raycast_target = false;
    auto& joystick = stick.add_component<touch::FixedJoystick>();
    joystick.handle = knob.ref();
    auto& feed = canvas.add_component<FPSControllerCustom>();
    feed.MoveJoystick = joystick.ref<touch::FixedJoystick>();
    feed.TouchField = field.ref<touch::TouchField>();
    add_jump_button(w, canvas);
    add_turn_buttons(w, canvas, game_object().get_component<anim::Animator>());
    hud = canvas.ref();
  });
}

GameObject& add_jump_button(World& w, GameObject& hud_canvas) {
  // Beside the stick, in the bottom-left corner's reach of a thumb.
  GameObject& jump = ui::make_button(w, hud_canvas, std::string(avatar_names::kJumpButtonObject),
                                     {Vec2(0, 0), Vec2(130, 130), Vec2(360, 110)});
  // A press holds the virtual "Jump" button; the Button beside it has no calls of its own
  // and keeps the control looking and counting as one.
  jump.add_component<touch::TouchButton>().button_name = std::string(avatar_names::kJumpButton);
  localise<TextLanguage>(jump.transform().child(0)->game_object(), {"Прыжок", "Jump", "Saltar", "Стрибок"});
  return jump;
}

void add_turn_buttons(World& w, GameObject& hud_canvas, anim::Animator* animator) {
  // Bottom right, under the look panel's thumb: held, the body steps round on the spot
  // (the "Turn" state), which the other players see.
  GameObject& left =
      ui::make_button(w, hud_canvas, std::string(parts::kTurnLeftButton), {Vec2(1, 0), Vec2(190, 70), Vec2(-315, 70)});
  GameObject& right =
      ui::make_button(w, hud_canvas, std::string(parts::kTurnRightButton), {Vec2(1, 0), Vec2(190, 70), Vec2(-115, 70)});
  auto& l = left.add_component<animturnleft>();
  auto& r = right.add_component<carPlayer>();
  if (animator) {
    l.charAnim = animator->ref<anim::Animator>();
    r.charAnim = animator->ref<anim::Animator>();
  }
  for (GameObject* b : {&left, &right})
    if (auto* caption = b->transform().child(0)->game_object().get_component<ui::Text>()) caption->font_size = 28;
  localise<TextLanguage>(left.transform().child(0)->game_object(), {"< Поворот", "< Turn", "< Virar", "< Поворот"});
  localise<TextLanguage>(right.transform().child(0)->game_object(), {"Поворот >", "Turn >", "Virar >", "Поворот >"});
}

void LocalAvatarMarks::on_created() {
  auto* view = game_object().get_component<NetworkView>();
  if (view && !view->is_mine()) return;
  if (GameObject* t = camera_target.get()) t->set_tag(std::string(avatar_names::kCameraTargetTag));
  if (GameObject* h = right_hand.get()) h->set_name(std::string(avatar_names::kRightHand));
}

// The canvas is not a child of the avatar, so it would outlive it unless destroyed here. The Ref
// is empty if no HUD was built or the canvas has already gone.
void AvatarHud::on_destroyed() {
  if (GameObject* h = hud.get()) world().destroy(*h);
}

// The controls are the avatar's own, on a canvas of their own: when the avatar is switched
// off (hidden in a hiding spot, or gone dark when the monster kills it) they go with it,
// and come back when it does, or the stick and jump button would stay on the screen moving
// nothing.
void AvatarHud::on_enabled() {
  if (GameObject* h = hud.get()) h->set_active(true);
}

void AvatarHud::on_disabled() {
  if (GameObject* h = hud.get()) h->set_active(false);
}

}  // namespace hw::game

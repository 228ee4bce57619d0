#include "game/bots/bot_player.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/nav/nav_surface.hpp"
#include "engine/network/network_system.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/input_field.hpp"
#include "game/comms/chat_manager.hpp"
#include "game/core/pref_keys.hpp"
#include "game/lobby/scene_indices.hpp"
#include "game/match/local_avatar.hpp"

namespace hw::game::bots {

using namespace engine;

namespace {

constexpr std::array<const char*, 6> kLines = {"anyone near the shed?", "I hear something",
                                               "stay together",         "this way",
                                               "did you see that?",     "keep the lights on"};

bool is_or_under(GameObject* hit, const GameObject& target) {
  for (GameObject* o = hit; o; o = o->transform().parent() ? &o->transform().parent()->game_object() : nullptr)
    if (o == &target) return true;
  return false;
}

}  // namespace

BotPlayer::BotPlayer(BotSettings settings) : settings_(std::move(settings)), rng_(settings_.seed) {}

void BotPlayer::prepare(World& world) {
  PrefsStore& p = world.prefs();
  // A bot has a folder of its own: it takes the first-start choices a person would.
  if (!keys::has(p, keys::kChooseLanguage)) keys::set_flag(p, keys::kChooseLanguage);
  if (!keys::has(p, keys::kLanguage)) keys::set(p, keys::kLanguage, "Eng");
  if (!settings_.region.empty()) keys::set(p, keys::kRegion, settings_.region);
  if (!keys::has(p, keys::kUsername)) keys::set(p, keys::kUsername, "Bot" + std::to_string(settings_.seed % 10000));
}

void BotPlayer::say(const std::string& line) {
  if (line == last_report_) return;
  last_report_ = line;
  if (report) report("bot: " + line);
}

bool BotPlayer::tap(World& world, const std::string& name) {
  if (finger_down_) return false;
  GameObject* target = world.find(name);
  Vec2 c;
  if (!target || !ui::element_center(world, name, c)) return false;
  auto* events = ui::EventSystem::of(world);
  if (!events || !is_or_under(events->raycast(c), *target)) return false;
  world.input().feed_touch(0, TouchPhase::Began, c);
  finger_down_ = true;
  finger_at_ = c;
  return true;
}

void BotPlayer::release_keys(World& world) {
  for (const std::string& k : held_) world.input().feed_key(k, false);
  held_.clear();
  corners_.clear();
  last_pos_.reset();
}

void BotPlayer::step(World& world) {
  const double now = world.time().unscaled_time();
  if (finger_down_) {  // a tap lifts the frame after it landed
    world.input().feed_touch(0, TouchPhase::Ended, finger_at_);
    finger_down_ = false;
    return;
  }
  net::RoomClient& room = NetworkSystem::of(world).client();
  int scene = world.scenes().active_index();
  if (scene != scene_) {
    scene_ = scene;
    phase_since_ = now;
    next_action_ = now + 1.5;
    if (scene == scene_index::kMenu) phase_ = Phase::Menu;
    else if (scene == scene_index::kLobby) phase_ = Phase::Lobby;
    else if (scene == scene_index::kMatch) {
      phase_ = Phase::Match;
      next_chat_ = now + settings_.chat_every_s * std::uniform_real_distribution<double>(0.3, 1.0)(rng_);
      say("in the match");
    }
    if (phase_ != Phase::Match) release_keys(world);
  }
  switch (phase_) {
    case Phase::Menu:
      // A bot started for one room is done once it is out of it (the match ended, or its
      // seat went to a human).
      if (was_in_room_ && !settings_.room.empty()) {
        say("out of room " + settings_.room + ", leaving");
        world.app().quit();
        break;
      }
      say("in the main menu");
      if (now >= next_action_ && tap(world, "StartButton")) next_action_ = now + 3;
      break;
    case Phase::Lobby:
      if (room.in_room()) {
        phase_ = Phase::InRoom;
        phase_since_ = now;
        break;
      }
      if (now < next_action_ || !room.in_lobby()) break;
      if (!settings_.room.empty()) {
        // A named room is typed into the join panel, as a friend's room is.
        if (GameObject* f = world.find("RoomNameInput")) {
          if (auto* field = f->get_component<ui::InputField>()) field->set_text(settings_.room);
          if (tap(world, "JoinButton")) next_action_ = now + 3;
        } else if (tap(world, "GameWithFrButton")) {
          next_action_ = now + 0.5;
        }
        say("joining room " + settings_.room);
        break;
      }
      if (tap(world, "RandomButton")) {
        phase_ = Phase::Searching;
        phase_since_ = now;
        say("looking for a room");
      }
      break;
    case Phase::Searching: {
      if (room.in_room()) {
        phase_ = Phase::InRoom;
        phase_since_ = now;
        break;
      }
      if (patience_ <= 0)
        patience_ = settings_.search_patience_s * std::uniform_real_distribution<double>(1.0, 2.0)(rng_);
      if (now - phase_since_ < patience_) break;
      patience_ = 0;
      if (world.find("CancelSearchButton") ? tap(world, "CancelSearchButton") : tap(world, "CreateRoomButton")) {
        if (!world.find("CancelSearchButton")) {
          say("creating a room");
          phase_ = Phase::Lobby;
          next_action_ = now + 5;
        }
      }
      break;
    }
    case Phase::InRoom: {
      if (!room.in_room()) {
        phase_ = Phase::Lobby;
        next_action_ = now + 2;
        break;
      }
      was_in_room_ = true;
      const auto& r = room.current_room();
      int players = static_cast<int>(room.players().size());
      say(std::string("in room ") + (r ? r->name : std::string()) + (room.is_master_client() ? " as master" : ""));
      // Enough players, or company that has waited long for more.
      bool ready = players >= settings_.min_players || (players >= 2 && now - phase_since_ > settings_.start_anyway_s);
      // Alone for long in a room of its own: bots that made rooms at the same moment would
      // wait in them for ever, so it goes looking again (a random join finds the others).
      if (lonely_s_ <= 0) lonely_s_ = std::uniform_real_distribution<double>(20.0, 40.0)(rng_);
      if (settings_.room.empty() && room.is_master_client() && players == 1 && now - phase_since_ > lonely_s_ &&
          tap(world, "LeaveRoomButton")) {
        say("alone in room " + (r ? r->name : std::string()) + ", looking again");
        lonely_s_ = 0;
        break;
      }
      if (room.is_master_client() && ready && now - phase_since_ > 3 && now >= next_action_ &&
          tap(world, "StartGameButton")) {
        say("starting the match with " + std::to_string(players) + " players");
        next_action_ = now + 5;
      }
      break;
    }
    case Phase::Match:
      walk(world);
      chat(world);
      // The match's end panels lead back to the menu, and the road starts over.
      if (now >= next_action_ && (tap(world, "WinMenuButton") || tap(world, "LoseMenuButton"))) next_action_ = now + 5;
      break;
  }
}

void BotPlayer::walk(World& world) {
  const double now = world.time().unscaled_time();
  GameObject* avatar = find_local_avatar(world);
  NavSurface& nav = NavSurface::of(world);
  if (!avatar || !nav.baked()) return;
  Vec3 pos = avatar->transform().position();
  if (last_pos_) {
    float before = walked_m_;
    walked_m_ += glm::length(Vec3(pos.x - last_pos_->x, 0, pos.z - last_pos_->z));
    if (std::floor(walked_m_ / 10) > std::floor(before / 10) && report)
      report("bot: walked " + std::to_string(static_cast<int>(walked_m_)) + " m");
  }
  last_pos_ = pos;

  // Held up (a wall the path hugs, another player, a body in the way): a new goal.
  if (now >= stuck_check_at_) {
    if (!corners_.empty() && glm::length(Vec3(pos.x - stuck_from_.x, 0, pos.z - stuck_from_.z)) < 0.5f)
      repath_at_ = now;
    stuck_from_ = pos;
    stuck_check_at_ = now + 2;
  }
  if (corner_ >= corners_.size() || now >= repath_at_) {
    corners_.clear();
    std::uniform_real_distribution<float> off(-12.0f, 12.0f);
    for (int attempt = 0; attempt < 4 && corners_.empty(); ++attempt) {
      auto goal = nav.sample_position(pos + Vec3(off(rng_), 0, off(rng_)), 4.0f);
      if (!goal) continue;
      NavPath path = nav.calculate_path(pos, goal->position);
      if (path.status != NavPathStatus::Invalid && path.corners.size() >= 2 && path.length() > 2.0f)
        corners_ = path.corners;
    }
    corner_ = 1;
    repath_at_ = now + 15;
    if (corners_.empty()) {
      release_keys(world);
      return;
    }
    say("walking the level");
  }
  Vec3 d = corners_[corner_] - pos;
  d.y = 0;
  if (glm::length(d) < 0.7f) {
    ++corner_;
    return;
  }
  d = glm::normalize(d);
  Vec3 f = avatar->transform().forward(), r = avatar->transform().right();
  f.y = r.y = 0;
  float fa = glm::dot(d, glm::length(f) > 0 ? glm::normalize(f) : f);
  float ra = glm::dot(d, glm::length(r) > 0 ? glm::normalize(r) : r);
  // The keys a person would hold to go that way: eight directions, as on a keyboard.
  std::vector<std::string> want;
  if (fa > 0.38f) want.push_back("w");
  if (fa < -0.38f) want.push_back("s");
  if (ra > 0.38f) want.push_back("d");
  if (ra < -0.38f) want.push_back("a");
  for (const std::string& k : held_)
    if (std::find(want.begin(), want.end(), k) == want.end()) world.input().feed_key(k, false);
  for (const std::string& k : want)
    if (std::find(held_.begin(), held_.end(), k) == held_.end()) world.input().feed_key(k, true);
  held_ = want;
}

void BotPlayer::chat(World& world) {
  if (settings_.chat_every_s <= 0) return;
  const double now = world.time().unscaled_time();
  if (now < next_chat_) return;
  next_chat_ = now + settings_.chat_every_s * std::uniform_real_distribution<double>(0.5, 1.5)(rng_);
  auto* chat = world.find_object_of_type<ChatManager>();
  if (!chat) return;
  std::string line = kLines[std::uniform_int_distribution<std::size_t>(0, kLines.size() - 1)(rng_)];
  chat->SendChat(line);
  ++lines_sent_;
  if (report) report("bot: said \"" + line + "\"");
}

}  // namespace hw::game::bots

#pragma once
// A listener that writes down what a room client reported, for assertions. Header-only so
// both the net and the services test binaries use it.
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "net/room_client.hpp"

namespace hw::net::testing {

inline std::string describe(const Value& v) {
  return std::visit(
      [](const auto& x) -> std::string {
        using T = std::decay_t<decltype(x)>;
        std::ostringstream o;
        if constexpr (std::is_same_v<T, bool>) o << (x ? "true" : "false");
        else if constexpr (std::is_same_v<T, std::string>) o << '"' << x << '"';
        else if constexpr (std::is_same_v<T, Vec3>) o << "(" << x.x << "," << x.y << "," << x.z << ")";
        else if constexpr (std::is_same_v<T, Quat>) o << "(" << x.x << "," << x.y << "," << x.z << "," << x.w << ")";
        else o << x;
        return o.str();
      },
      v);
}

struct Recorder : RoomListener {
  std::vector<std::string> events;             // one line per callback, in order
  std::vector<std::string> object_events;      // instantiate / destroy / rpc lines only
  std::map<std::string, RoomListEntry> rooms;  // the lobby cache, deltas applied
  std::vector<RpcEvent> rpcs;
  std::vector<InstantiateEvent> instantiated;
  std::vector<int> destroyed;
  // Pairs of view id and values; the sender is not kept.
  std::vector<std::pair<int, Values>> streams;
  std::vector<int> levels;
  // Shared by the create, join and random join failures, so it holds the latest code. The prefix
  // of the event line tells which one failed.
  int failed_code = 0;
  int master_switched_to = 0;
  DisconnectCause disconnect_cause = DisconnectCause::None;
  int disconnect_code = 0;

  bool has(const std::string& e) const {
    for (const auto& x : events)
      if (x == e) return true;
    return false;
  }
  void clear() {
    events.clear();
    object_events.clear();
    rpcs.clear();
    instantiated.clear();
    destroyed.clear();
    streams.clear();
    levels.clear();
    failed_code = 0;
    master_switched_to = 0;
  }

  void on_connected_to_master() override { events.push_back("connected"); }
  void on_joined_lobby() override { events.push_back("joined_lobby"); }
  void on_left_lobby() override { events.push_back("left_lobby"); }
  void on_room_list_update(const std::vector<RoomListEntry>& list) override {
    events.push_back("room_list");
    for (const auto& e : list) {
      if (e.removed) rooms.erase(e.name);
      else rooms[e.name] = e;
    }
  }
  void on_create_room_failed(int code, const std::string& m) override {
    failed_code = code;
    events.push_back("create_failed " + std::to_string(code));
  }
  void on_join_room_failed(int code, const std::string& m) override {
    failed_code = code;
    events.push_back("join_failed " + std::to_string(code));
  }
  void on_join_random_failed(int code, const std::string& m) override {
    failed_code = code;
    events.push_back("random_failed " + std::to_string(code));
  }
  void on_joined_room() override { events.push_back("joined_room"); }
  void on_left_room() override { events.push_back("left_room"); }
  void on_player_entered(const PlayerInfo& p) override { events.push_back("entered " + std::to_string(p.actor)); }
  void on_player_left(const PlayerInfo& p) override { events.push_back("left " + std::to_string(p.actor)); }
  void on_master_switched(const PlayerInfo& p) override {
    master_switched_to = p.actor;
    events.push_back("master " + std::to_string(p.actor));
  }
  void on_player_nickname_changed(const PlayerInfo& p) override {
    events.push_back("nick " + std::to_string(p.actor) + " " + p.nickname);
  }
  void on_disconnected(DisconnectCause c, int code, const std::string&) override {
    disconnect_cause = c;
    disconnect_code = code;
    events.push_back(std::string("disconnected ") + to_string(c));
  }
  void on_load_level(int level) override {
    levels.push_back(level);
    events.push_back("load " + std::to_string(level));
  }
  void on_instantiate(const InstantiateEvent& ev) override {
    instantiated.push_back(ev);
    object_events.push_back("inst " + ev.template_name + " " + std::to_string(ev.view_id));
  }
  void on_owner_changed(int view, int owner) override {
    object_events.push_back("owner " + std::to_string(view) + " " + std::to_string(owner));
  }
  void on_destroy(int view) override {
    destroyed.push_back(view);
    object_events.push_back("destroy " + std::to_string(view));
  }
  void on_rpc(const RpcEvent& ev) override {
    rpcs.push_back(ev);
    std::string line = "rpc " + ev.method + " " + std::to_string(ev.view_id) + " from " + std::to_string(ev.sender);
    for (const Value& v : ev.args) line += " " + describe(v);
    object_events.push_back(line);
  }
  void on_stream(const StreamEvent& ev) override { streams.emplace_back(ev.view_id, ev.values); }
};

}  // namespace hw::net::testing

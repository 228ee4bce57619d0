#include "apps/hushwood-server/admin_commands.hpp"

#include <charconv>

namespace hw::app {

namespace {

const char* const kHelp[] = {
    "rooms                                   the rooms: players, master, open or closed, level",
    "players                                 every player: room (- for none), actor, nickname, address",
    "kick ROOM ACTOR [REASON]                drop a player; it hears the reason",
    "ban address|nick WHO MINUTES [REASON]   keep an address or nickname out, dropping who matches now",
    "unban address|nick WHO                  lift a ban",
    "bans                                    the bans in force",
    "close ROOM [REASON]                     drop every player of a room; the room goes",
    "broadcast TEXT                          a line to every player, shown in the room chat",
    "reload                                  read the settings file again and apply its limits",
    "shutdown [SECONDS] [REASON]             tell every player, then stop (default 10 s)",
};

std::string rest_from(const std::vector<std::string>& w, std::size_t i) {
  std::string s;
  for (; i < w.size(); ++i) s += (s.empty() ? "" : " ") + w[i];
  return s;
}

template <class T>
bool number(const std::string& s, T& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

std::vector<std::string> split_command(const std::string& line) {
  std::vector<std::string> words;
  std::string cur;
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (any) words.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
      any = true;
    }
  }
  if (any) words.push_back(cur);
  return words;
}

std::vector<std::string> run_admin_command(const std::string& line, AdminContext& ctx) {
  std::vector<std::string> w = split_command(line);
  if (w.empty() || w[0] == "help") {
    std::vector<std::string> out{"ok commands:"};
    for (const char* h : kHelp) out.push_back(h);
    return out;
  }
  const std::string& cmd = w[0];
  services::RoomServer& server = ctx.server;
  if (cmd == "rooms") {
    auto rooms = server.room_summaries();
    std::vector<std::string> out{"ok " + std::to_string(rooms.size()) + " rooms"};
    for (const auto& r : rooms)
      out.push_back("room " + r.name + " players " + std::to_string(r.players) + "/" + std::to_string(r.max_players) +
                    " master " + std::to_string(r.master) + (r.open ? " open" : " closed") +
                    (r.visible ? " visible" : " hidden") + " level " + std::to_string(r.level));
    return out;
  }
  if (cmd == "players") {
    auto players = server.player_summaries();
    std::vector<std::string> out{"ok " + std::to_string(players.size()) + " players"};
    for (const auto& p : players)
      out.push_back("player " + (p.room.empty() ? std::string("-") : p.room) + " " + std::to_string(p.actor) + " \"" +
                    p.nickname + "\" " + p.address + (p.bot ? " bot" : ""));
    return out;
  }
  if (cmd == "kick") {
    std::uint32_t actor = 0;
    if (w.size() < 3 || !number(w[2], actor)) return {"error usage: kick ROOM ACTOR [REASON]"};
    if (!server.kick(w[1], actor, rest_from(w, 3))) return {"error no actor " + w[2] + " in room " + w[1]};
    return {"ok kicked actor " + w[2] + " of room " + w[1]};
  }
  if (cmd == "ban" || cmd == "unban") {
    bool by_address = w.size() > 1 && w[1] == "address", by_nick = w.size() > 1 && w[1] == "nick";
    double minutes = 0;
    if (cmd == "ban" && (w.size() < 4 || !(by_address || by_nick) || !number(w[3], minutes) || !(minutes > 0)))
      return {"error usage: ban address|nick WHO MINUTES [REASON]"};
    if (cmd == "unban" && (w.size() != 3 || !(by_address || by_nick))) return {"error usage: unban address|nick WHO"};
    auto kind = by_address ? services::RoomServer::BanKind::Address : services::RoomServer::BanKind::Nickname;
    if (cmd == "unban")
      return server.unban(kind, w[2]) ? std::vector<std::string>{"ok unbanned " + w[2]}
                                      : std::vector<std::string>{"error no ban on " + w[2]};
    std::size_t dropped = server.ban(kind, w[2], minutes * 60, rest_from(w, 4));
    return {"ok banned " + w[2] + " for " + w[3] + " min, " + std::to_string(dropped) + " dropped"};
  }
  if (cmd == "bans") {
    auto bans = server.bans();
    std::vector<std::string> out{"ok " + std::to_string(bans.size()) + " bans"};
    out.insert(out.end(), bans.begin(), bans.end());
    return out;
  }
  if (cmd == "close") {
    if (w.size() < 2) return {"error usage: close ROOM [REASON]"};
    if (!server.close_room(w[1], rest_from(w, 2))) return {"error no room " + w[1]};
    return {"ok closed room " + w[1]};
  }
  if (cmd == "broadcast") {
    std::string text = rest_from(w, 1);
    if (text.empty()) return {"error usage: broadcast TEXT"};
    if (text.size() > 512) return {"error the text is over 512 bytes"};
    return {"ok told " + std::to_string(server.broadcast(text)) + " players"};
  }
  if (cmd == "reload") {
    std::string error = ctx.reload ? ctx.reload() : std::string("no settings to reload");
    if (!error.empty()) return {"error " + error};
    return {"ok limits reloaded"};
  }
  if (cmd == "shutdown") {
    double in_s = 10;
    std::size_t reason_from = 1;
    if (w.size() > 1 && number(w[1], in_s)) reason_from = 2;
    if (!(in_s >= 0) || in_s > 3600) return {"error usage: shutdown [SECONDS 0..3600] [REASON]"};
    if (ctx.shutdown) ctx.shutdown(in_s, rest_from(w, reason_from));
    return {"ok shutting down in " + std::to_string(static_cast<int>(in_s)) + " s"};
  }
  return {"error unknown command " + cmd + " (help lists them)"};
}

}  // namespace hw::app

// Per-frame cost of the avatar: one frame plus one physics step of a world holding four
// avatars, its own and three copies that receive the other players' streams, on the
// in-process room (no sockets, so only the world's own work is timed). The other
// phones and the server step outside the timed region.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_figures.hpp"
#include "engine/core/world.hpp"
#include "engine/network/network_system.hpp"
#include "engine/physics/collider.hpp"
#include "game/avatar/avatar_names.hpp"
#include "game/avatar/avatar_root_sync.hpp"
#include "game/avatar/avatar_template.hpp"
#include "game/avatar/custom_character_controller.hpp"
#include "net/inproc_transport.hpp"
#include "services/room_directory.hpp"
#include "services/room_server.hpp"

namespace {

using namespace hw::engine;
constexpr float kStep = 0.02f;  // one frame that holds exactly one physics step

struct FourPlayers {
  hw::net::InProcHub hub;
  std::unique_ptr<hw::net::ServerTransport> transport = hub.server();
  hw::services::InMemoryRoomDirectory directory;
  hw::services::RoomServer server{*transport, directory};
  std::vector<std::unique_ptr<World>> worlds;
  double now = 0;

  FourPlayers() {
    for (int i = 0; i < 4; ++i) {
      WorldSettings s;
      s.name = "p";
      s.name += std::to_string(i);  // (GCC 12 warns falsely on literal + string here)
      worlds.push_back(std::make_unique<World>(s));
      World& w = *worlds.back();
      hw::game::register_avatar_templates(w);
      w.build([&] {
        auto& ground = w.create_object("ground");
        ground.transform().set_position(Vec3(0, -0.5f, 0));
        ground.add_component<BoxCollider>().size = Vec3(100000, 1, 100000);
      });
      hw::net::ClientSettings cs;
      cs.nickname = s.name;
      cs.address = "inproc";
      NetworkSystem::of(w).client().connect_with(hub.client(s.name), cs);
    }
    run(0.5);
    client(0).create_room("90000");
    run(0.5);
    for (int i = 1; i < 4; ++i) client(i).join_room("90000");
    run(0.5);
    for (auto& w : worlds) {
      GameObject* a = NetworkSystem::of(*w).instantiate(std::string(hw::game::avatar_names::kAvatarTemplate), Vec3(0),
                                                        quat_identity());
      // Everybody walks in a circle so streams carry changing values.
      if (auto* c = a ? a->get_component<hw::game::CustomCharacterController>() : nullptr) {
        c->lerpMultiplier = 0.0f;
        c->horizontal = 1.0f;
      }
      w->input().feed_key("w", true);
    }
    run(1.0);
  }
  hw::net::RoomClient& client(int i) { return NetworkSystem::of(*worlds[static_cast<std::size_t>(i)]).client(); }
  void others() {
    for (std::size_t i = 1; i < worlds.size(); ++i) worlds[i]->step(kStep);
    now += kStep;
    server.tick(now, 0);
  }
  void run(double seconds) {
    for (double t = 0; t < seconds; t += kStep) {
      worlds[0]->step(kStep);
      others();
    }
  }
  std::size_t avatars_in_first() const {
    return worlds[0]->find_objects_of_type<hw::game::CustomCharacterController>().size();
  }
  // Copies in the first world that have had a root pose streamed to them.
  std::size_t fed_copies_in_first() const {
    std::size_t n = 0;
    for (auto* s : worlds[0]->find_objects_of_type<hw::game::AvatarRootSync>()) n += s->has_target();
    return n;
  }
};

void BM_AvatarFrameFourPlayers(benchmark::State& state) {
  FourPlayers room;
  if (room.avatars_in_first() != 4 || room.fed_copies_in_first() != 3) {
    state.SkipWithError("the room did not hold four avatars, three of them fed by streams");
    return;
  }
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    room.worlds[0]->step(kStep);
    auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    room.others();
  }
}
BENCHMARK(BM_AvatarFrameFourPlayers)->UseManualTime()->Repetitions(5);

void figures(const hw::bench::Results& r, hw::bench::Figures& f) {
  f.add("avatar.frame_4_players_us", r.real_ns("BM_AvatarFrameFourPlayers") / 1000.0, "us");
}

}  // namespace

HW_BENCH_MAIN_WITH_FIGURES(figures)

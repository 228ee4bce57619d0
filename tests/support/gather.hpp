#pragma once
// One way for every suite to put N clients in one room: the first creates it (unless
// `create` is false: the room is there already), the others join it in turn, and each
// waits until it is in before the next asks. Header-only and on
// net/ alone, so the net and services suites use it as well as the game's phones.
//
//   ASSERT_TRUE(test::gather_in_room({&client(a), &client(b)}, "40404", run_until));
//
// `run_until(done)` steps whatever the suite steps (phones and server, clients on the
// steady clock) until done() holds, and says whether it did.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <span>
#include <string>

#include "net/room_client.hpp"

namespace hw::test {

template <class RunUntil>
bool gather_in_room(std::span<net::RoomClient* const> clients, const std::string& room, RunUntil&& run_until,
                    const net::RoomOptions& options = {}, bool create = true) {
  bool first = create;
  int n = 0;
  for (net::RoomClient* c : clients) {
    bool asked = first ? c->create_room(room, options) : c->join_room(room);
    if (!asked) {
      ADD_FAILURE() << "client " << n << " could not ask to " << (first ? "create" : "join") << " room " << room;
      return false;
    }
    if (!run_until([c] { return c->in_room(); })) {
      ADD_FAILURE() << "client " << n << " did not get into room " << room;
      return false;
    }
    first = false;
    ++n;
  }
  return true;
}

template <class RunUntil>
bool gather_in_room(std::initializer_list<net::RoomClient*> clients, const std::string& room, RunUntil&& run_until,
                    const net::RoomOptions& options = {}, bool create = true) {
  return gather_in_room(std::span<net::RoomClient* const>(clients.begin(), clients.size()), room, run_until, options,
                        create);
}

}  // namespace hw::test

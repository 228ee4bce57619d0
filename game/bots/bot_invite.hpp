#pragma once
// BotInvite: the room panel's "add bot" button. The master of an open room with a free
// seat sees it; a press asks the app to start a bot player for this room (the client runs
// it as a process of its own, `hushwood --headless --bot --bot-room NAME`, so the bot is a
// player like any other over the room service). A bot gives its seat to a human who wants
// in, so filling a room with bots never locks friends out.
#include <functional>
#include <string>

#include "base/expected.hpp"
#include "engine/core/component.hpp"
#include "engine/core/methods.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/graphic.hpp"

namespace hw::game::bots {

// Starts one bot player for the named room; the error says why not.
using StartBot = std::function<hw::Expected<void, std::string>(const std::string& room)>;

class BotInvite : public engine::Component {
 public:
  StartBot start_bot;                      // empty: bots cannot be started here, the button stays hidden
  engine::Ref<engine::GameObject> button;  // shown to the master while a seat is free
  engine::Ref<engine::ui::Text> status;    // what the last press did; "on its way" until the bot is in

  void AddBot();
  static void declare_methods(engine::MethodTable& t) { t.add("AddBot", &BotInvite::AddBot); }

 protected:
  void update() override;

 private:
  void note_arrivals();
  void clear_started_line();

  int invited_ = 0;
  int awaited_ = 0;               // bots started that have not come into the room yet
  int seen_actor_ = 0;            // highest actor number seen in this room
  bool showing_started_ = false;  // the status shows an "on its way" line
};

}  // namespace hw::game::bots

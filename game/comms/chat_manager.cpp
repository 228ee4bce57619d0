#include "game/comms/chat_manager.hpp"

#include <cctype>

#include "engine/core/game_object.hpp"
#include "engine/core/log_categories.hpp"
#include "engine/core/world.hpp"
#include "engine/network/network_system.hpp"
#include "engine/network/network_view.hpp"
#include "game/core/pref_keys.hpp"

namespace hw::game {

namespace {

// What "\s" matches: a line of nothing else is not worth sending.
bool only_whitespace(const std::string& s) {
  for (unsigned char c : s)
    if (!std::isspace(c)) return false;
  return true;
}

}  // namespace

std::string ChatManager::greeting(const std::string& language) {
  if (language.empty() || language == "Ru") return "Спасибо за то, что вы с нами";
  if (language == "Eng") return "Thank you for being with us";
  if (language == "Por") return "Obrigado por estar conosco";
  return {};
}

void ChatManager::on_created() { language = keys::get(world().prefs(), keys::kLanguage); }

void ChatManager::on_first_active() {
  _view = view_ref();
  if (!ChatInput)
    world().log().error(logcat::game, "ChatManager on " + game_object().name() + ": ChatInput is not set");
  if (!ChatContent)
    world().log().error(logcat::game, "ChatManager on " + game_object().name() + ": ChatContent is not set");
  std::string hello = greeting(language);
  if (!hello.empty()) _messages.push_back(std::move(hello));
}

void ChatManager::SendChat(const std::string& msg) {
  engine::NetworkView* v = _view.get();
  if (!v) {
    world().log().error(logcat::game, "ChatManager on " + game_object().name() + ": no network view to send on");
    return;
  }
  const std::string line = engine::NetworkSystem::of(world()).client().nickname() + ": " + msg;
  v->rpc("RPC_AddNewMessage", net::Target::All, {line}, false);
}

void ChatManager::RPC_AddNewMessage(const std::string& msg) {
  _messages.push_back(msg);
  timer = 0;
}

void ChatManager::on_server_notice(const std::string& text) {
  static constexpr const char* kServer[4] = {"Сервер", "Server", "Servidor", "Сервер"};
  int lang = language.empty() || language == "Ru" ? 0 : language == "Por" ? 2 : language == "Ukr" ? 3 : 1;
  _messages.push_back("[" + std::string(kServer[lang]) + "] " + text);
  timer = 0;
}

void ChatManager::SubmitChat() {
  engine::ui::InputField* field = ChatInput.get();
  if (!field) return;
  if (!only_whitespace(field->text())) SendChat(field->text());
  field->focus();
  field->set_text("");
}

void ChatManager::BuildChatContents() {
  engine::ui::Text* box = ChatContent.get();
  if (!box) return;
  std::string text;
  for (const std::string& m : _messages) {
    text += m;
    text += '\n';
  }
  box->set_text(text);
}

void ChatManager::update() {
  timer += world().time().delta_time();
  const engine::Input& in = world().input();
  if (in.key("return") || in.key("enter")) SubmitChat();

  const bool in_room = engine::NetworkSystem::of(world()).in_room();
  if (in_room) {
    if (engine::ui::Text* box = ChatContent.get()) box->max_visible_lines = _maximumMessages;
    if (static_cast<int>(_messages.size()) > _maximumMessages) _messages.erase(_messages.begin());
    const double now = world().time().time();
    if (_buildDelay < now) {
      BuildChatContents();
      _buildDelay = static_cast<float>(now + 0.5);
    }
  } else if (!_messages.empty()) {
    _messages.clear();
    if (engine::ui::Text* box = ChatContent.get()) box->set_text("");
  }
  if (timer > 10) _messages.clear();
}

}  // namespace hw::game

#pragma once
// One connection to Redis, driven from the owner's loop: RedisLink never blocks and owns no
// thread. hiredis's asynchronous API writes and parses; the socket is non-blocking and
// poll() looks at it with a zero timeout, so a slow or dead Redis costs the caller's tick a
// poll(2) call and nothing more.
//
// Answers come back through the command's callback from inside poll(), in the order the
// commands were given. A command given while the link is down, or still unanswered when it
// drops or times out, is answered with no reply (nullptr) at the next poll, never inside
// command() itself. The link reconnects by itself every `retry_s`; on_up runs after each
// (re)connection, before any answer to a later command.
//
// A link in subscriber mode (psubscribe) carries only its subscription: Redis allows no
// other commands on it. The subscription is made again after each reconnection.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/log_categories.hpp"

struct redisAsyncContext;

namespace hw::services::cluster {

struct RedisReply {
  enum class Kind { Nil, Integer, String, Status, Error, Array };
  Kind kind = Kind::Nil;
  long long integer = 0;
  std::string str;  // String, Status, Error
  std::vector<RedisReply> elements;
  bool is_error() const { return kind == Kind::Error; }
};

struct RedisLinkSettings {
  std::string host = "127.0.0.1";
  int port = 6379;
  double connect_timeout_s = 1;
  double request_timeout_s = 2;  // the oldest unanswered command: past it the link is dropped
  double retry_s = 0.5;
};

class RedisLink {
 public:
  using Callback = std::function<void(const RedisReply*)>;
  using MessageFn = std::function<void(const std::string& channel, const std::string& payload)>;

  RedisLink(RedisLinkSettings settings, std::string name, Logger log);
  ~RedisLink();
  RedisLink(const RedisLink&) = delete;
  RedisLink& operator=(const RedisLink&) = delete;

  void command(std::vector<std::string> args, Callback done = {});
  // Subscriber mode: every message published on a channel matching `pattern`.
  void psubscribe(std::string pattern, MessageFn on_message);
  void set_on_up(std::function<void()> fn) { on_up_ = std::move(fn); }
  void set_on_down(std::function<void()> fn) { on_down_ = std::move(fn); }

  void poll(double now_s);
  // Polls (sleeping a millisecond between) until every command is answered or `max_s` passes.
  void drain(double max_s);
  bool up() const { return up_; }
  // Its socket and what to wait for on it (POLLIN, and POLLOUT while connecting or with
  // output queued); false when it has none (between tries).
  bool wait_spec(int& fd, short& events) const;
  std::size_t unanswered() const { return sent_.size(); }

 private:
  struct Pending;
  static void on_reply(redisAsyncContext* ac, void* reply, void* privdata);
  static void on_connect(const redisAsyncContext* ac, int status);
  static void on_disconnect(const redisAsyncContext* ac, int status);
  static void add_write(void* self);
  static void del_write(void* self);
  void start();
  void lost(const std::string& why);
  void send(std::vector<std::string> args, Callback done, bool subscription);

  RedisLinkSettings settings_;
  std::string name_;
  Logger log_;
  redisAsyncContext* ac_ = nullptr;
  bool up_ = false;
  bool want_write_ = false;
  bool said_down_ = false;
  double now_s_ = 0;
  double started_s_ = 0;
  double next_try_s_ = 0;
  std::deque<double> sent_;      // when each unanswered command went out
  std::deque<Callback> failed_;  // answered with nothing at the next poll
  std::string pattern_;
  MessageFn on_message_;
  std::function<void()> on_up_, on_down_;
};

}  // namespace hw::services::cluster

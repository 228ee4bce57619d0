#include "services/cluster/redis_link.hpp"

#include <hiredis/async.h>
#include <hiredis/hiredis.h>
#include <poll.h>

#include <chrono>
#include <thread>

namespace hw::services::cluster {

struct RedisLink::Pending {
  RedisLink* link;
  Callback done;
  bool subscription;
};

namespace {
RedisReply convert(const redisReply* r) {
  RedisReply out;
  switch (r->type) {
    case REDIS_REPLY_INTEGER:
      out.kind = RedisReply::Kind::Integer;
      out.integer = r->integer;
      break;
    case REDIS_REPLY_STRING:
      out.kind = RedisReply::Kind::String;
      out.str.assign(r->str, r->len);
      break;
    case REDIS_REPLY_STATUS:
      out.kind = RedisReply::Kind::Status;
      out.str.assign(r->str, r->len);
      break;
    case REDIS_REPLY_ERROR:
      out.kind = RedisReply::Kind::Error;
      out.str.assign(r->str, r->len);
      break;
    case REDIS_REPLY_ARRAY:
      out.kind = RedisReply::Kind::Array;
      out.elements.reserve(r->elements);
      for (std::size_t i = 0; i < r->elements; ++i) out.elements.push_back(convert(r->element[i]));
      break;
    default: break;
  }
  return out;
}
}  // namespace

RedisLink::RedisLink(RedisLinkSettings settings, std::string name, Logger log)
    : settings_(std::move(settings)), name_(std::move(name)), log_(std::move(log)) {}

RedisLink::~RedisLink() {
  if (ac_) {
    redisAsyncContext* ac = ac_;
    ac_ = nullptr;
    up_ = false;
    redisAsyncFree(ac);  // pending callbacks hear nothing; their owners are going too
  }
  failed_.clear();
}

void RedisLink::add_write(void* self) { static_cast<RedisLink*>(self)->want_write_ = true; }
void RedisLink::del_write(void* self) { static_cast<RedisLink*>(self)->want_write_ = false; }

void RedisLink::start() {
  started_s_ = now_s_;
  redisAsyncContext* ac = redisAsyncConnect(settings_.host.c_str(), settings_.port);
  if (!ac) return;
  if (ac->err) {
    if (!said_down_) log_.warning(logcat::server_app, name_ + ": cannot reach Redis: " + ac->errstr);
    said_down_ = true;
    redisAsyncFree(ac);
    return;
  }
  ac->data = this;
  ac->ev.data = this;
  ac->ev.addWrite = &RedisLink::add_write;
  ac->ev.delWrite = &RedisLink::del_write;
  redisAsyncSetConnectCallback(ac, &RedisLink::on_connect);
  redisAsyncSetDisconnectCallback(ac, &RedisLink::on_disconnect);
  ac_ = ac;
  want_write_ = true;  // the connect completes on writability
}

void RedisLink::on_connect(const redisAsyncContext* ac, int status) {
  auto* self = static_cast<RedisLink*>(ac->data);
  if (!self) return;
  if (status != REDIS_OK) {
    // hiredis frees the context after this.
    self->ac_ = nullptr;
    self->up_ = false;
    if (!self->said_down_)
      self->log_.warning(logcat::server_app, self->name_ + ": cannot connect to Redis at " + self->settings_.host +
                                                 ":" + std::to_string(self->settings_.port) + ": " + ac->errstr);
    self->said_down_ = true;
    self->next_try_s_ = self->now_s_ + self->settings_.retry_s;
    return;
  }
  self->up_ = true;
  self->said_down_ = false;
  self->log_.info(logcat::server_app, self->name_ + ": connected to Redis at " + self->settings_.host + ":" +
                                          std::to_string(self->settings_.port));
  if (!self->pattern_.empty()) self->send({"PSUBSCRIBE", self->pattern_}, {}, true);
  if (self->on_up_) self->on_up_();
}

void RedisLink::on_disconnect(const redisAsyncContext* ac, int status) {
  auto* self = static_cast<RedisLink*>(ac->data);
  if (!self || self->ac_ != ac) return;  // our own free: already handled
  self->ac_ = nullptr;
  self->lost(status == REDIS_OK ? "closed" : ac->errstr);
}

void RedisLink::lost(const std::string& why) {
  bool was_up = up_;
  up_ = false;
  want_write_ = false;
  next_try_s_ = now_s_ + settings_.retry_s;
  if (was_up) {
    log_.warning(logcat::server_app, name_ + ": lost Redis (" + why + ")");
    said_down_ = true;
    if (on_down_) on_down_();
  }
}

void RedisLink::on_reply(redisAsyncContext* ac, void* reply, void* privdata) {
  auto* p = static_cast<Pending*>(privdata);
  RedisLink* self = p->link;
  if (p->subscription) {
    // Subscribe confirmations and messages come through the same callback; hiredis frees
    // it when the link goes.
    if (reply && self->on_message_) {
      auto* r = static_cast<redisReply*>(reply);
      // ["pmessage", pattern, channel, payload]
      if (r->type == REDIS_REPLY_ARRAY && r->elements == 4 && r->element[0]->type == REDIS_REPLY_STRING &&
          std::string(r->element[0]->str, r->element[0]->len) == "pmessage")
        self->on_message_(std::string(r->element[2]->str, r->element[2]->len),
                          std::string(r->element[3]->str, r->element[3]->len));
    }
    if (!reply) delete p;
    return;
  }
  if (!self->sent_.empty()) self->sent_.pop_front();
  if (!reply) {
    // The link is going: answered at the next poll, outside hiredis.
    if (p->done) self->failed_.push_back(std::move(p->done));
    delete p;
    return;
  }
  if (p->done) {
    RedisReply r = convert(static_cast<redisReply*>(reply));
    p->done(&r);
  }
  delete p;
  (void)ac;
}

void RedisLink::send(std::vector<std::string> args, Callback done, bool subscription) {
  if (!ac_ || (!up_ && !subscription)) {
    if (done) failed_.push_back(std::move(done));
    return;
  }
  std::vector<const char*> argv;
  std::vector<std::size_t> lens;
  for (const std::string& a : args) {
    argv.push_back(a.data());
    lens.push_back(a.size());
  }
  auto* p = new Pending{this, std::move(done), subscription};
  if (redisAsyncCommandArgv(ac_, &RedisLink::on_reply, p, static_cast<int>(argv.size()), argv.data(), lens.data()) !=
      REDIS_OK) {
    if (p->done) failed_.push_back(std::move(p->done));
    delete p;
    return;
  }
  if (!subscription) sent_.push_back(now_s_);
}

void RedisLink::command(std::vector<std::string> args, Callback done) { send(std::move(args), std::move(done), false); }

void RedisLink::psubscribe(std::string pattern, MessageFn on_message) {
  pattern_ = std::move(pattern);
  on_message_ = std::move(on_message);
  if (up_) send({"PSUBSCRIBE", pattern_}, {}, true);
}

void RedisLink::poll(double now_s) {
  now_s_ = now_s;
  if (!ac_ && now_s >= next_try_s_) {
    next_try_s_ = now_s + settings_.retry_s;
    start();
  }
  if (ac_) {
    pollfd pfd{ac_->c.fd, static_cast<short>(POLLIN | (want_write_ || !up_ ? POLLOUT : 0)), 0};
    if (::poll(&pfd, 1, 0) > 0) {
      if (pfd.revents & (POLLOUT | POLLERR | POLLHUP)) redisAsyncHandleWrite(ac_);
      if (ac_ && (pfd.revents & (POLLIN | POLLERR | POLLHUP))) redisAsyncHandleRead(ac_);
    }
    bool stuck = ac_ && ((!up_ && now_s - started_s_ > settings_.connect_timeout_s) ||
                         (up_ && !sent_.empty() && now_s - sent_.front() > settings_.request_timeout_s));
    if (stuck) {
      redisAsyncContext* ac = ac_;
      ac_ = nullptr;
      bool was_up = up_;
      redisAsyncFree(ac);  // unanswered callbacks land in failed_
      sent_.clear();
      if (was_up) lost("no answer for " + std::to_string(settings_.request_timeout_s) + " s");
      else next_try_s_ = now_s + settings_.retry_s;
    }
    // What the answers' callbacks asked for goes out in the same poll.
    if (ac_ && up_ && want_write_) redisAsyncHandleWrite(ac_);
  }
  if (!ac_) sent_.clear();
  while (!failed_.empty()) {
    Callback cb = std::move(failed_.front());
    failed_.pop_front();
    cb(nullptr);
  }
}

bool RedisLink::wait_spec(int& fd, short& events) const {
  if (!ac_) return false;
  fd = ac_->c.fd;
  events = static_cast<short>(POLLIN | (want_write_ || !up_ ? POLLOUT : 0));
  return true;
}

void RedisLink::drain(double max_s) {
  auto t0 = std::chrono::steady_clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(); };
  double base = now_s_;
  while (up_ && !sent_.empty() && elapsed() < max_s) {
    poll(base + elapsed());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace hw::services::cluster

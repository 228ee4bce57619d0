#pragma once
// One object's state stream for one send or receive. The owner writes values in a fixed
// order; every other client reads them back in that order. Reading past the end, or a
// value of another kind, gives the caller's default and marks the stream bad (a peer
// on another version, or a broken one, must not crash us).
#include <string>

#include "engine/core/call_args.hpp"
#include "net/value.hpp"

namespace hw::engine {

class NetStream {
 public:
  // A writing stream.
  NetStream() : writing_(true) {}
  // A reading stream over received values (kept by reference for the call).
  explicit NetStream(const net::Values& incoming, int sender = 0) : writing_(false), in_(&incoming), sender_(sender) {}

  bool is_writing() const { return writing_; }
  bool is_reading() const { return !writing_; }
  int sender() const { return sender_; }

  void send_next(const CallValue& v);
  void send_next(float v) { send_next(CallValue(v)); }
  void send_next(int v) { send_next(CallValue(static_cast<std::int32_t>(v))); }
  void send_next(bool v) { send_next(CallValue(v)); }
  void send_next(const Vec3& v) { send_next(CallValue(v)); }
  void send_next(const Quat& v) { send_next(CallValue(v)); }
  void send_next(const std::string& v) { send_next(CallValue(v)); }

  float receive_float(float fallback = 0.0f);
  int receive_int(int fallback = 0);
  bool receive_bool(bool fallback = false);
  Vec3 receive_vec3(const Vec3& fallback = Vec3(0));
  Quat receive_quat(const Quat& fallback = Quat(1, 0, 0, 0));
  std::string receive_string(const std::string& fallback = {});

  bool bad() const { return bad_; }
  std::size_t count() const { return writing_ ? out_.size() : (in_ ? in_->size() : 0); }
  net::Values& written() { return out_; }

 private:
  const net::Value* next();
  bool writing_;
  const net::Values* in_ = nullptr;
  net::Values out_;
  std::size_t read_ = 0;
  int sender_ = 0;
  bool bad_ = false;
};

}  // namespace hw::engine

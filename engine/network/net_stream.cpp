/*
 * Values are converted and appended while writing; while reading, the receive methods share one
 * cursor, advanced by next(). The bad flag stays set once raised, so a caller can read everything
 * first and check once at the end.
 */
#include "engine/network/net_stream.hpp"

#include "engine/network/net_convert.hpp"

namespace hw::engine {

void NetStream::send_next(const CallValue& v) {
  // A send on a reading stream is dropped without marking the stream bad.
  if (writing_) out_.push_back(to_net(v));
}

const net::Value* NetStream::next() {
  if (writing_ || !in_ || read_ >= in_->size()) {
    bad_ = true;
    return nullptr;
  }
  // The cursor moves before the caller checks the kind, so a mismatched value is still consumed:
  // with (int 5, bool true), receive_bool gives its fallback, then true.
  return &(*in_)[read_++];
}

float NetStream::receive_float(float fallback) {
  const net::Value* v = next();
  if (v) {
    if (auto* f = std::get_if<float>(v)) return *f;
    // An int is accepted as a float, so 3 reads as 3.0; receive_int does not accept a float in
    // return.
    if (auto* i = std::get_if<std::int32_t>(v)) return static_cast<float>(*i);
  }
  bad_ = true;
  return fallback;
}

int NetStream::receive_int(int fallback) {
  const net::Value* v = next();
  if (v)
    if (auto* i = std::get_if<std::int32_t>(v)) return *i;
  bad_ = true;
  return fallback;
}

bool NetStream::receive_bool(bool fallback) {
  const net::Value* v = next();
  if (v)
    if (auto* b = std::get_if<bool>(v)) return *b;
  bad_ = true;
  return fallback;
}

Vec3 NetStream::receive_vec3(const Vec3& fallback) {
  const net::Value* v = next();
  if (v)
    if (auto* x = std::get_if<net::Vec3>(v)) return from_net(*x);
  bad_ = true;
  return fallback;
}

Quat NetStream::receive_quat(const Quat& fallback) {
  const net::Value* v = next();
  if (v)
    if (auto* x = std::get_if<net::Quat>(v)) return from_net(*x);
  bad_ = true;
  return fallback;
}

std::string NetStream::receive_string(const std::string& fallback) {
  const net::Value* v = next();
  if (v)
    if (auto* x = std::get_if<std::string>(v)) return *x;
  bad_ = true;
  return fallback;
}

}  // namespace hw::engine

#pragma once
// A list of callbacks. connect() returns a Connection that disconnects when it goes out
// of scope, so a component holding one never gets called after it is gone. Safe to
// connect or disconnect from inside a callback; callbacks added during an emit run from
// the next emit on.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace hw::engine {

class Connection {
 public:
  Connection() = default;
  explicit Connection(std::function<void()> disconnect) : disconnect_(std::move(disconnect)) {}
  Connection(Connection&& o) noexcept : disconnect_(std::move(o.disconnect_)) { o.disconnect_ = nullptr; }
  Connection& operator=(Connection&& o) noexcept {
    if (this != &o) {
      disconnect();
      disconnect_ = std::move(o.disconnect_);
      o.disconnect_ = nullptr;
    }
    return *this;
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { disconnect(); }
  void disconnect() {
    if (disconnect_) {
      auto d = std::move(disconnect_);
      disconnect_ = nullptr;
      d();
    }
  }
  bool connected() const { return static_cast<bool>(disconnect_); }

 private:
  std::function<void()> disconnect_;
};

template <class... Args>
class Signal {
 public:
  Signal() : state_(std::make_shared<State>()) {}

  [[nodiscard]] Connection connect(std::function<void(Args...)> fn) {
    auto id = ++state_->next_id;
    state_->slots.push_back({id, std::move(fn)});
    std::weak_ptr<State> weak = state_;
    return Connection([weak, id] {
      if (auto s = weak.lock()) {
        for (auto& slot : s->slots)
          if (slot.id == id) slot.fn = nullptr;
      }
    });
  }

  void emit(Args... args) {
    auto keep = state_;
    std::size_t n = keep->slots.size();
    for (std::size_t i = 0; i < n && i < keep->slots.size(); ++i) {
      auto fn = keep->slots[i].fn;  // copy: the slot may be cleared while it runs
      if (fn) fn(args...);
    }
    std::erase_if(keep->slots, [](const Slot& s) { return !s.fn; });
  }

  bool empty() const {
    for (auto& s : state_->slots)
      if (s.fn) return false;
    return true;
  }

 private:
  struct Slot {
    std::uint64_t id;
    std::function<void(Args...)> fn;
  };
  struct State {
    std::uint64_t next_id = 0;
    std::vector<Slot> slots;
  };
  std::shared_ptr<State> state_;
};

}  // namespace hw::engine
